// Moves onto a second file system. As root the test mounts a tmpfs of its own; otherwise it uses
// /dev/shm when that is another file system, and skips when there is none.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/fileops/FileOperation.h"
#include "platform/fileops/PercentEncoding.h"
#include "platform/fileops/Trash.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

dev_t DeviceOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_dev : 0;
}

// Distinct bytes per file, so that a file mixed up with another or cut short is noticed.
std::string Content(int i) {
  std::string s(static_cast<size_t>(20000 + (i * 7919) % 80000), '\0');
  uint32_t x = 2654435761u * static_cast<uint32_t>(i + 1);
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%03d.jpg", i);
  return name;
}

class CrossDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    other_ = test::home() / "other";
    fs::create_directories(other_);
    if (::geteuid() == 0 &&
        ::mount("pixolet-test", other_.c_str(), "tmpfs", 0, "size=256m,mode=0755") == 0) {
      mounted_ = true;
    } else {
      std::string shm = "/dev/shm/pixolet-test-XXXXXX";
      if (DeviceOf("/dev/shm") == 0 || DeviceOf("/dev/shm") == DeviceOf(test::home()) ||
          ::mkdtemp(shm.data()) == nullptr)
        GTEST_SKIP() << "no second file system: not root (no tmpfs mount) and no /dev/shm";
      other_ = shm;
      shm_ = true;
    }
    ASSERT_NE(DeviceOf(other_), DeviceOf(test::home()));
  }
  void TearDown() override {
    if (mounted_) ::umount2(other_.c_str(), MNT_DETACH);
    std::error_code ec;
    if (shm_) fs::remove_all(other_, ec);
  }

  // n files in home/src/<round>.
  fs::path MakeSources(const std::string& round, int n) {
    for (int i = 0; i < n; ++i) test::writeFile(fs::path("home/src") / round / Name(i), Content(i));
    return test::home() / "home" / "src" / round;
  }

  fs::path other_;
  bool mounted_ = false, shm_ = false;
};

TEST_F(CrossDevice, MoveCopiesChecksThenRemovesTheSource) {
  const auto src = MakeSources("album", 3);
  test::writeFile("home/src/album/sub/deep.txt", "deep");
  ::chmod((src / Name(1)).c_str(), 0604);
  const struct timespec times[2] = {{1000000000, 0}, {1100000000, 7}};
  ::utimensat(AT_FDCWD, (src / Name(1)).c_str(), times, 0);
  ::symlink(Name(0).c_str(), (src / "link").c_str());

  const auto r = RunFileOperation({TFileOp::Move, {src}, {other_}, kOpAllowUndo}, {});
  EXPECT_TRUE(r.Succeeded()) << (r.Errors.empty() ? "" : r.Errors[0]);
  EXPECT_FALSE(fs::exists(src));
  const auto dst = other_ / "album";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(test::readFile(dst / Name(i)), Content(i)) << i;
  EXPECT_EQ(test::readFile(dst / "sub" / "deep.txt"), "deep");
  EXPECT_EQ(fs::read_symlink(dst / "link"), Name(0));
  struct stat st {};
  ASSERT_EQ(::stat((dst / Name(1)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 7);
  // Nothing but the moved entries.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dst)) names.push_back(e.path().filename());
  EXPECT_EQ(names.size(), 5u);
}

TEST_F(CrossDevice, CancelledMoveLeavesEverySourceAndNoPartialItem) {
  const auto src = MakeSources("album", 30);
  for (int stopAt : {2, 20, 60}) {
    int calls = 0;
    TFileOpCallbacks callbacks;
    callbacks.Progress = [&](const TFileOpProgress&) { return ++calls < stopAt; };
    const auto r = RunFileOperation({TFileOp::Move, {src}, {other_}, 0}, callbacks);
    EXPECT_TRUE(r.Cancelled) << stopAt;
    for (int i = 0; i < 30; ++i) EXPECT_EQ(test::readFile(src / Name(i)), Content(i)) << i;
    EXPECT_FALSE(fs::exists(other_ / "album")) << stopAt;
  }
}

TEST_F(CrossDevice, AFullDestinationLeavesEverySource) {
  if (!mounted_) GTEST_SKIP() << "needs a small tmpfs of its own (root)";
  const auto small = other_ / "small";
  fs::create_directories(small);
  ASSERT_EQ(::mount("pixolet-small", small.c_str(), "tmpfs", 0, "size=1m"), 0) << strerror(errno);
  const auto src = MakeSources("album", 40);  // about 4 MB
  const auto r = RunFileOperation({TFileOp::Move, {src}, {small}, 0}, {});
  ::umount2(small.c_str(), MNT_DETACH);
  ASSERT_EQ(r.Errors.size(), 1u);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(test::readFile(src / Name(i)), Content(i)) << i;
}

// SIGKILL at many points of a move of many files (a folder, and a list of files): every file is
// whole at its source or whole at its destination, and nothing partial carries a final name.
TEST_F(CrossDevice, KilledMidMoveLosesNoFile) {
  constexpr int kFiles = 60;
  // A folder: one report to start, three per file copied, then one per source removed; a list:
  // the same per file, each file removed right after its copy.
  const struct {
    bool folder;
    int reports;  // progress reports the child makes before it is killed
  } rounds[] = {{true, 1},   {true, 30}, {true, 120}, {true, 181},
                {true, 200}, {false, 1}, {false, 90}, {false, 200}};
  int round = 0, midway = 0;
  for (const auto& r : rounds) {
    const std::string name = "round" + std::to_string(round++);
    const fs::path src = MakeSources(name, kFiles);
    const fs::path dst = other_ / name;
    TFileOpRequest request{TFileOp::Move, {src}, {other_}, kOpNoConfirmMkDir};
    if (!r.folder) {
      request.Sources.clear();
      for (int i = 0; i < kFiles; ++i) request.Sources.push_back(src / Name(i));
      request.Destinations = {dst};
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      TFileOpCallbacks callbacks;
      callbacks.Progress = [&](const TFileOpProgress&) { return ::write(pipeFds[1], "x", 1) == 1; };
      RunFileOperation(request, callbacks);
      ::_exit(0);
    }
    ::close(pipeFds[1]);
    char byte;
    for (int seen = 0; seen < r.reports && ::read(pipeFds[0], &byte, 1) == 1; ++seen) {
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipeFds[0]);

    int moved = 0;
    for (int i = 0; i < kFiles; ++i) {
      const bool atSource = fs::exists(src / Name(i)), atTarget = fs::exists(dst / Name(i));
      EXPECT_TRUE(atSource || atTarget) << name << " lost " << Name(i);
      // Whatever is under a final name is whole.
      const auto expected = Content(i);
      EXPECT_TRUE(!atSource || test::readFile(src / Name(i)) == expected) << name << " " << i;
      EXPECT_TRUE(!atTarget || test::readFile(dst / Name(i)) == expected) << name << " " << i;
      moved += atTarget && !atSource;
    }
    RecordProperty(name, moved);
    midway += moved > 0 && moved < kFiles;
  }
  EXPECT_GT(midway, 0) << "no kill landed in the middle of a move";
}

TEST_F(CrossDevice, TrashOfAnotherVolumeIsAtItsTop) {
  if (!mounted_) GTEST_SKIP() << "needs a tmpfs of its own (root) to create a volume's trash";
  const std::string uid = std::to_string(::getuid());
  const auto item = other_ / "photos" / "a b.jpg";
  fs::create_directories(item.parent_path());
  test::writeFile(fs::relative(item, test::home()), "A");

  // Without a shared ".Trash": the user's own ".Trash-$uid".
  const auto own = TrashItem(item);
  EXPECT_EQ(own, other_ / (".Trash-" + uid) / "files" / "a b.jpg");
  EXPECT_EQ(test::readFile(own), "A");
  const auto info = test::readFile(other_ / (".Trash-" + uid) / "info" / "a b.jpg.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=photos/a%20b.jpg\nDeletionDate=", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat((other_ / (".Trash-" + uid)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A shared ".Trash" with the sticky bit takes precedence.
  fs::create_directories(other_ / ".Trash");
  ::chmod((other_ / ".Trash").c_str(), 01777);
  test::writeFile(fs::relative(item, test::home()), "B");
  EXPECT_EQ(TrashItem(item), other_ / ".Trash" / uid / "files" / "a b.jpg");
  EXPECT_NE(test::readFile(other_ / ".Trash" / uid / "info" / "a b.jpg.trashinfo")
                .find("\nPath=photos/a%20b.jpg\n"),
            std::string::npos);
}

}  // namespace
}  // namespace pixolet
