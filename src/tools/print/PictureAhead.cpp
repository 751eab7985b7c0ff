/*
 * Worker threads claim indices in order from a shared counter, decode them through the load
 * function and park the results in a map until the run takes them. One mutex guards all state. A
 * single condition variable wakes the workers when the window moves and the run when a picture
 * arrives.
 */
#include "tools/print/PictureAhead.h"

#include <sched.h>

#include <algorithm>
#include <exception>

namespace pixolet {

int TPictureAhead::DefaultThreads() {
  cpu_set_t set;
  // The affinity mask counts only the cores this process may run on. hardware_concurrency is the
  // fallback, and the result is at least 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

TPictureAhead::TPictureAhead(int count, TLoad load, int threads, int window)
    : count_(count), load_(std::move(load)) {
  if (threads <= 0) threads = DefaultThreads();
  // No more threads than pictures: 3 pictures on 8 cores start 3 workers, and an empty list still
  // starts one.
  threads = std::min(threads, std::max(count, 1));
  window_ = std::max(window, threads);
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

TPictureAhead::~TPictureAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void TPictureAhead::Work() {
  for (;;) {
    int index;
    {
      std::unique_lock lock(mutex_);
      // A worker starts an index only while it is less than window_ ahead of the last taken one.
      // With window 4 and taken_ 2, indices up to 5 may start.
      changed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < taken_ + window_; });
      if (stop_ || next_ >= count_) return;
      index = next_++;
    }
    TBoxPicture picture;
    try {
      load_(index, picture);
    } catch (const std::exception&) {
      picture = TBoxPicture();  // the cell stays empty, as for a file that does not load
    }
    {
      std::lock_guard lock(mutex_);
      ready_[index] = std::move(picture);
    }
    changed_.notify_all();
  }
}

bool TPictureAhead::Wait(int index, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Only the exact next unclaimed index is decoded here. The lock is released during the decode so
  // the workers keep going.
  if (ready_.count(index) == 0 && next_ == index && !stop_) {
    // No worker has started it: decoding it here saves handing it over, which on a busy or
    // single core costs a wait for the scheduler per picture.
    ++next_;
    lock.unlock();
    TBoxPicture picture;
    try {
      load_(index, picture);
    } catch (const std::exception&) {
      picture = TBoxPicture();
    }
    lock.lock();
    ready_[index] = std::move(picture);
    return true;
  }
  return changed_.wait_for(lock, timeout, [&] { return ready_.count(index) != 0; });
}

TBoxPicture TPictureAhead::Take(int index) {
  TBoxPicture picture;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return ready_.count(index) != 0; });
    auto it = ready_.find(index);
    picture = std::move(it->second);
    ready_.erase(it);
    // max keeps taken_ from moving back if an earlier index is taken late.
    taken_ = std::max(taken_, index + 1);
  }
  changed_.notify_all();
  return picture;
}

}  // namespace pixolet
