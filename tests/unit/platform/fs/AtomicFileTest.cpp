/*
 * Checks the modes of files written by WriteFileAtomically and by TMemoryStream::SaveToFile, and
 * checks that CreationMode derives its mode from the umask. Umask sets the process umask for one
 * scope and restores the old mask when destroyed, so each table row runs under its own mask.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/fs/AtomicFile.h"
#include "platform/graphics/Stream.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_mode & 07777;
}

// Sets the umask for one scope.
class Umask {
 public:
  // umask returns the previous mask, which is kept for the destructor.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

// A file we create gets what any program's new file gets, also through a temporary name.
TEST(AtomicFile, NewFilesGetTheUsersNormalMode) {
  // Each row pairs a umask with the mode a plain file gets, 0666 without the masked bits: 022
  // gives 0644 and 077 gives 0600.
  const struct { mode_t umask, mode; } cases[] = {{022, 0644}, {002, 0664}, {077, 0600}, {0, 0666}};
  for (const auto& c : cases) {
    Umask scope(c.umask);
    EXPECT_EQ(CreationMode(), c.mode);
    // When 0777 is requested, execute bits are added only where the umask allows them. For 022
    // that is 0644 | (0111 & ~022) = 0755; for 077 it is 0600 | 0100 = 0700.
    EXPECT_EQ(CreationMode(0777), c.mode | ((0111 & ~c.umask)));
    const fs::path file = test::home() / ("new-" + std::to_string(c.umask));
    WriteFileAtomically(file, "bytes");
    EXPECT_EQ(ModeOf(file), c.mode) << std::oct << c.umask;
    // Save As goes through a memory stream.
    TMemoryStream stream;
    stream.Write("x", 1);
    stream.SaveToFile(file.string() + ".saved");
    EXPECT_EQ(ModeOf(file.string() + ".saved"), c.mode) << std::oct << c.umask;
  }
}

// A replaced file keeps its 0640, although umask 022 would give a new file 0644. The loop then
// checks that no entry starting with ".kept" remains beside it.
TEST(AtomicFile, ReplacedFileKeepsItsModeAndLeavesNoTemporary) {
  Umask scope(022);
  const fs::path file = test::writeFile("kept", "old");
  fs::permissions(file, fs::perms(0640));
  WriteFileAtomically(file, "new");
  EXPECT_EQ(ModeOf(file), 0640u);
  EXPECT_EQ(test::readFile(file), "new");
  for (const auto& e : fs::directory_iterator(test::home()))
    EXPECT_NE(e.path().filename().string().rfind(".kept", 0), 0u) << e.path();
}

}  // namespace
}  // namespace pixolet
