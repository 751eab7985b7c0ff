// Folder scanning: sort keys, the comparison of both orders, and the worker's steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "browse/scan/ScanThread.h"
#include "platform/paths/Paths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::vector<std::string> sortedNames(std::vector<TScanEntry> entries, TThumbSortOrder order) {
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const auto& a, const auto& b) { return ScanEntryLess(order, a, b); });
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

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
  EXPECT_EQ(sortedNames(entries, TThumbSortOrder::soAscending),
            (std::vector<std::string>{"..", "alpha", "Beta", "empty.txt", "a.jpg", "b.jpg"}));
  EXPECT_EQ(sortedNames(entries, TThumbSortOrder::soDescending),
            (std::vector<std::string>{"b.jpg", "a.jpg", "empty.txt", "Beta", "alpha", ".."}));
  // Type keys group extensions by their byte sums, not alphabetically.
  const int64_t gif = SortKeyOf(TThumbSortType::stType, "z.gif", false, 0, 0);
  const int64_t bmp = SortKeyOf(TThumbSortType::stType, "a.bmp", false, 0, 0);
  EXPECT_EQ(
      sortedNames({{"a.bmp", bmp, false}, {"z.gif", gif, false}}, TThumbSortOrder::soAscending)
          .front(),
      gif < bmp ? "z.gif" : "a.bmp");
}

// Names in the locale's order with numbers as numbers (NameCollationTest has the tables), with
// one key per name in the scan's sort; ".." leads whatever collation its dots get.
TEST(ScanSort, NamesByCollationWithNumbersAsNumbers) {
  const std::vector<TScanEntry> entries = {{"img10.jpg", 1, false}, {"2020", -1, true},
                                           {"Img2.jpg", 1, false},  {"..", -1, true},
                                           {"img1.jpg", 1, false},  {"10 years", -1, true}};
  const std::vector<std::string> ascending = {"..",       "10 years", "2020",
                                              "img1.jpg", "Img2.jpg", "img10.jpg"};
  EXPECT_EQ(sortedNames(entries, TThumbSortOrder::soAscending), ascending);
  for (auto order : {TThumbSortOrder::soAscending, TThumbSortOrder::soDescending}) {
    std::vector<TScanEntry> sorted = entries;
    SortEntries(sorted, order);
    std::vector<std::string> names;
    for (const auto& e : sorted) names.push_back(e.name);
    EXPECT_EQ(names, sortedNames(entries, order));
  }
}

TEST(ScanSort, EntryPaths) {
  EXPECT_EQ(EntryPath("/home/u/Photos", "a.jpg"), "/home/u/Photos/a.jpg");
  EXPECT_EQ(EntryPath("/home/u/Photos/", ".."), "/home/u");
  EXPECT_EQ(EntryPath("/home", ".."), "/");
  EXPECT_EQ(EntryPath("/", "etc"), "/etc");
}

// Records the steps; the dispatcher runs each at once on the worker.
struct Recorder {
  std::mutex mutex;
  std::vector<std::string> log;
  std::vector<TScanEntry> listed;
  std::atomic<int> built{0};
  std::atomic<bool> ended{false};
  std::function<void(int)> onBuild;

  TScanSteps steps() {
    return {[this](const std::vector<TScanEntry>& e) {
              std::lock_guard lock(mutex);
              listed = e;
              log.push_back("list");
            },
            [this](int i) {
              if (onBuild) onBuild(i);
              ++built;
              return true;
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
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(milliseconds(10));
  return done();
}

fs::path makeFolder(const std::string& name, const std::vector<std::string>& files) {
  const fs::path dir = paths::ConfigDir() / name;
  fs::create_directories(dir / "sub");
  for (const auto& f : files) std::ofstream(dir / f) << "x";
  return dir;
}

TEST(ScanThread, ListsSortsBuildsEveryEntryAndEnds) {
  const fs::path dir = makeFolder("photos", {"b.jpg", "a.png", "notes.xyz", ".hidden.gif"});
  Recorder r;
  TScanThread scan(r.steps(), [](std::function<void()> f) { f(); });
  TScanRequest request;
  request.folder = dir.string();
  request.showHiddenFiles = false;
  scan.StartScan(request);
  ASSERT_TRUE(waitFor([&] { return r.ended.load(); }));
  std::vector<std::string> names;
  for (const auto& e : r.listed) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"..", "sub", "a.png", "b.jpg"}));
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
    if (i == 1 && !switched.exchange(true)) self->StartScan(next);  // picked inside a step
  };
  TScanThread scan(r.steps(), [](std::function<void()> f) { f(); });
  self = &scan;
  TScanRequest request;
  request.folder = first.string();
  scan.StartScan(request);
  ASSERT_TRUE(waitFor([&] { return r.ended.load(); }));
  EXPECT_EQ(r.log, (std::vector<std::string>{"list", "list", "end"}));
  EXPECT_EQ(r.listed.size(), 3u);  // "..", "sub", "x.jpg"
  EXPECT_EQ(r.built, 2 + 3);       // the old scan stopped after the entry that switched
}

// The view reports the visible entries of its listing: those not yet built go next, then the
// scan goes on in order. A range of another listing changes nothing.
TEST(ScanThread, VisibleEntriesAreBuiltFirst) {
  const fs::path dir = makeFolder("visible", {"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg",
                                              "6.jpg", "7.jpg", "8.jpg", "9.jpg"});
  const std::vector<int> inOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};  // "..", "sub", files
  // The range is reported during the first step (entry 0 is being built then).
  const struct {
    int serialOffset, first, last;
    std::vector<int> order;
  } cases[] = {{0, 6, 8, {0, 6, 7, 8, 1, 2, 3, 4, 5, 9, 10, 11}},
               {0, 0, 1, inOrder},
               {0, 10, 40, {0, 10, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
               {-1, 6, 8, inOrder},
               {1, 6, 8, inOrder}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.serialOffset << " " << c.first << "-" << c.last);
    std::vector<int> order;
    std::atomic<bool> ended{false};
    TScanThread* self = nullptr;
    unsigned serial = 0;
    TScanSteps steps;
    steps.listing = [&](const std::vector<TScanEntry>&) { serial = self->ListingSerial(); };
    steps.buildItem = [&](int i) {
      order.push_back(i);
      if (i == 0) self->Prioritise(serial + c.serialOffset, c.first, c.last);
      return true;
    };
    steps.endOfScan = [&] { ended = true; };
    TScanThread scan(steps, [](std::function<void()> f) { f(); });
    self = &scan;
    TScanRequest request;
    request.folder = dir.string();
    scan.StartScan(request);
    ASSERT_TRUE(waitFor([&] { return ended.load(); }));
    EXPECT_EQ(order, c.order);
  }
}

// A build step that handed its decode to other threads runs again after beforeBuild waited;
// one that never finishes is given up after kMaxBuildTries and the scan goes on to its end.
TEST(ScanThread, AStepThatWaitsForWorkRunsAgain) {
  const fs::path dir = makeFolder("again", {"a.jpg", "b.jpg"});
  std::mutex m;
  std::vector<std::string> log;
  std::atomic<bool> ended{false};
  TScanSteps steps;
  steps.listing = [](const std::vector<TScanEntry>&) {};
  int tries = 0;
  steps.buildItem = [&](int i) {
    std::lock_guard lock(m);
    log.push_back("build " + std::to_string(i));
    if (i == 2) return ++tries == 2;  // ready on the second try
    return i != 3;                    // never ready
  };
  steps.beforeBuild = [&](int i) {
    std::lock_guard lock(m);
    log.push_back("wait " + std::to_string(i));
  };
  steps.endOfScan = [&] { ended = true; };
  TScanThread scan(steps, [](std::function<void()> f) { f(); });
  TScanRequest request;
  request.folder = dir.string();
  scan.StartScan(request);
  ASSERT_TRUE(waitFor([&] { return ended.load(); }));
  std::vector<std::string> expected = {"wait 0", "build 0", "wait 1", "build 1",
                                       "wait 2", "build 2", "wait 2", "build 2"};
  for (int i = 0; i < TScanThread::kMaxBuildTries; ++i) {
    expected.push_back("wait 3");
    expected.push_back("build 3");
  }
  EXPECT_EQ(log, expected);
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
    if (!stopped.exchange(true)) scan->Stop();
  };
  int steps = 0;
  scan = std::make_unique<TScanThread>(r.steps(), [&](std::function<void()> f) {
    if (++steps == 2)
      ui = std::thread(std::move(f));  // the first build step runs on another thread
    else if (steps == 1)
      f();  // the listing
  });
  TScanRequest request;
  request.folder = dir.string();
  scan->StartScan(request);
  ASSERT_TRUE(waitFor([&] { return ui.joinable(); }));
  ui.join();
  EXPECT_TRUE(stopped);
  scan.reset();
}

}  // namespace
}  // namespace pixolet
