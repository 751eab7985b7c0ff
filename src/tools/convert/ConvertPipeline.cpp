/*
 * Coordinates the worker threads with one mutex and one condition variable: a stop, a commit and
 * each stored outcome are followed by notify_all, which wakes both the workers and a caller in
 * Wait. Each worker claims indexes in list order, converts outside the lock and stores the outcome
 * in that index's slot. The caller must Take and report Committed for the indexes in order, or the
 * workers halt at the window's edge.
 */
#include "tools/convert/ConvertPipeline.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

#include "tools/convert/ConvertNaming.h"
#include "tools/convert/TargetFile.h"

namespace pixolet {

namespace fs = std::filesystem;

// Workers run this far ahead of the commits: enough to keep every core busy while one file
// takes longer, and few finished files waiting when the run is cancelled.
constexpr int kAheadPerWorker = 2;

TConvertPipeline::TConvertPipeline(std::vector<TConvertTask> tasks, TConvertWork work, int threads)
    : tasks_(std::move(tasks)), work_(std::move(work)), outcomes_(tasks_.size()) {
  // For example, 3 files on 8 cores start 3 workers; an empty list starts none.
  const int count =
      std::clamp(threads > 0 ? threads : DefaultThreads(), 1, std::max(1, int(tasks_.size())));
  // With 3 workers the window is 6: index 6 starts only once index 0 is committed.
  window_ = kAheadPerWorker * count;
  for (int i = 0; i < count && !tasks_.empty(); ++i) workers_.emplace_back([this] { Work(); });
}

TConvertPipeline::~TConvertPipeline() {
  Stop();
  for (std::thread& t : workers_) t.join();
  for (const TConvertOutcome& o : outcomes_)
    if (o.State == TConvertOutcome::TState::Ready) ::unlink(o.Temporary.c_str());
}

int TConvertPipeline::DefaultThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

void TConvertPipeline::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
}

bool TConvertPipeline::Wait(int index, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    return outcomes_[static_cast<size_t>(index)].State != TConvertOutcome::TState::Pending;
  });
}

TConvertOutcome TConvertPipeline::Take(int index) {
  std::lock_guard lock(mutex_);
  TConvertOutcome& o = outcomes_[static_cast<size_t>(index)];
  TConvertOutcome taken = o;
  // A Pending slot is left as it is; otherwise the slot drops its path, so the destructor cannot
  // unlink a file the caller now owns.
  if (o.State != TConvertOutcome::TState::Pending) o = {TConvertOutcome::TState::Taken, {}, {}};
  return taken;
}

void TConvertPipeline::Committed(int index) {
  {
    std::lock_guard lock(mutex_);
    // max keeps the mark from going back when an index is reported late.
    committed_ = std::max(committed_, index + 1);
  }
  changed_.notify_all();
}

void TConvertPipeline::Work() {
  const int count = static_cast<int>(tasks_.size());
  for (;;) {
    int index;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || next_ >= count || next_ < committed_ + window_; });
      if (stop_ || next_ >= count) return;
      index = next_++;
      const int waitFor = tasks_[static_cast<size_t>(index)].WaitFor;
      // The claimed index waits for its source to be in place: WaitFor 2 needs committed_ of at
      // least 3.
      if (waitFor >= 0) changed_.wait(lock, [&] { return stop_ || committed_ > waitFor; });
      if (stop_) return;
    }
    TConvertOutcome outcome;
    try {
      outcome = Convert(tasks_[static_cast<size_t>(index)]);
    } catch (...) {
      outcome.State = TConvertOutcome::TState::Failed;
      outcome.Error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      // After a stop nobody takes it: the destructor removes a finished file.
      outcomes_[static_cast<size_t>(index)] = std::move(outcome);
    }
    changed_.notify_all();
  }
}

TConvertOutcome TConvertPipeline::Convert(const TConvertTask& task) {
  TConvertOutcome skipped{TConvertOutcome::TState::Skipped, {}, {}};
  const fs::path target = task.Folder / task.Name;
  // "Don't process" never removes a file: a target there now is there when its turn comes.
  std::error_code ec;
  // symlink_status counts a dangling link as an existing target; when the status cannot be read,
  // exists is false and the file is converted.
  if (work_.Collision == ccSkip && fs::exists(fs::symlink_status(target, ec))) return skipped;

  TConvertPictureOptions options = work_.Picture;
  options.KeepMetadata = work_.Format == cfJpeg;
  TBitmap output;
  TJpegMetadata metadata;
  if (!ConvertPicture(task.Source, options, output, &metadata, [this] { return stop_.load(); }))
    return skipped;
  // Checked again so that no temporary file is created after a stop that came during the last
  // stage.
  if (stop_) return skipped;
  const fs::path temporary = CreateTemporaryBeside(target);
  // A failed write removes its partial temporary; Work then records the rethrown exception as
  // Failed.
  try {
    WriteConverted(output, work_.Format, work_.Quality, options.KeepMetadata ? &metadata : nullptr,
                   temporary);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  return {TConvertOutcome::TState::Ready, temporary, {}};
}

}  // namespace pixolet
