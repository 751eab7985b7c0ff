#pragma once
// Plays a TGifImage: shows its frames in order, each for its delay, round and round, handing
// every composed frame to a callback.
//
// Threads: the animator's members, the frame callback and every posted step run on the
// user-interface thread. Its worker thread (TAnimThread, one per animator with its own
// condition variable, so two animators never wake each other) only waits out the delay of the
// frame shown; then it hands a "show next frame" step to the user-interface thread through
// TUiPost, without waiting for it. A step that arrives after Stop, after a new Start or after
// the animator is destroyed does nothing (each carries the generation of its Start and a
// liveness token).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Graphs/Gif/GifAnimation.h"

namespace pixolet {

// Hands a step to the user-interface thread without waiting (a queued call in the widget).
// Called on the animator's worker thread.
using TUiPost = std::function<void(std::function<void()>)>;

// Waits out one delay at a time on its own thread and reports the end of each wait.
class TAnimThread {
 public:
  // elapsed(generation) runs on the worker thread when a wait of that generation has passed.
  explicit TAnimThread(std::function<void(uint64_t generation)> elapsed);
  ~TAnimThread();  // ends any wait at once and joins
  TAnimThread(const TAnimThread&) = delete;
  TAnimThread& operator=(const TAnimThread&) = delete;

  // Starts a wait of delayMs for the generation (replacing any wait in progress).
  void Wait(uint64_t generation, int delayMs);
  // Makes generation the current one: waits of earlier generations end without a report.
  void Cancel(uint64_t generation);

 private:
  void Run();

  std::function<void(uint64_t)> elapsed_;
  std::mutex mutex_;
  std::condition_variable wake_;
  uint64_t generation_ = 0;
  int delayMs_ = 0;
  bool pending_ = false;  // a wait has been asked for and not begun
  bool quit_ = false;
  std::thread thread_;  // last: starts once the fields above exist
};

class TGifAnimator {
 public:
  using TFrameCallback = std::function<void(const TBitmap& frame)>;

  TGifAnimator(TUiPost post, TFrameCallback onFrame);
  ~TGifAnimator();  // stops and joins the thread; no posted step touches it afterwards
  TGifAnimator(const TGifAnimator&) = delete;
  TGifAnimator& operator=(const TGifAnimator&) = delete;

  // Plays gif from its first frame, which is shown before Start returns (errors of that first
  // frame and of the callback propagate). gif is not owned and must not change or go away
  // before Stop() or the animator's end. A gif without frames shows nothing.
  void Start(const TGifImage& gif);
  void Stop();
  bool Running() const { return gif_ != nullptr && frameCount_ > 0; }
  int FrameIndex() const { return frameIndex_; }      // the next frame to show
  int CurrentDelay() const { return currentDelay_; }  // ms of the frame shown last

 private:
  // The posted step: shows the next frame when the generation is still current. Errors stop
  // the animation and are swallowed (there is no caller to tell).
  void Step(uint64_t generation);
  void ShowNextFrame();

  TUiPost post_;
  TFrameCallback onFrame_;
  const TGifImage* gif_ = nullptr;
  int frameCount_ = 0;
  int frameIndex_ = 0;
  int currentDelay_ = 0;
  uint64_t generation_ = 0;
  TGifCanvas canvas_;
  // Posted steps hold a weak reference; it expires when the animator is destroyed.
  std::shared_ptr<TGifAnimator*> alive_;
  std::unique_ptr<TAnimThread> thread_;
};

}  // namespace pixolet
