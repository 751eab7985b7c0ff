#pragma once
// TScanThread: lists and sorts a folder off the user-interface thread, then hands the view one
// listing step, one build step per entry and one end step, each run on the user-interface
// thread and waited for. A new request (StartScan) abandons the old scan at the next check.
// Entries are built in index order, except that entries the view reports visible (Prioritise)
// and not yet built go first.
//
// The thread knows nothing of Qt: the owner gives it a dispatcher that runs a step on the
// user-interface thread (the view queues it to itself; tests and the CLI run it inline).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browse/scan/ThumbTypes.h"

namespace pixolet {

// Keys are 64-bit so that files over 2 GB and times after 2043 still sort as files.
struct TScanEntry {
  std::string name;
  int64_t key = 0;  // negative for folders
  bool isDirectory = false;
};

struct TScanRequest {
  std::string folder;
  bool showDirectories = true;
  bool showHiddenFiles = true;
  bool showOtherFiles = false;
  TThumbSortType sortType = TThumbSortType::stName;
  TThumbSortOrder sortOrder = TThumbSortOrder::soAscending;
};

// The steps the view offers; each runs on the user-interface thread. Indices are those of the
// listing, whatever the view removed from its list since.
struct TScanSteps {
  std::function<void(const std::vector<TScanEntry>&)> listing;
  // True when the entry is done; false when it handed work to other threads (a decode) and
  // wants to run again once beforeBuild(index) has waited for that work.
  std::function<bool(int index)> buildItem;
  std::function<void()> endOfScan;
  // Optional: called on the worker before BuildItem(index), to wait off the user-interface
  // thread for work prepared ahead (decodes).
  std::function<void(int index)> beforeBuild;
};

// Runs the step on the user-interface thread some time later (it may be dropped when the
// owner is gone; the thread does not wait for a dropped step).
using TUiDispatcher = std::function<void(std::function<void()>)>;

class TScanThread {
 public:
  TScanThread(TScanSteps steps, TUiDispatcher dispatcher);
  ~TScanThread();  // Stop and wait
  TScanThread(const TScanThread&) = delete;
  TScanThread& operator=(const TScanThread&) = delete;

  // User-interface thread: copies the request and wakes the worker.
  void StartScan(const TScanRequest& request);
  // Signals the worker to end and waits for it.
  void Stop();

  bool Restart() const { return restart_; }

  // The listing step's number: read inside the listing step, it names that listing.
  unsigned ListingSerial() const { return listingSerial_; }
  // User-interface thread: the entries first..last of the listing `serial` are visible; those
  // not yet built are built next. A range of an older listing is ignored.
  void Prioritise(unsigned serial, int first, int last);

  // Most times a build step may ask to run again for the same entry.
  static constexpr int kMaxBuildTries = 4;

 private:
  void Execute();
  bool RunStep(std::function<void()> step);  // false when abandoned
  std::vector<TScanEntry> List(const TScanRequest& request);
  // Builds the entries of one listing; false when the thread was stopped.
  bool BuildAll(int count);
  bool BuildOne(int index);
  // The next entry to build: the first unbuilt one of the visible range, else the first
  // unbuilt one from cursor on; -1 when all are built.
  int NextIndex(const std::vector<char>& built, int& cursor);

  TScanSteps steps_;
  TUiDispatcher dispatcher_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool signalled_ = false;
  TScanRequest request_;
  std::atomic<bool> restart_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<unsigned> listingSerial_{0};
  // The visible range, guarded by mutex_.
  unsigned prioritySerial_ = 0;
  int priorityFirst_ = 0, priorityLast_ = -1;
  std::thread thread_;
};

// Sort keys and the comparison of the view's sort orders.
int64_t SortKeyOf(TThumbSortType type, const std::string& name, bool isDirectory, uint64_t size,
                  uint32_t packedTime);
// Folders first, then the key, then ".." and the names in the locale's order (NameCollation.h);
// descending reverses all of it.
bool ScanEntryLess(TThumbSortOrder order, const TScanEntry& a, const TScanEntry& b);
// Stable sort by ScanEntryLess, with one collation key per name.
void SortEntries(std::vector<TScanEntry>& entries, TThumbSortOrder order);

// The path of an entry of folder: the name appended; ".." is the folder's parent.
std::string EntryPath(const std::string& folder, const std::string& name);

}  // namespace pixolet
