/*
 * Plays GIF frames using two threads. The TAnimThread worker sleeps on its condition variable for
 * the delay it was given, then reports the generation it waited for. The animator's callback posts
 * a Step to the user-interface thread, and the Step holds only a weak liveness token. Stop raises
 * generation_, so old waits and steps do nothing. ShowNextFrame composes the frame through
 * TGifCanvas, starts the next wait, then passes on the bitmap.
 */
#include "Graphs/Gif/GifAnimator.h"

#include <chrono>
#include <string>

#include "platform/log/Log.h"

namespace pixolet {

// ---- TAnimThread ----

TAnimThread::TAnimThread(std::function<void(uint64_t generation)> elapsed)
    : elapsed_(std::move(elapsed)), thread_([this] { Run(); }) {}

// quit_ is set under the lock before the notify, so Run sees it whether it is idle or partway
// through a delay. join then waits out any elapsed call still running.
TAnimThread::~TAnimThread() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void TAnimThread::Wait(uint64_t generation, int delayMs) {
  {
    std::lock_guard lock(mutex_);
    generation_ = generation;
    delayMs_ = delayMs;
    pending_ = true;
  }
  wake_.notify_one();
}

void TAnimThread::Cancel(uint64_t generation) {
  {
    std::lock_guard lock(mutex_);
    generation_ = generation;
    pending_ = false;
  }
  wake_.notify_one();
}

void TAnimThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A Cancel alone leaves pending_ false, so the worker goes back to sleep.
    wake_.wait(lock, [this] { return quit_ || pending_; });
    if (quit_) return;
    pending_ = false;
    const uint64_t generation = generation_;
    // A delay of zero or less gives a deadline already past, so elapsed runs at once unless
    // something has changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs_);
    // Ended early by the animator's end, a cancel or a new wait.
    if (wake_.wait_until(lock, deadline,
                         [&] { return quit_ || pending_ || generation_ != generation; }))
      continue;
    // The lock is released during elapsed, so Wait and Cancel never block behind the post.
    lock.unlock();
    elapsed_(generation);
    lock.lock();
  }
}

// ---- TGifAnimator ----

TGifAnimator::TGifAnimator(TUiPost post, TFrameCallback onFrame)
    : post_(std::move(post)),
      onFrame_(std::move(onFrame)),
      alive_(std::make_shared<TGifAnimator*>(this)) {
  // Only a weak copy travels with each post, so a step that runs after destruction finds the token
  // expired.
  std::weak_ptr<TGifAnimator*> alive = alive_;
  thread_ = std::make_unique<TAnimThread>([this, alive](uint64_t generation) {
    post_([alive, generation] {
      if (const auto self = alive.lock()) (*self)->Step(generation);
    });
  });
}

TGifAnimator::~TGifAnimator() {
  thread_.reset();  // joined: nothing posts any more
  alive_.reset();   // steps already posted find the token expired
}

void TGifAnimator::Start(const TGifImage& gif) {
  Stop();
  gif_ = &gif;
  frameIndex_ = 0;
  frameCount_ = gif.FrameCount();
  try {
    ShowNextFrame();
  } catch (...) {
    Stop();
    throw;
  }
}

void TGifAnimator::Stop() {
  // Raised first, so every wait and posted step of the old generation is stale.
  ++generation_;
  thread_->Cancel(generation_);
  frameCount_ = 0;
  gif_ = nullptr;
  canvas_.Clear();
}

void TGifAnimator::Step(uint64_t generation) {
  if (generation != generation_ || !Running()) return;
  try {
    ShowNextFrame();
  } catch (const std::exception& e) {
    LogLine(std::string("GIF animation stopped: ") + e.what());
    Stop();
  }
}

void TGifAnimator::ShowNextFrame() {
  if (!Running()) return;
  // Wrapping loops the animation, and for index 0 the canvas always starts over from white.
  if (frameIndex_ >= frameCount_) frameIndex_ = 0;
  const TBitmap& frame = canvas_.Show(*gif_, frameIndex_);
  const int delay = gif_->Frame(frameIndex_).Delay;
  // The delay is in hundredths of a second, so 5 gives 50 ms; 0 gives 100 ms.
  currentDelay_ = delay > 0 ? delay * 10 : 100;
  ++frameIndex_;
  thread_->Wait(generation_, currentDelay_);
  // Last, so that a callback which stops or restarts the animator leaves it as it asked.
  onFrame_(frame);
}

}  // namespace pixolet
