/*
 * A mutex-guarded deque that any thread posts to and the owning thread drains: ProcessPending
 * takes the whole deque in one swap and runs it outside the lock, so a step may post again without
 * deadlock and what it posts waits for the next call.
 */
#include "platform/waveout/MessageQueue.h"

#include <iterator>

namespace pixolet {

void TMessageQueue::Post(std::function<void()> step) {
  {
    std::lock_guard lock(mutex_);
    steps_.push_back(std::move(step));
  }
  arrived_.notify_all();
}

TPost TMessageQueue::Poster() {
  return [this](std::function<void()> step) { Post(std::move(step)); };
}

size_t TMessageQueue::ProcessPending() {
  std::deque<std::function<void()>> now;
  {
    std::lock_guard lock(mutex_);
    now.swap(steps_);
  }
  size_t ran = 0;
  try {
    for (; ran < now.size(); ++ran) now[ran]();
  } catch (...) {
    // A step that fails does not lose the ones behind it.
    std::lock_guard lock(mutex_);
    // Step ran threw and is dropped; those after it go back ahead of any posted meanwhile, in
    // their order.
    steps_.insert(steps_.begin(), std::make_move_iterator(now.begin() + ran + 1),
                  std::make_move_iterator(now.end()));
    throw;
  }
  return ran;
}

bool TMessageQueue::WaitAndProcess(std::chrono::milliseconds timeout) {
  {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [this] { return !steps_.empty(); })) return false;
  }
  ProcessPending();
  return true;
}

bool TMessageQueue::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return false;
    // Slices of at most 10 ms let done() be checked again when no step arrives.
    WaitAndProcess(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now),
                            std::chrono::milliseconds(10)));
  }
  return true;
}

}  // namespace pixolet
