#include "browse/scan/ThumbPrefetcher.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "browse/scan/MemoryBudget.h"
#include "browse/scan/ThumbMaker.h"

namespace pixolet {

struct TThumbPrefetcher::State {
  struct Job {
    TBitmap bitmap;
    bool started = false, done = false, failed = false, prioritised = false;
    int waiters = 0;
  };
  // A bounded shortcut into the queue: the queue keeps every file, so what falls off is not lost.
  static constexpr std::size_t kMaxFront = 256;

  explicit State(TMemoryBudget& b) : budget(b) {}

  TMemoryBudget& budget;
  std::mutex mutex;
  std::condition_variable changed;
  // Paths of jobs, taken in this order: waited for, prioritised, requested. Entries whose job
  // started, or went, are skipped when met.
  std::deque<std::string> waited, front, queue;
  std::unordered_map<std::string, Job> jobs;  // requested files, made or not
  int maxWidth = 100, maxHeight = 100;
  int ready = 0;  // results made and not taken
  bool stopping = false;
  unsigned generation = 0;
  // Copies for decodes waiting in the budget, which may not take the mutex.
  std::atomic<bool> stopped{false};
  std::atomic<unsigned> currentGeneration{0};

  void Clear() {
    ++generation;
    currentGeneration = generation;
    budget.Wake();
    waited.clear();
    front.clear();
    queue.clear();
    jobs.clear();
    ready = 0;
    changed.notify_all();
  }

  // The next job to start, stale heads of the queues dropped on the way; null for none.
  Job* Next(std::string& path) {
    for (auto* q : {&waited, &front, &queue}) {
      while (!q->empty()) {
        auto it = jobs.find(q->front());
        if (it != jobs.end() && !it->second.started) {
          path = q->front();
          return &it->second;
        }
        q->pop_front();
      }
    }
    return nullptr;
  }

  bool CanStart() {
    std::string path;
    const Job* job = Next(path);
    if (!job) return false;
    return job->waiters > 0 || ready < (job->prioritised ? 2 * kMaxReady : kMaxReady);
  }

  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || CanStart(); });
      if (stopping) return;
      std::string path;
      Next(path)->started = true;
      const unsigned gen = generation;
      const int w = maxWidth, h = maxHeight;
      lock.unlock();
      TBitmap bitmap;
      bool failed = false;
      // A decode waiting for memory gives up when its request is cancelled.
      const TDecodeGate gate{&budget, [this, gen] { return stopped || currentGeneration != gen; }};
      try {
        MakeThumbnail(bitmap, path, w, h, &gate);
      } catch (const std::exception&) {
        failed = true;
      }
      lock.lock();
      auto it = jobs.find(path);
      if (gen != generation || it == jobs.end() || it->second.done) continue;  // dropped
      it->second.bitmap = std::move(bitmap);
      it->second.failed = failed;
      it->second.done = true;
      ++ready;
      changed.notify_all();
    }
  }
};

TThumbPrefetcher::TThumbPrefetcher(int threads, TMemoryBudget* budget)
    : state_(std::make_shared<State>(budget ? *budget : TMemoryBudget::Thumbnails())) {
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 0; i < threads; ++i) workers_.emplace_back([s = state_] { s->Work(); });
}

TThumbPrefetcher::~TThumbPrefetcher() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->stopped = true;
    state_->changed.notify_all();
  }
  state_->budget.Wake();
  for (std::thread& t : workers_) t.join();
}

void TThumbPrefetcher::Cancel() {
  std::lock_guard lock(state_->mutex);
  state_->Clear();
}

void TThumbPrefetcher::Request(const std::vector<std::string>& paths, int maxWidth, int maxHeight) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  if (maxWidth != s.maxWidth || maxHeight != s.maxHeight) s.Clear();
  s.maxWidth = maxWidth;
  s.maxHeight = maxHeight;
  for (const std::string& p : paths)
    if (s.jobs.try_emplace(p).second) s.queue.push_back(p);
  s.changed.notify_all();
}

void TThumbPrefetcher::Prioritise(const std::string& path) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  auto it = s.jobs.find(path);
  if (it == s.jobs.end() || it->second.started) return;
  it->second.prioritised = true;
  s.front.push_front(path);
  if (s.front.size() > State::kMaxFront) s.front.pop_back();
  s.changed.notify_all();
}

void TThumbPrefetcher::Forget(const std::string& path) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->jobs.find(path);
  if (it == state_->jobs.end()) return;
  if (it->second.done) --state_->ready;
  state_->jobs.erase(it);
  state_->changed.notify_all();
}

bool TThumbPrefetcher::Wait(const std::string& path) {
  std::unique_lock lock(state_->mutex);
  State& s = *state_;
  const unsigned gen = s.generation;
  auto it = s.jobs.find(path);
  if (it == s.jobs.end()) return false;
  // Ahead of everything else, prioritised files too: nothing may hold it back.
  if (!it->second.started) s.waited.push_back(path);
  ++it->second.waiters;
  s.changed.notify_all();
  for (;;) {
    it = s.jobs.find(path);  // it may have been forgotten or cancelled meanwhile
    if (gen != s.generation || it == s.jobs.end()) return false;
    if (it->second.done) {
      --it->second.waiters;
      return true;
    }
    s.changed.wait(lock);
  }
}

TThumbPrefetcher::TResult TThumbPrefetcher::Take(const std::string& path, TBitmap& bitmap) {
  std::lock_guard lock(state_->mutex);
  State& s = *state_;
  auto it = s.jobs.find(path);
  if (it == s.jobs.end()) return TResult::NotRequested;
  if (!it->second.done) return TResult::Pending;
  const bool failed = it->second.failed;
  if (!failed) bitmap = std::move(it->second.bitmap);
  s.jobs.erase(it);
  --s.ready;
  s.changed.notify_all();
  return failed ? TResult::Failed : TResult::Made;
}

}  // namespace pixolet
