/*
 * Tests the shell change events. EventWordToTypes turns a SHCNE_ word into a set of event types,
 * and IsMergeable decides whether a set may be folded. TShellFileNotifier delivers events to
 * OnShellChange. Notify queues events, and with MergeEvents on, mergeable events in one folder
 * fold into a single seUpdateDir for that folder, while the others keep their order. Delivery
 * happens when the Qt event loop runs, so tests call run(), except that seUpdateImage is reported
 * during Notify. Watched folders turn real file system changes into events through Source(), which
 * the tests drive with ReadNow and CheckMounts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/ChangeSource.h"
#include "platform/shell/PidlManager.h"
#include "platform/shell/ShellEvents.h"
#include "platform/shell/ShellFileNotifier.h"
#include "platform/shell/ShellFolder.h"
#include "support/TestHome.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Turns a path into an owned item; callers pass .get() to Notify.
Pidl item(const std::string& path) {
  return PidlFromPath(path);
}

// One delivered report, with both items turned back into paths. An absent item gives an empty
// path.
struct Report {
  TShellEventTypes events;
  std::string path1, path2;
};

class NotifierTest : public ::testing::Test {
 protected:
  // Queued delivery needs a QCoreApplication. One is made once for all tests, with static argc and
  // argv because the application refers to them for its whole life.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "shell_events_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  void SetUp() override {
    notifier_ = std::make_unique<TShellFileNotifier>();
    // Merging is on by default here; tests that need every single event turn it off.
    notifier_->MergeEvents = true;
    notifier_->OnShellChange = [this](TShellFileNotifier*, TShellEventTypes e,
                                      const TShellPidlPair& pair) {
      reports_.push_back({e, SHGetPathFromIDList(pair.Pidl1), SHGetPathFromIDList(pair.Pidl2)});
    };
  }
  // Events are processed after the notifier is destroyed, so anything it posted runs before the
  // next test.
  void TearDown() override {
    notifier_.reset();
    QCoreApplication::processEvents();
  }
  void run() { QCoreApplication::processEvents(); }
  // Creates the folder, so the paths refer to a real place.
  std::string dir(const char* name) {
    const fs::path d = test::home() / name;
    fs::create_directories(d);
    return d.string();
  }

  std::unique_ptr<TShellFileNotifier> notifier_;
  std::vector<Report> reports_;
};

}  // namespace

// Every table row maps to its own type. A composite row such as SHCNE_DISKEVENTS is set only when
// all of its bits are present, and it also sets its member types. An all-ones word sets every
// type, while SHCNE_ALLEVENTS leaves out seInterrupt, and 0 gives the empty set.
TEST(ShellEventWords, EachRowAndTheCompositeRows) {
  for (int i = 0; i < kShellEventTypeCount; ++i) {
    const TShellEventTypes set = EventWordToTypes(kShellEventTable[i].value);
    EXPECT_TRUE(set.Has(TShellEventType(i))) << kShellEventTable[i].name;
  }
  EXPECT_EQ(EventWordToTypes(SHCNE_CREATE).Bits(), 1u << seCreate);
  EXPECT_EQ(EventWordToTypes(SHCNE_RENAMEITEM | SHCNE_RMDIR).Bits(),
            (1u << seRenameItem) | (1u << seRmDir));
  // A composite row needs all its bits.
  EXPECT_FALSE(EventWordToTypes(SHCNE_DISKEVENTS & ~SHCNE_CREATE).Has(seDiskEvents));
  EXPECT_TRUE(EventWordToTypes(SHCNE_DISKEVENTS).Has(seDiskEvents));
  EXPECT_TRUE(EventWordToTypes(SHCNE_DISKEVENTS).Has(seMkDir));
  const TShellEventTypes all = EventWordToTypes(0xFFFFFFFF);
  // kShellEventTypeCount low bits set means every type.
  EXPECT_EQ(all.Bits(), (1u << kShellEventTypeCount) - 1);
  EXPECT_FALSE(EventWordToTypes(SHCNE_ALLEVENTS).Has(seInterrupt));
  EXPECT_TRUE(EventWordToTypes(0).Empty());
}

// Creates, folder renames and updates may merge. A set containing a drive event, free space, an
// image update, or nothing at all may not.
TEST(ShellEventWords, Mergeable) {
  const struct {
    uint32_t word;
    bool mergeable;
  } cases[] = {
      {SHCNE_CREATE, true},
      {SHCNE_RENAMEFOLDER, true},
      {SHCNE_UPDATEDIR | SHCNE_UPDATEITEM, true},
      {SHCNE_MKDIR | SHCNE_DRIVEADD, false},
      {SHCNE_FREESPACE, false},
      {SHCNE_UPDATEIMAGE, false},
      {0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsMergeable(EventWordToTypes(c.word)), c.mergeable) << std::hex << c.word;
}

// The ten creations and the delete in a fold into one seUpdateDir on a, with no second path, and
// that report comes first. The mkdir in b is alone in its folder and is reported as is, and free
// space is kept after it: three reports in all.
TEST_F(NotifierTest, TenCreationsInOneFolderGiveOneFolderUpdate) {
  const std::string a = dir("a"), b = dir("b");
  for (int i = 0; i < 10; ++i)
    notifier_->Notify(SHCNE_CREATE, item(a + "/f" + std::to_string(i)).get(), nullptr);
  notifier_->Notify(SHCNE_MKDIR, item(b + "/sub").get(), nullptr);
  notifier_->Notify(SHCNE_FREESPACE, item(a).get(), nullptr);  // not mergeable: kept
  notifier_->Notify(SHCNE_DELETE, item(a + "/old").get(), nullptr);
  run();
  ASSERT_EQ(reports_.size(), 3u);
  EXPECT_EQ(reports_[0].events, TShellEventTypes::Of(seUpdateDir));
  EXPECT_EQ(reports_[0].path1, a);
  EXPECT_EQ(reports_[0].path2, "");
  EXPECT_EQ(reports_[1].events, TShellEventTypes::Of(seMkDir));
  EXPECT_EQ(reports_[1].path1, b + "/sub");
  EXPECT_EQ(reports_[2].events, TShellEventTypes::Of(seFreeSpace));
  // Nothing is left waiting once delivery is done.
  EXPECT_TRUE(notifier_->Waiting().empty());
}

TEST_F(NotifierTest, WithoutMergingEveryEventIsReportedInOrder) {
  notifier_->MergeEvents = false;
  const std::string a = dir("a");
  notifier_->Notify(SHCNE_CREATE, item(a + "/1").get(), nullptr);
  notifier_->Notify(SHCNE_CREATE, item(a + "/2").get(), nullptr);
  run();
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1].path1, a + "/2");
}

// UPDATEIMAGE with no items is reported during Notify, before run(), while the other two events
// still wait as separate entries. When the loop runs, the UPDATEDIR on a and the RMDIR inside a
// come out as one seUpdateDir on a.
TEST_F(NotifierTest, UpdateDirMergesIntoItselfAndImageUpdatesAreNeverBuffered) {
  const std::string a = dir("a");
  notifier_->Notify(SHCNE_UPDATEDIR, item(a).get(), nullptr);
  notifier_->Notify(SHCNE_RMDIR, item(a + "/x").get(), nullptr);
  notifier_->Notify(SHCNE_UPDATEIMAGE, nullptr, nullptr);
  ASSERT_EQ(reports_.size(), 1u);  // at once
  EXPECT_TRUE(reports_[0].events.Has(seUpdateImage));
  EXPECT_EQ(notifier_->Waiting().size(), 2u);
  run();
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[1].events, TShellEventTypes::Of(seUpdateDir));
  EXPECT_EQ(reports_[1].path1, a);
}

// A rename whose two items lie in different folders stays its own report and keeps both paths. The
// create that follows makes a second report.
TEST_F(NotifierTest, ARenameIntoAnotherFolderIsNotMergedAway) {
  const std::string a = dir("a"), b = dir("b");
  notifier_->Notify(SHCNE_RENAMEFOLDER, item(a + "/x").get(), item(b + "/x").get());
  notifier_->Notify(SHCNE_CREATE, item(a + "/y").get(), nullptr);
  run();
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].events, TShellEventTypes::Of(seRenameFolder));
  EXPECT_EQ(reports_[0].path2, b + "/x");
}

// The first report calls Notify and runs a nested event loop, as a message box would. The late
// event is delivered inside that loop, and the first event is neither delivered twice nor folded
// with the late one, so there are exactly two reports and nothing left waiting.
TEST_F(NotifierTest, AnEventBeingReportedIsNeitherReportedAgainNorMergedAway) {
  const std::string a = dir("a");
  int nested = 0;
  notifier_->OnShellChange = [&](TShellFileNotifier*, TShellEventTypes e, const TShellPidlPair& p) {
    reports_.push_back({e, SHGetPathFromIDList(p.Pidl1), ""});
    if (nested++ == 0) {
      // A message box inside a report runs a nested loop.
      notifier_->Notify(SHCNE_CREATE, item(a + "/late").get(), nullptr);
      QCoreApplication::processEvents();
      // The late report arrived during the nested loop.
      EXPECT_EQ(reports_.back().path1, a + "/late");
    }
  };
  notifier_->Notify(SHCNE_CREATE, item(a + "/first").get(), nullptr);
  run();
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].path1, a + "/first");
  EXPECT_TRUE(notifier_->Waiting().empty());
}

// With merging off, each file system step becomes its own event, in order. Writing the file adds
// seUpdateItem after seCreate, and a folder rename within one parent gives seRenameFolder with the
// old and new paths.
TEST_F(NotifierTest, FileSystemChangesBecomeEventWords) {
  const std::string a = dir("watched");
  Pidl folder = item(a);
  notifier_->WatchFolder(folder.get());
  ASSERT_TRUE(notifier_->Watching(folder.get()));
  notifier_->MergeEvents = false;

  fs::create_directory(a + "/sub");
  std::ofstream(a + "/file.txt") << "x";
  fs::rename(a + "/sub", a + "/renamed");
  fs::remove(a + "/file.txt");
  fs::remove(a + "/renamed");
  // ReadNow is called so that the changes are collected before run() delivers them.
  notifier_->Source().ReadNow();
  run();

  std::vector<std::pair<uint32_t, std::string>> got;
  for (const Report& r : reports_) got.push_back({r.events.Bits(), r.path1 + "|" + r.path2});
  const std::vector<std::pair<uint32_t, std::string>> want = {
      {1u << seMkDir, a + "/sub|"},           {1u << seCreate, a + "/file.txt|"},
      {1u << seUpdateItem, a + "/file.txt|"}, {1u << seRenameFolder, a + "/sub|" + a + "/renamed"},
      {1u << seDelete, a + "/file.txt|"},     {1u << seRmDir, a + "/renamed|"},
  };
  EXPECT_EQ(got, want);

  // Released watches report nothing more.
  notifier_->UnwatchFolder(folder.get());
  EXPECT_FALSE(notifier_->Watching(folder.get()));
  reports_.clear();
  fs::create_directory(a + "/after");
  notifier_->Source().ReadNow();
  run();
  EXPECT_TRUE(reports_.empty());
}

// With merging on, 1000 creations in one folder collapse into a single seUpdateDir on that folder.
TEST_F(NotifierTest, ABurstOfAThousandCreationsIsOneReport) {
  const std::string a = dir("burst");
  Pidl folder = item(a);
  notifier_->WatchFolder(folder.get());
  for (int i = 0; i < 1000; ++i) std::ofstream(a + "/f" + std::to_string(i));
  notifier_->Source().ReadNow();
  run();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].events, TShellEventTypes::Of(seUpdateDir));
  EXPECT_EQ(reports_[0].path1, a);
}

// While the notifier is inactive, changes are not reported, not even later. Reactivating resumes
// the same watch without another WatchFolder call, and only the change made after that is
// reported.
TEST_F(NotifierTest, InactiveNotifierReportsNothingAndResumesItsWatches) {
  const std::string a = dir("w");
  Pidl folder = item(a);
  notifier_->WatchFolder(folder.get());
  notifier_->SetActive(false);
  fs::create_directory(a + "/while-off");
  notifier_->Source().ReadNow();
  run();
  EXPECT_TRUE(reports_.empty());
  notifier_->SetActive(true);
  EXPECT_TRUE(notifier_->Watching(folder.get()));
  fs::create_directory(a + "/on-again");
  notifier_->Source().ReadNow();
  run();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].path1, a + "/on-again");
}

// PIXOLET_MOUNTS points the notifier at a mount table file. The notifier is recreated after the
// variable is set, starting from the one-line table. After each rewrite, CheckMounts reports the
// difference: the added line gives seDriveAddGui with the mount point, and its removal gives
// seDriveRemoved.
TEST_F(NotifierTest, MountedAndUnmountedVolumesAreReported) {
  const fs::path table = test::home() / "mounts";
  std::ofstream(table) << "/dev/sda1 / ext4 rw 0 0\n";
  setenv("PIXOLET_MOUNTS", table.c_str(), 1);
  notifier_ = std::make_unique<TShellFileNotifier>();
  notifier_->OnShellChange = [this](TShellFileNotifier*, TShellEventTypes e,
                                    const TShellPidlPair& p) {
    reports_.push_back({e, SHGetPathFromIDList(p.Pidl1), ""});
  };
  const std::string card = "/media/u/CARD";
  std::ofstream(table) << "/dev/sda1 / ext4 rw 0 0\n/dev/sdz1 " << card << " vfat rw 0 0\n";
  notifier_->Source().CheckMounts();
  std::ofstream(table) << "/dev/sda1 / ext4 rw 0 0\n";
  notifier_->Source().CheckMounts();
  notifier_->Source().ReadNow();
  run();
  // Unset before the assertions, so a failing ASSERT does not leave the variable set for later
  // tests.
  unsetenv("PIXOLET_MOUNTS");
  ASSERT_EQ(reports_.size(), 2u);
  EXPECT_EQ(reports_[0].events, TShellEventTypes::Of(seDriveAddGui));
  EXPECT_EQ(reports_[0].path1, card);
  EXPECT_EQ(reports_[1].events, TShellEventTypes::Of(seDriveRemoved));
}
