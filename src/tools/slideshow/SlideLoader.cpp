/*
 * Decodes a slideshow picture, and runs one worker thread that decodes the next picture ahead of
 * time. Three optional requests, all under one mutex, track the picture asked for, the one being
 * decoded and the one whose result or exception is stored. The condition variable wakes the worker
 * on a new request or on quit, and wakes Take when a result lands. Take either waits for that
 * result or decodes on its own thread.
 */
#include "tools/slideshow/SlideLoader.h"

#include <algorithm>
#include <utility>

#include "Graphs/GraphicRegistry.h"
#include "browse/scan/ThumbMaker.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/graphics/Stream.h"

namespace pixolet {

TBitmap LoadSlidePicture(const TSlideRequest& request) {
  TBitmap picture;
  if (request.Shrink) {
    // The limit is at least 1, so a control with no size still gives the thumbnail maker a limit.
    MakeThumbnail(picture, request.File, std::max(1, request.Width), std::max(1, request.Height));
  } else {
    auto reader = CreateReaderForFile(request.File);
    if (!reader) throw EInvalidGraphic("Invalid image");
    TFileStream stream(request.File);
    reader->LoadFromStream(stream);
    if (reader->Empty()) throw EInvalidGraphic("Invalid image");
    picture = std::move(static_cast<TBitmap&>(*reader));
  }
  // Both paths return the same 24-bit format.
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  return picture;
}

TSlidePrefetcher::TSlidePrefetcher(TDecode decode)
    : decode_(std::move(decode)), worker_([this] { Run(); }) {}

TSlidePrefetcher::~TSlidePrefetcher() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void TSlidePrefetcher::Prefetch(const TSlideRequest& request) {
  std::lock_guard lock(mutex_);
  wanted_ = request;
  // A finished result for another picture is dropped, while one for this same request stays for
  // Take.
  if (ready_ && *ready_ != request) {
    ready_.reset();
    result_ = TBitmap();
    error_ = nullptr;
  }
  changed_.notify_all();
}

TBitmap TSlidePrefetcher::Take(const TSlideRequest& request) {
  std::unique_lock lock(mutex_);
  // A request that the worker neither holds nor will take is decoded here rather than waited for.
  if (ready_ != request && running_ != request && wanted_ != request) {
    lock.unlock();
    return decode_(request);
  }
  // Asked for ahead: the worker has it, or takes it next.
  changed_.wait(lock, [&] { return ready_ == request; });
  ready_.reset();
  TBitmap picture = std::move(result_);
  std::exception_ptr error = std::exchange(error_, nullptr);
  lock.unlock();
  // A failed decode reaches the caller just as if the caller had decoded the picture itself.
  if (error) std::rethrow_exception(error);
  return picture;
}

void TSlidePrefetcher::Forget() {
  std::lock_guard lock(mutex_);
  wanted_.reset();
  ready_.reset();
  result_ = TBitmap();
  error_ = nullptr;
}

bool TSlidePrefetcher::Ready(const TSlideRequest& request) {
  std::lock_guard lock(mutex_);
  return ready_ == request;
}

void TSlidePrefetcher::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // The worker sleeps until quit or until there is a request that is not already decoded, so
    // asking again for the ready picture starts no new decode.
    changed_.wait(lock, [this] { return quit_ || (wanted_ && wanted_ != ready_); });
    // Quit is seen only between decodes, so the destructor's join waits for a decode that is under
    // way.
    if (quit_) return;
    running_ = wanted_;
    const TSlideRequest request = *running_;
    // The lock is released during the decode, so Prefetch and Take do not wait for it.
    lock.unlock();
    TBitmap picture;
    std::exception_ptr error;
    try {
      picture = decode_(request);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    // Kept when it is still asked for, or when Take waits for it.
    running_.reset();
    if (wanted_ == request || !wanted_) {
      ready_ = request;
      result_ = std::move(picture);
      error_ = error;
      // The request is now satisfied, so a later Prefetch of the same request finds it ready.
      if (wanted_ == request) wanted_.reset();
    }
    changed_.notify_all();
  }
}

}  // namespace pixolet
