#pragma once
// Decoding a slideshow picture, and decoding the next one ahead on a worker thread. No Qt.

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

// What a picture is decoded for: the file, the client's size and whether large pictures are
// shrunk to it.
struct TSlideRequest {
  std::string File;
  int Width = 0;
  int Height = 0;
  bool Shrink = true;
  bool operator==(const TSlideRequest&) const = default;
};

// With Shrink, the thumbnail maker limited to the client's size (JPEGs decode at a reduced
// scale); otherwise the whole picture through the reader registry. Throws the readers'
// errors (EInvalidGraphic "Invalid image" for a file without a reader or an empty picture).
TBitmap LoadSlidePicture(const TSlideRequest& request);

// One worker that decodes the picture asked for next while the current one is shown. Prefetch
// replaces the request (a decode under way for an older one finishes on the worker and is
// dropped; Prefetch never waits); Take gives the picture of a request, waiting for the worker
// when this is the one asked for ahead, else decoding on the calling thread. The destructor waits
// for a decode under way. Prefetch and Take are called from one thread (the show's).
class TSlidePrefetcher {
 public:
  using TDecode = std::function<TBitmap(const TSlideRequest&)>;
  explicit TSlidePrefetcher(TDecode decode = LoadSlidePicture);
  ~TSlidePrefetcher();
  TSlidePrefetcher(const TSlidePrefetcher&) = delete;
  TSlidePrefetcher& operator=(const TSlidePrefetcher&) = delete;

  void Prefetch(const TSlideRequest& request);
  // Throws what the decode threw.
  TBitmap Take(const TSlideRequest& request);
  // Drops the request and its result (the show ended).
  void Forget();
  // Whether the request's picture is decoded and waiting (for tests and benchmarks).
  bool Ready(const TSlideRequest& request);

 private:
  void Run();

  TDecode decode_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<TSlideRequest> wanted_;   // the picture asked for next
  std::optional<TSlideRequest> running_;  // the one the worker decodes now
  std::optional<TSlideRequest> ready_;    // the one whose result is below
  TBitmap result_;
  std::exception_ptr error_;
  bool quit_ = false;
  std::thread worker_;
};

}  // namespace pixolet
