#pragma once
// The worker pool of a conversion run. Workers take the files in list order, at most a few
// ahead of the last file put in place, and leave each result as a finished temporary file (or
// a skip, or the exception that failed it); the run's own thread waits for the results in list
// order and commits them. A file whose source is the target of an earlier file of the list
// waits until that one is in place, so it reads what converting in order would read.
//
// Stop makes the workers abandon their pictures at the next stage; the destructor stops, waits
// for the workers and removes every temporary file that was not taken. No Qt.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/convert/ConvertImage.h"

namespace pixolet {

struct TConvertTask {
  std::string Source;
  std::filesystem::path Folder;
  std::string Name;  // the target's name before the collision policy
  int WaitFor = -1;  // an earlier task whose target is this task's source
};

struct TConvertOutcome {
  enum class TState { Pending, Skipped, Ready, Failed, Taken };
  TState State = TState::Pending;
  std::filesystem::path Temporary;  // Ready: the finished file beside the target
  std::exception_ptr Error;         // Failed
};

struct TConvertWork {
  TConvertPictureOptions Picture;
  int Format = 0;
  int Quality = 90;
  int Collision = 1;
};

class TConvertPipeline {
 public:
  TConvertPipeline(std::vector<TConvertTask> tasks, TConvertWork work, int threads);
  ~TConvertPipeline();
  TConvertPipeline(const TConvertPipeline&) = delete;
  TConvertPipeline& operator=(const TConvertPipeline&) = delete;

  // Waits up to timeout for the result of task index; true when it is there.
  bool Wait(int index, std::chrono::milliseconds timeout);
  // The result of task index (once); a Ready file is then the caller's.
  TConvertOutcome Take(int index);
  // Task index is done (in place or skipped): later tasks may go ahead.
  void Committed(int index);
  void Stop();

  // Workers for this process: one per core it may run on.
  static int DefaultThreads();

 private:
  void Work();
  TConvertOutcome Convert(const TConvertTask& task);

  const std::vector<TConvertTask> tasks_;
  const TConvertWork work_;
  int window_ = 1;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<TConvertOutcome> outcomes_;
  int next_ = 0;
  int committed_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> workers_;
};

}  // namespace pixolet
