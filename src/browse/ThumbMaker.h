#pragma once
// Making thumbnails: MakeThumbnail (plain stretch, JPEG scale search), LoadFitted (filtered
// resampling), the batch pre-builder TThumbnailBuilder, and TThumbPrefetcher, a small pool of
// worker threads that decodes thumbnails ahead of the build steps. Failures throw
// EInvalidGraphic("Invalid image").

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

class TThumbDataClient;

void MakeThumbnail(TBitmap& bitmap, const std::string& fileName, int maxWidth, int maxHeight);
void LoadFitted(TBitmap& bitmap, const std::string& fileName, int filter, int maxHeight,
                int maxWidth);

// Decodes thumbnails on worker threads (one per core by default). Requests of one generation
// are cancelled together when a new folder is shown. Thread-safe.
class TThumbPrefetcher {
 public:
  explicit TThumbPrefetcher(int threads = 0);
  ~TThumbPrefetcher();
  TThumbPrefetcher(const TThumbPrefetcher&) = delete;
  TThumbPrefetcher& operator=(const TThumbPrefetcher&) = delete;

  // Drops every pending request (running ones finish and are discarded).
  void Cancel();
  // Queues the files in order; results are kept until taken.
  void Request(const std::vector<std::string>& paths, int maxWidth, int maxHeight);
  // Moves the request to the front of the queue (an entry scrolled into view).
  void Prioritise(const std::string& path);
  // Waits for the file's result when it was requested; false when it was not (or cancelled).
  bool Wait(const std::string& path);
  // The result for the file: true and the bitmap when it was made, false with ok=false when
  // making failed; false with ok=true when it was never requested (make it yourself).
  bool Take(const std::string& path, TBitmap& bitmap, bool& failed);

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::vector<std::thread> workers_;
};

// Builds the thumbnails of a whole folder tree into the store.
class TThumbnailBuilder {
 public:
  std::vector<std::string> Files;
  TThumbDataClient* Store = nullptr;
  int ThumbWidth = 100;
  int ThumbHeight = 100;
  int FileCount = 0;
  std::string RootFolder;
  // (sender, file name, cancel, bitmap)
  std::function<void(TThumbnailBuilder&, const std::string&, bool&, const TBitmap&)> OnThumbnail;

  void CollectFiles();
  void BuildAll();

  // Counts of the last BuildAll.
  int Made = 0, Reused = 0, Failed = 0;
};

}  // namespace pixolet
