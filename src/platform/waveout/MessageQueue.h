#pragma once
// How a wave output reaches its owner's thread: TPost hands a step to that thread without
// waiting, as a window message would (the widgets queue it to themselves). TMessageQueue is
// that thread's queue where no window system runs one (pixolet-cli, tests): any thread posts,
// the owner runs the steps.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace pixolet {

using TPost = std::function<void(std::function<void()>)>;

class TMessageQueue {
 public:
  void Post(std::function<void()> step);
  TPost Poster();
  // Runs the steps waiting now (not those they post); returns how many ran.
  size_t ProcessPending();
  // Waits up to timeout for a step, then runs what waits; false when none came.
  bool WaitAndProcess(std::chrono::milliseconds timeout);
  // Runs steps until done() holds or timeout passes; returns done().
  bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> steps_;
};

}  // namespace pixolet
