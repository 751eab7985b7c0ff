// The converter's target names and how a finished file is put in place by each collision
// policy, without ever losing an existing file.

#include "tools/convert/ConvertNaming.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/TestHome.h"
#include "tools/convert/TargetFile.h"

using namespace pixolet;
namespace fs = std::filesystem;

TEST(ConvertNaming, TheThreeRules) {
  // Replacing drops only the last extension, so photo.tar.png becomes photo.tar.tif, and a name
  // without one just gains it. Appending keeps even a matching extension, giving a.jpg.jpg.
  // Numbers are index+1 padded to the digit count and grow past it when needed (999 gives 1000).
  // The index matters only for numbering.
  struct {
    const char* source;
    int index;
    TNamingRule rule;
    const char* expected;
  } cases[] = {
      {"/p/photo.png", 0, {cnReplaceExtension, "", "", 3, cfJpeg}, "photo.jpg"},
      {"/p/photo.tar.png", 0, {cnReplaceExtension, "", "", 3, cfTiff}, "photo.tar.tif"},
      {"/p/noext", 4, {cnReplaceExtension, "", "", 3, cfBitmap}, "noext.bmp"},
      {"/p/a.png", 0, {cnAppendExtension, "", "", 3, cfJpeg}, "a.png.jpg"},
      {"/p/a.jpg", 0, {cnAppendExtension, "", "", 3, cfJpeg}, "a.jpg.jpg"},
      {"/p/a.png", 0, {cnAutoNumbered, "img", "", 3, cfJpeg}, "img001.jpg"},
      {"/p/b.png", 1, {cnAutoNumbered, "img", "", 3, cfJpeg}, "img002.jpg"},
      {"/p/j.png", 9, {cnAutoNumbered, "img", "", 1, cfJpeg}, "img10.jpg"},
      {"/p/j.png", 999, {cnAutoNumbered, "img", "", 3, cfJpeg}, "img1000.jpg"},
      {"/p/a.png", 6, {cnAutoNumbered, "", "_s", 5, cfBitmap}, "00007_s.bmp"},
      {"/p/a.png", 0, {cnAutoNumbered, "x", "y", 20, cfTiff}, "x00000000000000000001y.tif"},
      // Out-of-range digits are clamped to 1..20.
      {"/p/a.png", 11, {cnAutoNumbered, "", "", 0, cfBitmap}, "12.bmp"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConvertTargetName(c.source, c.index, c.rule), c.expected) << c.source;
  EXPECT_EQ(ConvertExtension(cfBitmap), ".bmp");
  EXPECT_EQ(ConvertExtension(cfJpeg), ".jpg");
  EXPECT_EQ(ConvertExtension(cfTiff), ".tif");
}

TEST(ConvertNaming, AutoRenameCandidates) {
  // " (n)" goes before the extension that is passed in. With a.png.jpg only ".jpg" is split off.
  EXPECT_EQ(AutoRenameCandidate("photo.jpg", ".jpg", 2), "photo (2).jpg");
  EXPECT_EQ(AutoRenameCandidate("photo.jpg", ".jpg", 13), "photo (13).jpg");
  EXPECT_EQ(AutoRenameCandidate("a.png.jpg", ".jpg", 2), "a.png (2).jpg");
}

namespace {

void Put(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

std::string Get(const fs::path& p) {
  return test::readFile(p);
}

// The files of a folder with their contents, temporary files included.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) out[e.path().filename().string()] = Get(e.path());
  return out;
}

// Creates a hidden temporary beside the final name and fills it, as the converter does before
// committing a target.
fs::path Temporary(const fs::path& folder, const std::string& name, const std::string& text) {
  const fs::path tmp = CreateTemporaryBeside(folder / name);
  WriteWholeFile(tmp, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return tmp;
}

}  // namespace

TEST(ConvertCollision, EachPolicyPutsTheNewFileWhereItSays) {
  using M = std::map<std::string, std::string>;
  struct {
    const char* what;
    int policy;
    M before;
    const char* written;  // "" when skipped
    M after;
  } cases[] = {
      {"free name, overwrite", ccOverwrite, {}, "photo.jpg", {{"photo.jpg", "new"}}},
      {"free name, auto rename", ccAutoRename, {}, "photo.jpg", {{"photo.jpg", "new"}}},
      {"free name, backup", ccBackup, {}, "photo.jpg", {{"photo.jpg", "new"}}},
      {"free name, don't process", ccSkip, {}, "photo.jpg", {{"photo.jpg", "new"}}},
      {"overwrite", ccOverwrite, {{"photo.jpg", "old"}}, "photo.jpg", {{"photo.jpg", "new"}}},
      {"auto rename",
       ccAutoRename,
       {{"photo.jpg", "old"}},
       "photo (2).jpg",
       {{"photo.jpg", "old"}, {"photo (2).jpg", "new"}}},
      {"auto rename past taken numbers",
       ccAutoRename,
       {{"photo.jpg", "old"}, {"photo (2).jpg", "two"}},
       "photo (3).jpg",
       {{"photo.jpg", "old"}, {"photo (2).jpg", "two"}, {"photo (3).jpg", "new"}}},
      {"backup",
       ccBackup,
       {{"photo.jpg", "old"}},
       "photo.jpg",
       {{"photo.jpg", "new"}, {"photo.jpg.bak", "old"}}},
      {"backup replaces an older backup",
       ccBackup,
       {{"photo.jpg", "old"}, {"photo.jpg.bak", "older"}},
       "photo.jpg",
       {{"photo.jpg", "new"}, {"photo.jpg.bak", "old"}}},
      {"don't process", ccSkip, {{"photo.jpg", "old"}}, "", {{"photo.jpg", "old"}}},
  };
  for (const auto& c : cases) {
    const fs::path folder = test::home() / "c";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, text] : c.before) Put(folder / name, text);
    // A fresh ledger per case, so no case sees another case's commits.
    TCommitLedger ledger;
    const fs::path tmp = Temporary(folder, "photo.jpg", "new");
    // Returns the path actually written, or an empty path when the policy skips. The checks after
    // it show that in the skip case the temporary is gone as well.
    const fs::path written = CommitTarget(tmp, folder, "photo.jpg", ".jpg", c.policy, ledger);
    EXPECT_EQ(written.empty() ? "" : written.filename().string(), c.written) << c.what;
    EXPECT_EQ(Contents(folder), c.after) << c.what;  // no temporary file left
  }
}

TEST(ConvertCollision, ABackupOfThisRunIsNeverReplaced) {
  // Two sources of one run that both become photo.jpg under "make backup": the file from before
  // the run stays in photo.jpg.bak, and the second new file takes a free name.
  const fs::path folder = test::home();
  Put(folder / "photo.jpg", "original");
  // Both calls share this ledger and no other state. With it, the second commit takes photo
  // (2).jpg instead of replacing the backup made moments earlier.
  TCommitLedger ledger;
  CommitTarget(Temporary(folder, "photo.jpg", "first"), folder, "photo.jpg", ".jpg", ccBackup,
               ledger);
  const fs::path second = CommitTarget(Temporary(folder, "photo.jpg", "second"), folder,
                                       "photo.jpg", ".jpg", ccBackup, ledger);
  EXPECT_EQ(second.filename(), "photo (2).jpg");
  EXPECT_EQ((Contents(folder)), (std::map<std::string, std::string>{{"photo.jpg", "first"},
                                                                    {"photo.jpg.bak", "original"},
                                                                    {"photo (2).jpg", "second"}}));
}

TEST(ConvertCollision, OverwriteKeepsThePermissionsAndFailuresLeaveNoTemporaryFile) {
  const fs::path folder = test::home();
  Put(folder / "a.tif", "old");
  ::chmod((folder / "a.tif").c_str(), 0640);
  TCommitLedger ledger;
  CommitTarget(Temporary(folder, "a.tif", "new"), folder, "a.tif", ".tif", ccOverwrite, ledger);
  struct stat st {};
  ASSERT_EQ(::stat((folder / "a.tif").c_str(), &st), 0);
  // The replaced file keeps the old file's mode, not the mode of the temporary that took its
  // place.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A folder in the way: the rename fails, the run gets the error, nothing else changes.
  fs::create_directories(folder / "b.tif" / "inside");
  EXPECT_THROW(
      CommitTarget(Temporary(folder, "b.tif", "new"), folder, "b.tif", ".tif", ccOverwrite, ledger),
      std::system_error);
  // The temporary written for b.tif is removed as well, so only a.tif remains among the regular
  // files.
  EXPECT_EQ((Contents(folder)), (std::map<std::string, std::string>{{"a.tif", "new"}}))
      << "only the folder b.tif besides";
}

TEST(ConvertCollision, TemporaryFilesAreHiddenAndGetTheUsualMode) {
  // umask 022 is set only around the creation and then restored. 0666 without the 022 bits gives
  // the expected 0644.
  const mode_t mask = ::umask(022);
  const fs::path tmp = CreateTemporaryBeside(test::home() / "x.jpg");
  ::umask(mask);
  // The name is a dot, the target's name, then ".pixolet-". The dot hides it, and the batch tests
  // count temporaries by the ".pixolet-" part.
  EXPECT_TRUE(tmp.filename().string().starts_with(".x.jpg.pixolet-")) << tmp;
  struct stat st {};
  ASSERT_EQ(::stat(tmp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // A missing parent folder makes the creation throw std::system_error.
  EXPECT_THROW(CreateTemporaryBeside(test::home() / "missing" / "x.jpg"), std::system_error);
}
