#pragma once
// TThumbPrefetcher: a small pool of worker threads (one per core by default) that makes
// thumbnails (MakeThumbnail) ahead of the steps that store and show them. Requests of one
// folder are cancelled together when another is shown. Thread-safe.
//
// Order: files somebody waits for, then prioritised files (entries scrolled into view), newest
// first, then the requested files in request order. Memory: workers stop once kMaxReady results
// wait to be taken (2 * kMaxReady for prioritised files); a file somebody waits for is made
// regardless, so the entry being built never starves behind results taken later. Each decode
// first reserves its estimated bytes in a memory budget (by default the one all thumbnail pools
// of the process share, TMemoryBudget::Thumbnails()) and waits while it is used up, so that a
// folder of huge pictures is not decoded on every core at once.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

class TMemoryBudget;

class TThumbPrefetcher {
 public:
  static constexpr int kMaxReady = 64;

  enum class TResult { NotRequested, Pending, Made, Failed };

  // threads 0: one per core; budget null: TMemoryBudget::Thumbnails().
  explicit TThumbPrefetcher(int threads = 0, TMemoryBudget* budget = nullptr);
  // A decode under way finishes first; that is the longest the owner waits.
  ~TThumbPrefetcher();
  TThumbPrefetcher(const TThumbPrefetcher&) = delete;
  TThumbPrefetcher& operator=(const TThumbPrefetcher&) = delete;

  // Drops every request (running decodes finish and are discarded).
  void Cancel();
  // Queues the files not yet requested, in order; results are kept until taken. A box other
  // than the last one cancels the requests made for that one.
  void Request(const std::vector<std::string>& paths, int maxWidth, int maxHeight);
  // Moves a queued file to the front (an entry scrolled into view).
  void Prioritise(const std::string& path);
  // Drops the file's request and its result (its entry went away).
  void Forget(const std::string& path);
  // Waits until the file's result is there, making it next when it is still queued. False at
  // once when the file was not requested, or when its request is cancelled meanwhile.
  bool Wait(const std::string& path);
  // Takes the file's result: Made (with the bitmap) or Failed end the request; Pending means
  // not yet made; NotRequested that the file was never asked for (or was cancelled).
  TResult Take(const std::string& path, TBitmap& bitmap);

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::vector<std::thread> workers_;
};

}  // namespace pixolet
