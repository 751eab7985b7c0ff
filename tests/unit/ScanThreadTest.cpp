// Folder scanning: sort keys, the comparison of both orders, and the worker's steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "browse/ScanThread.h"
#include "platform/paths/Paths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A stable sort keeps entries that ScanEntryLess cannot tell apart in input order, so the result
// depends on the comparison alone.
std::vector<std::string> sortedNames(std::vector<TScanEntry> entries, TThumbSortOrder order) {
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const auto& a, const auto& b) { return ScanEntryLess(order, a, b); });
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

// Names give 1 for files and -1 for folders; sizes keep all 64 bits; a type key is 1 plus the byte
// sum of the lower-cased extension with its dot, or 1 with none; a folder's time is lowered by
// 0x7FFFFFFF, and .. gets -2147483647, the same as a folder with time 0.
TEST(ScanSort, KeysOfEachSortType) {
  using T = TThumbSortType;
  struct Case {
    T type;
    std::string name;
    bool dir;
    uint64_t size;
    uint32_t time;
    int64_t key;
  } cases[] = {
      {T::stName, "a.jpg", false, 9, 0, 1},
      {T::stName, "sub", true, 0, 0, -1},
      {T::stSize, "big.mkv", false, 5368709120ull, 0, 5368709120ll},  // beyond 32 bits
      {T::stType, ".gif", false, 0, 0, 1 + '.' + 'g' + 'i' + 'f'},
      {T::stType, "A.BMP", false, 0, 0, 1 + '.' + 'b' + 'm' + 'p'},
      {T::stType, "README", false, 0, 0, 1},
      {T::stModified, "x.png", false, 0, 0x5A2C6000u, 0x5A2C6000ll},
      {T::stModified, "sub", true, 0, 0x5A2C6000u, 0x5A2C6000ll - 0x7FFFFFFF},
      {T::stModified, "..", true, 0, 0x5A2C6000u, -2147483647},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SortKeyOf(c.type, c.name, c.dir, c.size, c.time), c.key) << c.name;
}

TEST(ScanSort, FoldersFirstThenKeyThenNameAndDescendingReversesAll) {
  const std::vector<TScanEntry> entries = {{"b.jpg", 1, false}, {"Beta", -1, true},
                                           {"..", -1, true},    {"a.jpg", 1, false},
                                           {"alpha", -1, true}, {"empty.txt", 0, false}};
  // Ascending puts .. first, then folders by name without regard to case, then files by key
  // (empty.txt with key 0 before key 1) and then by name; descending is the exact reverse.
  EXPECT_EQ(sortedNames(entries, TThumbSortOrder::soAscending),
            (std::vector<std::string>{"..", "alpha", "Beta", "empty.txt", "a.jpg", "b.jpg"}));
  EXPECT_EQ(sortedNames(entries, TThumbSortOrder::soDescending),
            (std::vector<std::string>{"b.jpg", "a.jpg", "empty.txt", "Beta", "alpha", ".."}));
  // Type keys group extensions by their byte sums, not alphabetically.
  const int64_t gif = SortKeyOf(TThumbSortType::stType, "z.gif", false, 0, 0);
  const int64_t bmp = SortKeyOf(TThumbSortType::stType, "a.bmp", false, 0, 0);
  // The expectation is computed from the two keys, so the test holds whichever extension's byte
  // sum is smaller.
  EXPECT_EQ(
      sortedNames({{"a.bmp", bmp, false}, {"z.gif", gif, false}}, TThumbSortOrder::soAscending)
          .front(),
      gif < bmp ? "z.gif" : "a.bmp");
}

TEST(ScanSort, EntryPaths) {
  EXPECT_EQ(EntryPath("/home/u/Photos", "a.jpg"), "/home/u/Photos/a.jpg");
  // A trailing slash is ignored and .. goes up one level, stopping at /.
  EXPECT_EQ(EntryPath("/home/u/Photos/", ".."), "/home/u");
  EXPECT_EQ(EntryPath("/home", ".."), "/");
  EXPECT_EQ(EntryPath("/", "etc"), "/etc");
}

// Records the steps; the dispatcher runs each at once on the worker.
struct Recorder {
  // Guards log and listed, written by the worker's steps and read by the test thread.
  std::mutex mutex;
  std::vector<std::string> log;
  std::vector<TScanEntry> listed;
  // Counts build steps; ended is what waitFor polls.
  std::atomic<int> built{0};
  std::atomic<bool> ended{false};
  // Optional hook run at the start of each build step with that entry's index.
  std::function<void(int)> onBuild;

  // The list step stores the entries, the build step counts them and the end step logs and sets
  // ended; the fourth member is left empty. Build steps are not logged, so log shows only list and
  // end.
  TScanSteps steps() {
    return {[this](const std::vector<TScanEntry>& e) {
              std::lock_guard lock(mutex);
              listed = e;
              log.push_back("list");
            },
            [this](int i) {
              if (onBuild) onBuild(i);
              ++built;
            },
            [this] {
              std::lock_guard lock(mutex);
              log.push_back("end");
              ended = true;
            },
            {}};
  }
};

bool waitFor(const std::function<bool()>& done) {
  // Polls every 10 ms up to 500 times, about five seconds, then returns the last check.
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(milliseconds(10));
  return done();
}

fs::path makeFolder(const std::string& name, const std::vector<std::string>& files) {
  // Each folder lies under the config directory and holds a sub folder beside the given files,
  // each file written with one byte.
  const fs::path dir = paths::configDir() / name;
  fs::create_directories(dir / "sub");
  for (const auto& f : files) std::ofstream(dir / f) << "x";
  return dir;
}

TEST(ScanThread, ListsSortsBuildsEveryEntryAndEnds) {
  const fs::path dir = makeFolder("photos", {"b.jpg", "a.png", "notes.xyz", ".hidden.gif"});
  Recorder r;
  // The dispatcher runs every step at once, on the worker thread.
  TScanThread scan(r.steps(), [](std::function<void()> f) { f(); });
  TScanRequest request;
  request.folder = dir.string();
  request.showHiddenFiles = false;
  scan.StartScan(request);
  ASSERT_TRUE(waitFor([&] { return r.ended.load(); }));
  std::vector<std::string> names;
  for (const auto& e : r.listed) names.push_back(e.name);
  // The hidden file and notes.xyz are not listed; .. and sub come first as folders.
  EXPECT_EQ(names, (std::vector<std::string>{"..", "sub", "a.png", "b.jpg"}));
  // One build step per listed entry, .. and sub included.
  EXPECT_EQ(r.built, 4);
  EXPECT_EQ(r.log, (std::vector<std::string>{"list", "end"}));
}

TEST(ScanThread, ANewRequestAbandonsTheOldScanWithoutItsEnd) {
  const fs::path first = makeFolder("first", {"1.jpg", "2.jpg", "3.jpg", "4.jpg"});
  const fs::path second = makeFolder("second", {"x.jpg"});
  Recorder r;
  TScanThread* self = nullptr;
  TScanRequest next;
  next.folder = second.string();
  std::atomic<bool> switched{false};
  r.onBuild = [&](int i) {
    // During the first scan's build of index 1, the second of its six entries, a second request
    // starts from inside the step.
    if (i == 1 && !switched.exchange(true)) self->StartScan(next);  // picked inside a step
  };
  TScanThread scan(r.steps(), [](std::function<void()> f) { f(); });
  self = &scan;
  TScanRequest request;
  request.folder = first.string();
  scan.StartScan(request);
  ASSERT_TRUE(waitFor([&] { return r.ended.load(); }));
  // Both scans list, but only the second ends.
  EXPECT_EQ(r.log, (std::vector<std::string>{"list", "list", "end"}));
  EXPECT_EQ(r.listed.size(), 3u);  // "..", "sub", "x.jpg"
  EXPECT_EQ(r.built, 2 + 3);       // the old scan stopped after the entry that switched
}

TEST(ScanThread, StopDropsAStepThatNeverRuns) {
  const fs::path dir = makeFolder("stop", {"a.jpg"});
  Recorder r;
  std::vector<std::function<void()>> queued;  // a user-interface thread that never runs them
  std::mutex m;
  {
    TScanThread scan(r.steps(), [&](std::function<void()> f) {
      std::lock_guard lock(m);
      queued.push_back(std::move(f));
    });
    TScanRequest request;
    request.folder = dir.string();
    scan.StartScan(request);
    ASSERT_TRUE(waitFor([&] {
      std::lock_guard lock(m);
      return !queued.empty();
    }));
  }                            // the destructor stops the worker although its step is still queued
  for (auto& f : queued) f();  // running it late does nothing
  EXPECT_TRUE(r.log.empty());
}

// The owner may be destroyed inside a build step (the step lets messages run): stopping from
// there must not wait for the step itself.
TEST(ScanThread, StopFromInsideARunningStepReturns) {
  const fs::path dir = makeFolder("inside", {"a.jpg", "b.jpg"});
  Recorder r;
  std::unique_ptr<TScanThread> scan;
  std::thread ui;
  std::atomic<bool> stopped{false};
  r.onBuild = [&](int) {
    // The first build step stops the scan from inside itself.
    if (!stopped.exchange(true)) scan->Stop();
  };
  int steps = 0;
  scan = std::make_unique<TScanThread>(r.steps(), [&](std::function<void()> f) {
    // Call 1 is the listing, run inline; call 2 is the first build step, moved to its own thread;
    // later calls are dropped.
    if (++steps == 2)
      ui = std::thread(std::move(f));  // the first build step runs on another thread
    else if (steps == 1)
      f();  // the listing
  });
  TScanRequest request;
  request.folder = dir.string();
  scan->StartScan(request);
  ASSERT_TRUE(waitFor([&] { return ui.joinable(); }));
  // The join returns only if Stop, called inside that step, does not wait for the step to finish.
  ui.join();
  EXPECT_TRUE(stopped);
  scan.reset();
}

}  // namespace
}  // namespace pixolet
