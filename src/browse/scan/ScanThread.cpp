/*
 * Lists a folder with readdir on its own thread, computes a sort key per entry and sorts them by
 * an index permutation. It then drives the view through RunStep, which hands each step to the
 * dispatcher and blocks until the step finishes or the thread is stopped. Execute runs the listing
 * step, one build step per entry in NextIndex order, then the end step. request_, signalled_ and
 * the visible range are shared under mutex_; restart_ and terminated_ are atomics polled between
 * and inside phases. listingSerial_ ties a Prioritise range to the listing it was reported for.
 */
#include "browse/scan/ScanThread.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <memory>

#include "platform/fs/FileAge.h"
#include "platform/text/NameCollation.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

int Sign(int64_t v) {
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Folders first, then the key; equal keys leave it to the names (0).
int CompareKeys(const TScanEntry& a, const TScanEntry& b) {
  // Example: a folder (-1) against a file (1) gives -2, so the folder comes first; with size keys,
  // an empty file has sign 0 and still follows folders.
  const int c = Sign(a.key) - Sign(b.key);
  if (c != 0) return c;
  return a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
}

// ".." leads whatever the collation makes of its dots.
int CompareParentFirst(const std::string& a, const std::string& b) {
  // Returns 0 when neither name is "..", leaving the order to the names.
  return a == ".." ? (b == ".." ? 0 : -1) : (b == ".." ? 1 : 0);
}

bool ListedFile(const std::string& name, bool showOther) {
  return showOther || IsImageFile(name) || IsIconContainerFile(name) || IsAudioFile(name) ||
         IsVideoFile(name) || IsTextFile(name);
}

}  // namespace

int64_t SortKeyOf(TThumbSortType type, const std::string& name, bool isDirectory, uint64_t size,
                  uint32_t packedTime) {
  switch (type) {
    case TThumbSortType::stName:
      // Every file gets the key 1, so files are ordered by name alone.
      return isDirectory ? -1 : 1;
    case TThumbSortType::stSize:
      return isDirectory ? -1 : static_cast<int64_t>(size);
    case TThumbSortType::stType: {
      if (isDirectory) return -1;
      const size_t dot = name.rfind('.');
      // The extension's lowercased characters, dot included, are summed, so case does not change
      // the key; e.g. ".JPG" gives 46+106+112+103+1 = 368.
      int64_t sum = 1;
      if (dot != std::string::npos)
        for (char c : name.substr(dot)) sum += std::tolower(static_cast<unsigned char>(c));
      return sum;
    }
    case TThumbSortType::stModified:
      // ".." gets the key of a folder with packed time 0, the lowest a folder key can be;
      // CompareParentFirst breaks any tie.
      if (name == "..") return -2147483647;
      return isDirectory ? int64_t{packedTime} - 0x7FFFFFFF : int64_t{packedTime};
  }
  return 0;
}

bool ScanEntryLess(TThumbSortOrder order, const TScanEntry& a, const TScanEntry& b) {
  int c = CompareKeys(a, b);
  if (c == 0) c = CompareParentFirst(a.name, b.name);
  if (c == 0) c = CompareNames(a.name, b.name);
  return order == TThumbSortOrder::soAscending ? c < 0 : c > 0;
}

void SortEntries(std::vector<TScanEntry>& entries, TThumbSortOrder order) {
  // One collation key per name, computed once rather than in each of the sort's comparisons.
  std::vector<std::string> names(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) names[i] = NameSortKey(entries[i].name);
  // Sorting indices keeps names aligned with entries and moves each entry only once.
  std::vector<size_t> at(entries.size());
  for (size_t i = 0; i < at.size(); ++i) at[i] = i;
  std::stable_sort(at.begin(), at.end(), [&](size_t x, size_t y) {
    const TScanEntry &a = entries[x], &b = entries[y];
    int c = CompareKeys(a, b);
    if (c == 0) c = CompareParentFirst(a.name, b.name);
    if (c == 0) c = names[x].compare(names[y]);
    return order == TThumbSortOrder::soAscending ? c < 0 : c > 0;
  });
  std::vector<TScanEntry> sorted;
  sorted.reserve(entries.size());
  for (size_t i : at) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

std::string EntryPath(const std::string& folder, const std::string& name) {
  std::string base = folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (name != "..") return base == "/" ? "/" + name : base + "/" + name;
  const size_t slash = base.rfind('/');
  // Examples: "/home/a/" with "b" gives "/home/a/b", with ".." gives "/home"; "/home" with ".."
  // gives "/".
  return slash == 0 || slash == std::string::npos ? "/" : base.substr(0, slash);
}

TScanThread::TScanThread(TScanSteps steps, TUiDispatcher dispatcher)
    : steps_(std::move(steps)), dispatcher_(std::move(dispatcher)) {
  // Started last in the constructor, after steps_ and dispatcher_ are set, since Execute uses
  // both.
  thread_ = std::thread([this] { Execute(); });
}

TScanThread::~TScanThread() {
  Stop();
}

void TScanThread::StartScan(const TScanRequest& request) {
  std::lock_guard lock(mutex_);
  request_ = request;
  restart_ = true;
  // restart_ makes a running scan give up at its next check; signalled_ releases Execute's wait.
  signalled_ = true;
  wake_.notify_all();
}

void TScanThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    terminated_ = true;
    signalled_ = true;
    wake_.notify_all();
  }
  // The joinable check makes a second Stop (the destructor after an explicit Stop) harmless.
  if (thread_.joinable()) thread_.join();
}

// The step is queued to the user-interface thread; the worker waits until it ran, or until the
// thread is stopped. A stop may come from inside a running step (the step lets messages run and
// the owner is destroyed meanwhile), so the wait ends then too; the step owns what it uses.
bool TScanThread::RunStep(std::function<void()> step) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false, abandoned = false;
  };
  // Both the queued closure and this waiter hold shared, so it lives until whichever ends last.
  auto shared = std::make_shared<Shared>();
  dispatcher_([shared, step = std::move(step)] {
    {
      std::lock_guard lock(shared->mutex);
      // Set by a worker that gave up; the step is then skipped entirely.
      if (shared->abandoned) return;
    }
    step();
    std::lock_guard lock(shared->mutex);
    shared->finished = true;
    shared->done.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  while (!shared->finished) {
    if (terminated_) {
      shared->abandoned = true;
      return false;
    }
    // Stop notifies wake_, not done, so the wait polls terminated_ every 20 ms.
    shared->done.wait_for(lock, std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<TScanEntry> TScanThread::List(const TScanRequest& request) {
  std::vector<TScanEntry> entries;
  if (request.folder.empty()) return entries;
  std::string folder = request.folder;
  if (folder.back() != '/') folder += '/';
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return entries;
  while (const dirent* e = ::readdir(dir)) {
    // Checked per entry so a new request cuts a huge listing short.
    if (restart_) break;
    const std::string name = e->d_name;
    // "." is never listed; ".." is skipped at the root, which has no parent.
    if (name == "." || (name == ".." && folder == "/")) continue;
    if (name != ".." && name[0] == '.' && !request.showHiddenFiles) continue;
    // The entry's type comes with the listing; only links, unknown types and the size and time
    // keys need a stat (one system call per file counts in folders of 100,000 files).
    const bool needStat = request.sortType == TThumbSortType::stSize ||
                          request.sortType == TThumbSortType::stModified ||
                          e->d_type == DT_UNKNOWN || e->d_type == DT_LNK;
    struct stat st {};
    // stat follows links, so a link's target decides whether it is a folder.
    if (needStat && ::stat((folder + name).c_str(), &st) != 0) continue;  // dangling link
    const bool isDir = needStat ? S_ISDIR(st.st_mode) : e->d_type == DT_DIR;
    if (isDir ? !request.showDirectories : !ListedFile(name, request.showOtherFiles)) continue;
    // Without a stat, st stays zeroed, so size is 0; stName and stType keys ignore it.
    const uint32_t packed = needStat ? PackedFileTime(st.st_mtime) : 0;
    entries.push_back(
        {name, SortKeyOf(request.sortType, name, isDir, static_cast<uint64_t>(st.st_size), packed),
         isDir});
  }
  ::closedir(dir);
  return entries;
}

void TScanThread::Prioritise(unsigned serial, int first, int last) {
  std::lock_guard lock(mutex_);
  prioritySerial_ = serial;
  priorityFirst_ = first;
  priorityLast_ = last;
}

int TScanThread::NextIndex(const std::vector<char>& built, int& cursor) {
  const int count = static_cast<int>(built.size());
  int first = 0, last = -1;
  {
    std::lock_guard lock(mutex_);
    // A range reported for an older listing has a different serial and is ignored.
    if (prioritySerial_ == listingSerial_) first = priorityFirst_, last = priorityLast_;
  }
  for (int i = std::max(first, 0); i <= std::min(last, count - 1); ++i)
    if (!built[i]) return i;
  while (cursor < count && built[cursor]) ++cursor;
  return cursor < count ? cursor : -1;
}

bool TScanThread::BuildOne(int index) {
  // A false buildItem means a decode is still pending: beforeBuild waits for it and the step runs
  // again, at most kMaxBuildTries times before moving on.
  for (int attempt = 0; attempt < kMaxBuildTries; ++attempt) {
    if (steps_.beforeBuild) steps_.beforeBuild(index);
    if (restart_) return true;
    // The step may run after this scan was given up (its owner gone): it keeps its result.
    auto done = std::make_shared<std::atomic<bool>>(true);
    if (!RunStep([build = steps_.buildItem, index, done] { *done = build(index); })) return false;
    if (*done) break;
  }
  return true;
}

bool TScanThread::BuildAll(int count) {
  std::vector<char> built(count, 0);
  int cursor = 0;
  while (!restart_) {
    const int index = NextIndex(built, cursor);
    if (index < 0) break;
    // Marked before building, so an entry whose tries run out is not picked again.
    built[index] = 1;
    if (!BuildOne(index)) return false;
  }
  return true;
}

void TScanThread::Execute() {
  for (;;) {
    TScanRequest request;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return signalled_; });
      signalled_ = false;
      restart_ = false;
      // Copied under the lock, so a StartScan during this scan cannot change it.
      request = request_;  // the copy this scan works from
    }
    if (terminated_) return;
    std::vector<TScanEntry> entries = List(request);
    if (terminated_) return;
    if (restart_) continue;
    SortEntries(entries, request.sortOrder);
    if (terminated_) return;
    // Incremented before the listing step, so the view reads the new serial inside that step.
    ++listingSerial_;
    if (!restart_ && !RunStep([listing = steps_.listing, entries] { listing(entries); })) return;
    if (restart_) continue;
    if (terminated_) return;
    if (!BuildAll(static_cast<int>(entries.size()))) return;
    if (terminated_) return;
    // The end step runs only for a scan that finished without a restart.
    if (!restart_) RunStep(steps_.endOfScan);
  }
}

}  // namespace pixolet
