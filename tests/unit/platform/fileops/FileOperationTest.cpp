/*
 * Exercises RunFileOperation, the one entry point for copy, move, rename and delete, inside a
 * scratch home folder. Each test writes files through Write, runs one operation through RunOp,
 * then checks the disk and the returned TFileOpResult (Succeeded, Cancelled, Errors, Done).
 * Interaction goes only through TFileOpCallbacks: AskCollision, ConfirmNewFolder, ConfirmDelete
 * and Progress are lambdas that count or record their calls, and a callback left unset means
 * nobody can be asked. Flag bits such as kOpNoConfirmation, kOpRenameOnCollision, kOpAllowUndo and
 * kOpSilent pick the behaviour under test. CollisionCandidate is also checked on its own, since it
 * produces the free names.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/fileops/CollisionName.h"
#include "platform/fileops/FileOperation.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

// Absolute path of a test item. Home(x) names the same file that Write(x, ...) creates, because
// both put x under the "home" subfolder of test::home().
fs::path Home(const std::string& relative) {
  return test::home() / "home" / relative;
}

// Callers pass nested paths such as src/sub/b.txt without making the folders first. Returns the
// absolute path of the written file, which tests use as a source or compare against.
fs::path Write(const std::string& relative, const std::string& text) {
  return test::writeFile(fs::path("home") / relative, text);
}

// Builds the request in the field order op, sources, destinations, flags. Callbacks default to
// none, which the tests use for "nobody to ask".
TFileOpResult RunOp(TFileOp op, std::vector<fs::path> sources, std::vector<fs::path> destinations,
                    unsigned flags, const TFileOpCallbacks& callbacks = {}) {
  return RunFileOperation({op, std::move(sources), std::move(destinations), flags}, callbacks);
}

// Sorted because directory_iterator gives no defined order, so a listing can be compared with a
// fixed vector. Only direct children are listed.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The n-th free name for a collision: n of 1 gives the "(copy)" form and larger n gives "(n)". The
// suffix goes before the last extension only, so archive.tar.gz becomes archive.tar (copy).gz. A
// leading-dot name like .bashrc counts as having no extension, and a folder's dot is not treated
// as one, so my.album becomes my.album (copy).
TEST(CollisionName, DesktopStyleNames) {
  const struct {
    const char* name;
    bool folder;
    int n;
    const char* expected;
  } cases[] = {{"photo.jpg", false, 1, "photo (copy).jpg"},
               {"photo.jpg", false, 2, "photo (2).jpg"},
               {"photo.jpg", false, 11, "photo (11).jpg"},
               {"archive.tar.gz", false, 1, "archive.tar (copy).gz"},
               {".bashrc", false, 1, ".bashrc (copy)"},
               {"README", false, 3, "README (3)"},
               {"my.album", true, 1, "my.album (copy)"}};
  for (const auto& c : cases)
    EXPECT_EQ(CollisionCandidate(c.name, c.folder, c.n), c.expected) << c.name << " " << c.n;
}

// The content of a.jpg is 3145728 'x' bytes (3 << 20) followed by "end", so a copy that stops
// short of the tail fails the byte comparison.
TEST(FileOperation, CopyKeepsBytesModeAndTimesAndLeavesNoTemporaryFile) {
  const auto a = Write("src/a.jpg", std::string(3 << 20, 'x') + "end");
  const auto b = Write("src/sub/b.txt", "bee");
  ::chmod(a.c_str(), 0640);
  // In utimensat order the first entry is the access time and the second the modification time.
  // Only the modification time, including its 500 ns, is checked below.
  const struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
  ::utimensat(AT_FDCWD, a.c_str(), times, 0);

  // The sources are a file and the folder src/sub. Both land in dst under their own names, and
  // b.txt inside the folder arrives as well, so the folder copy is recursive.
  const auto r = RunOp(TFileOp::Copy, {a, Home("src/sub")}, {Home("dst")}, kOpAllowUndo);
  // On failure, prints the first error message if there is one.
  EXPECT_TRUE(r.Succeeded()) << (r.Errors.empty() ? "" : r.Errors[0]);
  EXPECT_EQ(test::readFile(Home("dst/a.jpg")), test::readFile(a));
  EXPECT_EQ(test::readFile(Home("dst/sub/b.txt")), "bee");
  struct stat st {};
  ASSERT_EQ(::stat(Home("dst/a.jpg").c_str(), &st), 0);
  // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 500);
  // Exactly these two entries: any leftover temporary name in dst would show up here.
  EXPECT_EQ(Names(Home("dst")), (std::vector<std::string>{"a.jpg", "sub"}));
  // A copy leaves both sources in place.
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
}

// Copying onto a name in use without rename-on-collision: the answer decides, and the file
// in the way is never truncated or touched unless replaced.
TEST(FileOperation, CollisionAsksAndNeverTruncatesTheFileInTheWay) {
  // Each row gives the AskCollision answer (nullopt means no callback), whether the run must
  // report cancellation, and the expected content of the existing target afterwards. With no
  // callback, the run counts as cancelled instead of replacing.
  const struct {
    const char* name;
    std::optional<TCollisionChoice> answer;  // nullopt: no callback
    bool cancelled;
    const char* after;
  } cases[] = {{"skip", TCollisionChoice::Skip, false, "old"},
               {"cancel", TCollisionChoice::Cancel, true, "old"},
               {"replace", TCollisionChoice::Replace, false, "new"},
               {"nobody to ask", std::nullopt, true, "old"}};
  for (const auto& c : cases) {
    // Each row uses its own subfolder named after the row, so rows never see each other's files.
    const auto src = Write(std::string(c.name) + "/src/a.txt", "new");
    const auto old = Write(std::string(c.name) + "/dst/a.txt", "old");
    int asked = 0;
    TFileOpCallbacks callbacks;
    // The callback checks that it is asked about the exact source and existing target. It returns
    // the row's choice with the for-all flag false.
    if (c.answer)
      callbacks.AskCollision = [&](const fs::path& s, const fs::path& t) {
        ++asked;
        EXPECT_EQ(s, src);
        EXPECT_EQ(t, old);
        return TCollisionAnswer{*c.answer, false};
      };
    // The destination is the folder that holds the existing file, so the copy aims at the same
    // name, a.txt.
    const auto r = RunOp(TFileOp::Copy, {src}, {old.parent_path()}, kOpAllowUndo, callbacks);
    EXPECT_EQ(r.Cancelled, c.cancelled) << c.name;
    EXPECT_EQ(test::readFile(old), c.after) << c.name;
    EXPECT_EQ(test::readFile(src), "new") << c.name;
    EXPECT_EQ(asked, c.answer ? 1 : 0) << c.name;
    // Only a.txt remains in the folder, whatever the answer: no partial or temporary file is left
    // beside it.
    EXPECT_EQ(Names(old.parent_path()), std::vector<std::string>{"a.txt"}) << c.name;
  }
}

// Three files collide. An answer whose second field is true applies Skip to all of them, so the
// callback runs once and dst/3 keeps "old". The Move that follows uses kOpNoConfirmation and no
// callbacks, and replaces all three without asking and removes the sources.
TEST(FileOperation, AnswerForAllIsAskedOnceAndNoConfirmationReplaces) {
  for (const char* n : {"1", "2", "3"}) {
    Write(std::string("src/") + n, "new");
    Write(std::string("dst/") + n, "old");
  }
  const std::vector<fs::path> sources = {Home("src/1"), Home("src/2"), Home("src/3")};
  int asked = 0;
  TFileOpCallbacks callbacks;
  callbacks.AskCollision = [&](const fs::path&, const fs::path&) {
    ++asked;
    return TCollisionAnswer{TCollisionChoice::Skip, true};
  };
  EXPECT_TRUE(RunOp(TFileOp::Copy, sources, {Home("dst")}, 0, callbacks).Succeeded());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(test::readFile(Home("dst/3")), "old");

  EXPECT_TRUE(RunOp(TFileOp::Move, sources, {Home("dst")}, kOpNoConfirmation).Succeeded());
  EXPECT_EQ(test::readFile(Home("dst/3")), "new");
  EXPECT_FALSE(fs::exists(Home("src/3")));
}

// The same copy runs twice with kOpRenameOnCollision. The first run takes the "(copy)" names and
// the second the "(2)" names, for the file and the folder alike, and the existing a.jpg and album
// are left alone.
TEST(FileOperation, RenameOnCollisionGivesFreeNames) {
  const auto a = Write("src/a.jpg", "A");
  const auto dir = Write("src/album/x", "X").parent_path();
  Write("dst/a.jpg", "other");
  Write("dst/album/y", "Y");
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(RunOp(TFileOp::Copy, {a, dir}, {Home("dst")}, kOpRenameOnCollision).Succeeded());
  // Byte order puts a space before '.' and '2' before 'c', so "a (2).jpg" sorts before "a
  // (copy).jpg", which sorts before "a.jpg".
  EXPECT_EQ(Names(Home("dst")), (std::vector<std::string>{"a (2).jpg", "a (copy).jpg", "a.jpg",
                                                          "album", "album (2)", "album (copy)"}));
  EXPECT_EQ(test::readFile(Home("dst/a (2).jpg")), "A");
  EXPECT_EQ(test::readFile(Home("dst/album (copy)/x")), "X");
  // A copy onto itself is a copy beside it.
  EXPECT_TRUE(RunOp(TFileOp::Copy, {a}, {Home("src")}, kOpRenameOnCollision).Succeeded());
  EXPECT_EQ(test::readFile(Home("src/a (copy).jpg")), "A");
  // Without rename-on-collision, copying a file onto itself gives exactly one error and leaves its
  // content intact, even with kOpNoConfirmation.
  const auto same = RunOp(TFileOp::Copy, {a}, {Home("src")}, kOpNoConfirmation);
  EXPECT_EQ(same.Errors.size(), 1u);
  EXPECT_EQ(test::readFile(a), "A");
}

// Moving a folder onto a same-named folder with kOpNoConfirmation merges them. The source's files
// are added, a name present in both takes the source's version, files only in the destination
// stay, and the source folder is removed.
TEST(FileOperation, ReplacingAFolderMergesIt) {
  Write("src/album/new.jpg", "n");
  Write("src/album/both.jpg", "from src");
  Write("dst/album/old.jpg", "o");
  Write("dst/album/both.jpg", "from dst");
  const auto r = RunOp(TFileOp::Move, {Home("src/album")}, {Home("dst")}, kOpNoConfirmation);
  EXPECT_TRUE(r.Succeeded());
  EXPECT_EQ(Names(Home("dst/album")), (std::vector<std::string>{"both.jpg", "new.jpg", "old.jpg"}));
  EXPECT_EQ(test::readFile(Home("dst/album/both.jpg")), "from src");
  EXPECT_FALSE(fs::exists(Home("src/album")));
}

// The inode number stays the same only if the file was renamed rather than copied and deleted.
// dst/new does not exist yet, and kOpNoConfirmMkDir lets the operation create it without asking.
TEST(FileOperation, MoveWithinAFileSystemIsARename) {
  const auto a = Write("src/a.jpg", "A");
  struct stat before {
  }, after{};
  ::stat(a.c_str(), &before);
  EXPECT_TRUE(RunOp(TFileOp::Move, {a}, {Home("dst/new")}, kOpNoConfirmMkDir).Succeeded());
  ASSERT_EQ(::stat(Home("dst/new/a.jpg").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(fs::exists(a));
}

// The destination folder does not exist. A ConfirmNewFolder that refuses cancels the run, and no
// folder is created.
TEST(FileOperation, AMissingDestinationFolderIsConfirmed) {
  const auto a = Write("src/a.jpg", "A");
  TFileOpCallbacks callbacks;
  callbacks.ConfirmNewFolder = [](const fs::path&) { return false; };
  const auto r = RunOp(TFileOp::Copy, {a}, {Home("nowhere")}, 0, callbacks);
  EXPECT_TRUE(r.Cancelled);
  EXPECT_FALSE(fs::exists(Home("nowhere")));
}

// Each destination is the moved folder itself or a place inside it. The third goes through ".."
// and a child that does not exist yet, so the check must hold after the path is normalised. Every
// attempt yields exactly one error that contains "into itself".
TEST(FileOperation, AFolderIsNeverMovedOrCopiedIntoItself) {
  Write("album/a.jpg", "A");
  Write("album/sub/b.jpg", "B");
  for (TFileOp op : {TFileOp::Move, TFileOp::Copy}) {
    for (const char* into : {"album/sub", "album", "album/sub/../sub/new"}) {
      const auto r = RunOp(op, {Home("album")}, {Home(into)}, kOpNoConfirmation);
      ASSERT_EQ(r.Errors.size(), 1u) << into;
      EXPECT_NE(r.Errors[0].find("into itself"), std::string::npos) << r.Errors[0];
    }
  }
  // Renaming a folder to a path inside its own subfolder also fails, and the listings below show
  // the tree unchanged.
  const auto r = RunOp(TFileOp::Rename, {Home("album")}, {Home("album/sub/renamed")}, 0);
  EXPECT_EQ(r.Errors.size(), 1u);
  EXPECT_EQ(Names(Home("album")), (std::vector<std::string>{"a.jpg", "sub"}));
  EXPECT_EQ(Names(Home("album/sub")), std::vector<std::string>{"b.jpg"});
}

// For Rename the destination is the full new path, not a folder. When the target exists and the
// answer is Skip, both files stay and the run still succeeds. Renaming to a free name needs no
// callback.
TEST(FileOperation, RenameAsksBeforeReplacing) {
  const auto a = Write("a.jpg", "A");
  const auto b = Write("b.jpg", "B");
  TFileOpCallbacks callbacks;
  callbacks.AskCollision = [](const fs::path&, const fs::path&) {
    return TCollisionAnswer{TCollisionChoice::Skip, false};
  };
  EXPECT_TRUE(RunOp(TFileOp::Rename, {a}, {b}, 0, callbacks).Succeeded());
  EXPECT_EQ(test::readFile(a), "A");
  EXPECT_EQ(test::readFile(b), "B");
  EXPECT_TRUE(RunOp(TFileOp::Rename, {a}, {Home("c.jpg")}, 0).Succeeded());
  EXPECT_EQ(test::readFile(Home("c.jpg")), "A");
  EXPECT_FALSE(fs::exists(a));
}

// Each row gives the flags, the ConfirmDelete answer (nullopt means no callback), whether the item
// is gone, and whether it reached test::home()/data/Trash/files. kOpAllowUndo sends the item to
// the trash and its absence deletes it permanently. Without kOpNoConfirmation, a missing callback
// cancels the delete.
TEST(FileOperation, DeleteConfirmsUnlessNoConfirmationAndTrashesUnlessPermanent) {
  const struct {
    const char* name;
    unsigned flags;
    std::optional<bool> confirm;  // nullopt: no callback
    bool gone, inTrash;
  } cases[] = {
      {"refused", kOpAllowUndo, false, false, false},
      {"nobody to ask", kOpAllowUndo, std::nullopt, false, false},
      {"confirmed, to the trash", kOpAllowUndo, true, true, true},
      {"no warning, to the trash", kOpAllowUndo | kOpNoConfirmation, std::nullopt, true, true},
      {"permanent", kOpNoConfirmation, std::nullopt, true, false}};
  for (const auto& c : cases) {
    // The item is a folder named after the row, holding x.jpg.
    const auto item = Write(std::string(c.name) + "/x.jpg", "X").parent_path();
    bool askedTrash = false;
    TFileOpCallbacks callbacks;
    // The callback records the toTrash argument, so the test can check that a delete to the trash
    // is announced as one.
    if (c.confirm)
      callbacks.ConfirmDelete = [&](const std::vector<fs::path>& items, bool toTrash) {
        EXPECT_EQ(items, std::vector<fs::path>{item});
        askedTrash = toTrash;
        return *c.confirm;
      };
    const auto r = RunOp(TFileOp::Delete, {item}, {}, c.flags, callbacks);
    EXPECT_EQ(fs::exists(item), !c.gone) << c.name;
    // Cancelled is set exactly in the rows where the item stays.
    EXPECT_EQ(r.Cancelled, !c.gone) << c.name;
    if (c.confirm) {
      EXPECT_TRUE(askedTrash) << c.name;
    }
    // The trashed folder keeps its row name inside the trash, because each row's name is distinct.
    const auto trashed = test::home() / "data" / "Trash" / "files" / c.name / "x.jpg";
    EXPECT_EQ(fs::exists(trashed), c.inTrash) << c.name;
    if (c.gone) {
      ASSERT_EQ(r.Done.size(), 1u);
      // The second member of Done is where the item went: the trash path, or an empty path for a
      // permanent delete.
      EXPECT_EQ(r.Done[0].second, c.inTrash ? trashed.parent_path() : fs::path()) << c.name;
    }
  }
}

// The three files are 2500000, 10 and 20 bytes, so the totals are 3 files and 2500030 bytes, and
// the last Progress report must show all of them done. With kOpSimpleProgress, Progress is still
// called but Current is empty. With kOpSilent, Progress is not called at all.
TEST(FileOperation, ProgressCountsAndCancels) {
  Write("src/a", std::string(2500000, 'a'));
  Write("src/b", std::string(10, 'b'));
  Write("src/c", std::string(20, 'c'));
  const std::vector<fs::path> sources = {Home("src/a"), Home("src/b"), Home("src/c")};
  TFileOpProgress last;
  std::vector<std::string> names;
  TFileOpCallbacks callbacks;
  callbacks.Progress = [&](const TFileOpProgress& p) {
    last = p;
    names.push_back(p.Current);
    return true;
  };
  EXPECT_TRUE(RunOp(TFileOp::Copy, sources, {Home("one")}, 0, callbacks).Succeeded());
  EXPECT_EQ(last.FilesTotal, 3u);
  EXPECT_EQ(last.FilesDone, 3u);
  EXPECT_EQ(last.BytesTotal, 2500030u);
  EXPECT_EQ(last.BytesDone, 2500030u);
  // Current holds the source path as a string, and b's path must be among the reported names.
  EXPECT_NE(std::find(names.begin(), names.end(), Home("src/b").string()), names.end());

  names.clear();
  EXPECT_TRUE(
      RunOp(TFileOp::Copy, sources, {Home("two")}, kOpSimpleProgress, callbacks).Succeeded());
  // Every reported name is empty: the count of "" equals the number of reports.
  EXPECT_EQ(std::count(names.begin(), names.end(), ""), static_cast<long>(names.size()));
  names.clear();
  EXPECT_TRUE(RunOp(TFileOp::Copy, sources, {Home("three")}, kOpSilent, callbacks).Succeeded());
  EXPECT_TRUE(names.empty());

  // Cancelled in the middle of the first file: nothing of it under its name.
  int calls = 0;
  // Returns true on the first two calls and false on the third, which cancels the copy.
  callbacks.Progress = [&](const TFileOpProgress&) { return ++calls < 3; };
  const auto r = RunOp(TFileOp::Copy, sources, {Home("four")}, 0, callbacks);
  EXPECT_TRUE(r.Cancelled);
  // The folder four exists but is empty: the partly copied first file is not left under its name,
  // and b and c are absent too.
  EXPECT_TRUE(Names(Home("four")).empty());
}

// A missing source yields one error that names it. The run is not cancelled, and the next source,
// b, is still copied.
TEST(FileOperation, ErrorsAreReportedPerItemAndTheRunGoesOn) {
  const auto b = Write("src/b", "B");
  const auto r = RunOp(TFileOp::Copy, {Home("src/missing"), b}, {Home("dst")}, 0);
  EXPECT_FALSE(r.Succeeded());
  EXPECT_FALSE(r.Cancelled);
  ASSERT_EQ(r.Errors.size(), 1u);
  EXPECT_NE(r.Errors[0].find("missing"), std::string::npos);
  EXPECT_EQ(test::readFile(Home("dst/b")), "B");
}

}  // namespace
}  // namespace pixolet
