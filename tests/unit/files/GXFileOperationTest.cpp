/*
 * Checks that file-operation kinds and flags convert to fixed numeric shell values, and that
 * Execute returns true only when every file was handled. The cases cover a collision with no one
 * to ask, which counts as a cancel, a collision resolved by renaming, a missing source, a rename,
 * and a delete to the trash after a confirmation callback. Files live under the test home.
 */
#include <gtest/gtest.h>

#include "files/GXFileOperation.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

TEST(GXFileOperation, OperationsAndFlagsHaveTheShellValues) {
  const struct {
    TGXOperation op;
    int shell;
  } ops[] = {{TGXOperation::foMove, 1},
             {TGXOperation::foCopy, 2},
             {TGXOperation::foDelete, 3},
             {TGXOperation::foRename, 4}};
  // The expected values are move 1, copy 2, delete 3, rename 4.
  for (const auto& o : ops) EXPECT_EQ(static_cast<int>(ShellFunctionOf(o.op)), o.shell);
  const struct {
    TGXOpFlag flag;
    unsigned shell;
  } flags[] = {{TGXOpFlag::ofAllowUndo, 0x40},
               {TGXOpFlag::ofFilesOnly, 0x80},
               {TGXOpFlag::ofMultipleDests, 0x1},
               {TGXOpFlag::ofNoConfirmation, 0x10},
               {TGXOpFlag::ofNoConfirmNewDir, 0x200},
               {TGXOpFlag::ofRenameOnCollision, 0x8},
               {TGXOpFlag::ofSilent, 0x4},
               {TGXOpFlag::ofSimpleProgress, 0x100}};
  for (const auto& f : flags) EXPECT_EQ(ShellFlagsOf({f.flag}), f.shell);
  // Flags combine bit by bit: 0x40 | 0x8 = 0x48.
  EXPECT_EQ(ShellFlagsOf({TGXOpFlag::ofAllowUndo, TGXOpFlag::ofRenameOnCollision}), 0x48u);
  // A fresh operation's flags convert to 0x40 alone, the allow-undo bit.
  EXPECT_EQ(ShellFlagsOf(TGXFileOperation().OpFlags), 0x40u);  // the default flags
}

TEST(GXFileOperation, ExecuteIsTrueOnlyWhenEverythingWasDone) {
  const auto a = test::writeFile("home/a.jpg", "A");
  test::writeFile("home/dst/a.jpg", "old");
  const auto dst = (test::home() / "home" / "dst").string();

  // The destination already holds "a.jpg" with "old", and no callback is set to decide the
  // collision.
  TGXFileOperation clash;  // a collision with nobody to ask is a cancel
  clash.SourceFiles = {a.string()};
  clash.Destination = {dst};
  EXPECT_FALSE(clash.Execute());
  EXPECT_TRUE(clash.Result().Cancelled);
  EXPECT_EQ(test::readFile(fs::path(dst) / "a.jpg"), "old");

  TGXFileOperation copy = clash;
  // The copy keeps the collision but renames the new file to "a (copy).jpg", leaving "old" in
  // place.
  copy.OpFlags.insert(TGXOpFlag::ofRenameOnCollision);
  EXPECT_TRUE(copy.Execute());
  EXPECT_EQ(test::readFile(fs::path(dst) / "a (copy).jpg"), "A");

  TGXFileOperation missing = copy;
  // One source that does not exist makes Execute false and records exactly one error, even though
  // a.jpg is copied.
  missing.SourceFiles.push_back((test::home() / "home" / "gone.jpg").string());
  EXPECT_FALSE(missing.Execute());
  EXPECT_EQ(missing.Result().Errors.size(), 1u);

  TGXFileOperation rename;
  rename.FileOperation = TGXOperation::foRename;
  rename.SourceFiles = {a.string()};
  // For a rename, the destination is the new full path, not a folder.
  rename.Destination = {(test::home() / "home" / "b.jpg").string()};
  EXPECT_TRUE(rename.Execute());
  EXPECT_EQ(test::readFile(test::home() / "home" / "b.jpg"), "A");

  // The default flags delete to the trash, after the owner's confirmation.
  TGXFileOperation remove;
  remove.FileOperation = TGXOperation::foDelete;
  remove.SourceFiles = {(test::home() / "home" / "b.jpg").string()};
  // A delete does not use Destination.
  remove.Destination = {"ignored"};
  bool toTrash = false;
  // The callback receives the paths and whether they go to the trash; returning true lets the
  // delete proceed.
  remove.Callbacks.ConfirmDelete = [&](const std::vector<fs::path>&, bool trash) {
    toTrash = trash;
    return true;
  };
  EXPECT_TRUE(remove.Execute());
  EXPECT_TRUE(toTrash);
  // The trash lies under the home's data/Trash/files, where the file keeps its content.
  EXPECT_EQ(test::readFile(test::home() / "data" / "Trash" / "files" / "b.jpg"), "A");
}

}  // namespace
}  // namespace pixolet
