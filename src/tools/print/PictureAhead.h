#pragma once
// TPictureAhead: decodes the pictures of a print run or a contact sheet on worker threads, in
// list order, at most window pictures ahead of the one the run takes, so that the run's own
// thread only draws while memory holds a few pictures whatever the list's length.
//
// The run (one thread) waits for index 0, 1, 2 ... in order and takes each result once. The
// destructor abandons what is queued and waits for the decodes under way. No Qt.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/print/BoxPicture.h"

namespace pixolet {

class TPictureAhead {
 public:
  // Fills the result of index; called on the workers, never throws out (a failure is an empty
  // result).
  using TLoad = std::function<void(int index, TBoxPicture& result)>;

  // threads 0: one per core this process may use; window at least threads.
  TPictureAhead(int count, TLoad load, int threads, int window);
  ~TPictureAhead();
  TPictureAhead(const TPictureAhead&) = delete;
  TPictureAhead& operator=(const TPictureAhead&) = delete;

  // Waits up to timeout for picture index; true when it is there. A picture no worker has
  // started yet is decoded on the calling thread.
  bool Wait(int index, std::chrono::milliseconds timeout);
  // The picture of index (once; Wait first), which lets the workers go one further.
  TBoxPicture Take(int index);

  static int DefaultThreads();

 private:
  void Work();

  const int count_;
  const TLoad load_;
  int window_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, TBoxPicture> ready_;
  int next_ = 0;   // the next index a worker takes
  int taken_ = 0;  // indices below it were taken
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace pixolet
