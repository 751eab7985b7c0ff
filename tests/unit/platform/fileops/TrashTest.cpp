/*
 * Tests the trash code. TrashInfoText builds the text of an info record. TrashItem moves an item
 * into test::home()/data/Trash, returns its new path under files, and writes a matching .trashinfo
 * file under info. The helper RecordedPath reads the Path line back and percent-decodes it, so
 * tests can compare it with the original absolute path.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/fileops/PercentEncoding.h"
#include "platform/fileops/Trash.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

fs::path HomeTrash() {
  return test::home() / "data" / "Trash";
}

// The Path line of an info file, decoded.
std::string RecordedPath(const fs::path& info) {
  const std::string text = test::readFile(info);
  // Adding 6 skips "\nPath=", so the value starts after the equals sign and runs to the next line
  // break.
  const size_t start = text.find("\nPath=") + 6;
  // value_or gives "?" when decoding fails, and that never equals a real absolute path.
  return PercentDecode(text.substr(start, text.find('\n', start) - start)).value_or("?");
}

// TZ is set to UTC so the local-time date in the text is fixed, then unset again for the other
// tests. In the Path line, a space becomes %20 and % becomes %25.
TEST(Trash, InfoFileText) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(TrashInfoText("/home/ann/a b%.jpg", 1093991528),
            "[Trash Info]\nPath=/home/ann/a%20b%25.jpg\nDeletionDate=2004-08-31T22:32:08\n");
  ::unsetenv("TZ");
  ::tzset();
}

// The name "a b%.jpg" contains a space and a percent sign, which the info file must encode and
// RecordedPath must decode back.
TEST(Trash, HomeVolumeGoesToTheDataFolderTrashWithItsInfo) {
  const auto a = test::writeFile("home/Pictures/a b%.jpg", "first");
  const auto album = test::writeFile("home/Pictures/album/x.jpg", "x").parent_path();
  const auto inTrash = TrashItem(a);
  EXPECT_EQ(inTrash, HomeTrash() / "files" / "a b%.jpg");
  EXPECT_EQ(test::readFile(inTrash), "first");
  EXPECT_FALSE(fs::exists(a));
  const auto info = HomeTrash() / "info" / "a b%.jpg.trashinfo";
  EXPECT_EQ(RecordedPath(info), a.string());
  EXPECT_NE(test::readFile(info).find("\nDeletionDate=20"), std::string::npos);

  // The same name again, and a folder.
  test::writeFile("home/Pictures/a b%.jpg", "second");
  // A second item with the same name gets ".2" before its extension, and its info file is named
  // after that new name.
  EXPECT_EQ(TrashItem(a), HomeTrash() / "files" / "a b%.2.jpg");
  EXPECT_EQ(RecordedPath(HomeTrash() / "info" / "a b%.2.jpg.trashinfo"), a.string());
  EXPECT_EQ(TrashItem(album), HomeTrash() / "files" / "album");
  EXPECT_EQ(test::readFile(HomeTrash() / "files" / "album" / "x.jpg"), "x");
}

TEST(Trash, AStrayFileInTheTrashKeepsItsName) {
  test::writeFile("data/Trash/files/c.jpg", "stray");
  const auto c = test::writeFile("home/c.jpg", "mine");
  // A file already in files without an info record still blocks its name. The new item becomes
  // c.2.jpg, the stray file stays, and no info file is made for it.
  EXPECT_EQ(TrashItem(c), HomeTrash() / "files" / "c.2.jpg");
  EXPECT_EQ(test::readFile(HomeTrash() / "files" / "c.jpg"), "stray");
  EXPECT_FALSE(fs::exists(HomeTrash() / "info" / "c.jpg.trashinfo"));
  EXPECT_TRUE(fs::exists(HomeTrash() / "info" / "c.2.jpg.trashinfo"));
}

TEST(Trash, AnItemThatCannotBeTrashedStaysAndLeavesNoInfo) {
  // The failure surfaces as std::system_error. The info folder may not exist at all; if it does,
  // it must hold no record.
  EXPECT_THROW(TrashItem(test::home() / "home" / "missing.jpg"), std::system_error);
  if (fs::exists(HomeTrash() / "info")) {
    EXPECT_TRUE(fs::is_empty(HomeTrash() / "info"));
  }
}

}  // namespace
}  // namespace pixolet
