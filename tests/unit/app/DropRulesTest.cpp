// When the main window accepts a drop, as tables of cases: one table per kind of drag and
// target, and the action the keys choose.

#include "app/DropRules.h"

#include <gtest/gtest.h>

using namespace pixolet;

namespace {

using Names = std::vector<std::string>;

// Inside means equal to the folder or continuing past it after a separator, so "/ab" is not in
// "/a". Every absolute path is in "/", and an empty folder contains nothing. Case folds only when
// asked, and folding still keeps "/Trip2" out of "/trip".
TEST(DropRules, SameOrInside) {
  struct Case {
    const char* path;
    const char* folder;
    bool ignoreCase;
    bool inside;
  } cases[] = {
      {"/a", "/a", false, true},          {"/a/b/c", "/a", false, true},
      {"/ab", "/a", false, false},        {"/a", "/a/b", false, false},
      {"/etc", "/", false, true},         {"/A/b", "/a", false, false},
      {"/A/b", "/a", true, true},         {"/x", "", false, false},
      {"/Trip2/x", "/trip", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSameOrInside(c.path, c.folder, c.ignoreCase), c.inside)
        << c.path << " in " << c.folder;
}

// One item that is already directly in the target, or that is the target or one of its ancestors,
// refuses the whole drop. An empty item list or an empty folder is refused too.
TEST(DropRules, IntoFolder) {
  struct Case {
    Names items;
    const char* folder;
    bool accepted;
  } cases[] = {
      {{"/p/a.jpg", "/p/b.jpg"}, "/q", true},
      {{"/p/sub"}, "/p/sub", false},            // a folder into itself
      {{"/p/sub"}, "/p/sub/deeper", false},     // into its own subfolder
      {{"/p/sub"}, "/p/subway", true},          // a name that only starts alike
      {{"/p/a.jpg"}, "/p", false},              // there already
      {{"/p/a.jpg", "/q/b.jpg"}, "/q", false},  // one of them there already
      {{}, "/q", false},
      {{"/p/a.jpg"}, "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IntoFolderAccepted(c.items, c.folder), c.accepted) << c.folder;
}

// The case labels show that the second field of the node marks the selected node and the third a
// node inside the selection. The path check also refuses a node below the selection when that flag
// is false. Dropping a folder on its own parent does nothing, so it is refused. A false movable
// flag refuses any target.
TEST(DropRules, FolderTreeOntoNode) {
  struct Case {
    const char* what;
    TNodeTarget node;
    const char* selected;
    bool movable;
    bool accepted;
  } cases[] = {
      {"another folder", {"/home/u/B", false, false}, "/home/u/A", true, true},
      {"the selected node", {"/home/u/A", true, false}, "/home/u/A", true, false},
      {"a node inside the selected one", {"/home/u/A/x", false, true}, "/home/u/A", true, false},
      {"inside it by another route", {"/home/u/A/x", false, false}, "/home/u/A", true, false},
      {"the folder it is in", {"/home/u", false, false}, "/home/u/A", true, false},
      {"a node without a folder", {"", false, false}, "/home/u/A", true, false},
      {"home or a volume dragged", {"/tmp", false, false}, "/home/u", false, false},
      {"nothing selected", {"/tmp", false, false}, "", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TreeToNodeAccepted(c.node, c.selected, c.movable), c.accepted) << c.what;
}

// The selection holds names relative to "/p". A target that is a selected subfolder, or lies below
// one, is refused by name, even when the case differs. "Trip2" only shares a prefix with "Trip"
// and accepts. A selection of only ".." counts as nothing selected.
TEST(DropRules, ThumbnailsOntoNode) {
  struct Case {
    const char* what;
    TNodeTarget node;
    Names selected;
    bool accepted;
  } cases[] = {
      {"a folder elsewhere", {"/q", false, false}, {"a.jpg", "Trip"}, true},
      {"the selected node", {"/p", true, false}, {"a.jpg"}, false},
      {"a node without a folder", {"", false, false}, {"a.jpg"}, false},
      {"a selected subfolder", {"/p/Trip", false, true}, {"a.jpg", "Trip"}, false},
      {"inside a selected subfolder", {"/p/Trip/day1", false, true}, {"Trip"}, false},
      {"a selected subfolder, case differs", {"/p/trip/day1", false, true}, {"Trip"}, false},
      {"a subfolder not selected", {"/p/Other", false, true}, {"a.jpg", "Trip"}, true},
      {"a subfolder named like a selected one", {"/p/Trip2", false, true}, {"Trip"}, true},
      {"only the parent item selected", {"/q", false, false}, {".."}, false},
      {"nothing selected", {"/q", false, false}, {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThumbsToNodeAccepted(c.node, "/p", c.selected), c.accepted) << c.what;
}

// The viewer drags its single shown file. Its own folder, the selected node, a node without a
// folder and an empty file name are refused.
TEST(DropRules, ZoomingViewOntoNode) {
  struct Case {
    const char* what;
    TNodeTarget node;
    const char* file;
    bool accepted;
  } cases[] = {
      {"a folder elsewhere", {"/q", false, false}, "/p/a.jpg", true},
      {"the selected node", {"/q", true, false}, "/p/a.jpg", false},
      {"the file's own folder", {"/p", false, false}, "/p/a.jpg", false},
      {"no file shown", {"/q", false, false}, "", false},
      {"a node without a folder", {"", false, false}, "/p/a.jpg", false},
  };
  // Each failing case prints its label.
  for (const Case& c : cases) EXPECT_EQ(ViewerToNodeAccepted(c.node, c.file), c.accepted) << c.what;
}

// Only folder items accept thumbnails. The parent item accepts unless it is itself selected, and a
// selected folder cannot take a selection it belongs to.
TEST(DropRules, ThumbnailsOntoItem) {
  struct Case {
    const char* what;
    TItemTarget item;
    Names selected;
    bool accepted;
  } cases[] = {
      {"a folder not selected", {"/p/Sub", true, false}, {"a.jpg", "b.jpg"}, true},
      {"a selected folder", {"/p/Sub", true, true}, {"a.jpg", "Sub"}, false},
      {"a file", {"/p/c.jpg", false, false}, {"a.jpg"}, false},
      {"the parent item", {"/", true, false}, {"a.jpg"}, true},
      {"a selected parent item", {"/", true, true}, {"..", "a.jpg"}, false},
      {"nothing selected", {"/p/Sub", true, false}, {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ThumbsToItemAccepted(c.item, "/p", c.selected), c.accepted) << c.what;
}

// Unlike thumbnails, the viewer's file may go into a selected folder, because the selection is not
// what is dragged.
TEST(DropRules, ZoomingViewOntoItem) {
  struct Case {
    const char* what;
    TItemTarget item;
    const char* file;
    bool accepted;
  } cases[] = {
      {"a folder", {"/p/Sub", true, false}, "/p/a.jpg", true},
      {"a selected folder", {"/p/Sub", true, true}, "/p/a.jpg", true},
      {"the parent item", {"/", true, false}, "/p/a.jpg", true},
      {"a file", {"/p/c.jpg", false, false}, "/p/a.jpg", false},
      {"no file shown", {"/p/Sub", true, false}, "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewerToItemAccepted(c.item, c.file), c.accepted) << c.what;
}

// Files from other programs are refused when one of them already sits in the target or is an
// ancestor of it ("/p" into "/p/x"). A missing target or an empty drop is refused too.
TEST(DropRules, OtherProgramsOntoAFolder) {
  EXPECT_TRUE(OutsideToFolderAccepted("/p", {"/home/u/Downloads/a.jpg"}));
  EXPECT_FALSE(OutsideToFolderAccepted("/p/x", {"/p"}));
  EXPECT_FALSE(OutsideToFolderAccepted("/p", {"/p/a.jpg"}));
  EXPECT_FALSE(OutsideToFolderAccepted("", {"/q/a.jpg"}));
  EXPECT_FALSE(OutsideToFolderAccepted("/p", {}));
}

// Our own drags move by default and copy only with Ctrl alone. Shift, or Ctrl with Shift, moves
// because links are never made. Other programs get what they propose unless a key overrides it,
// and a proposed link becomes a move. If the source forbids the chosen action, the other allowed
// one is used. With neither allowed, the result is None.
TEST(DropRules, KeysChooseTheAction) {
  constexpr auto None = TDropAction::None, Move = TDropAction::Move, Copy = TDropAction::Copy;
  struct Case {
    bool own, ctrl, shift;
    TDropAction proposed;
    bool canMove, canCopy;
    TDropAction chosen;
  } cases[] = {
      {true, false, false, Copy, true, true, Move},   // our drags move
      {true, true, false, Copy, true, true, Copy},    // Ctrl copies
      {true, false, true, Copy, true, true, Move},    // Shift moves
      {true, true, true, Copy, true, true, Move},     // both: no links here, the default
      {false, false, false, Copy, true, true, Copy},  // others: what they propose
      {false, false, false, Move, true, true, Move},
      {false, false, false, TDropAction::None, true, true, Move},  // a link proposed
      {false, false, true, Copy, true, true, Move},
      {false, true, false, Move, true, true, Copy},
      {false, false, false, Move, false, true, Copy},  // a source that only lets copy
      {true, true, false, Copy, true, false, Move},
      {false, false, false, Move, false, false, None},
  };
  // The failure message prints all six inputs so the row can be found.
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDropAction(c.own, c.ctrl, c.shift, c.proposed, c.canMove, c.canCopy), c.chosen)
        << c.own << c.ctrl << c.shift << int(c.proposed) << c.canMove << c.canCopy;
}

}  // namespace
