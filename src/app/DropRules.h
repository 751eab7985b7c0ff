#pragma once
// When the main window accepts a drop, and whether the drop moves or copies. One function per
// kind of drag and target, over paths and flags only (no Qt), so that tables of cases test them;
// FormMainDrops.cpp gathers the facts from the controls and carries the drop out.
//
// Paths are absolute and in the program's normal form (FolderPath.h: no trailing "/").

#include <string>
#include <string_view>
#include <vector>

namespace pixolet {

// The path is the folder itself or lies below it. With ignoreCase, ASCII letters match either
// case (the original's rule for the thumbnail view's folders).
bool IsSameOrInside(std::string_view path, std::string_view folder, bool ignoreCase = false);

// Items go into a folder: refused for a folder that is one of the items or lies inside one (a
// folder never goes into itself), and for an item that is in that folder already (nothing to
// move; copies beside the originals are what Paste makes).
bool IntoFolderAccepted(const std::vector<std::string>& items, const std::string& folder);

// A node of the folder tree under the cursor.
struct TNodeTarget {
  std::string Path;             // its folder; empty for items without one (Computer)
  bool IsSelected = false;      // the tree's selected node
  bool InsideSelected = false;  // a node below the selected one
};

// Folder tree -> tree node: the selected folder goes into the node's folder. movable: the
// selected folder is an entry of a folder the user may change (Home, Computer, the volumes and
// the Desktop never move).
bool TreeToNodeAccepted(const TNodeTarget& node, const std::string& selectedPath, bool movable);

// Thumbnail view -> tree node: the view's selected items (names in viewFolder, ".." left out)
// go into the node's folder. A node inside viewFolder may be neither a selected subfolder nor
// inside one, names compared without regard to case.
bool ThumbsToNodeAccepted(const TNodeTarget& node, const std::string& viewFolder,
                          const std::vector<std::string>& selectedNames);

// Zooming view -> tree node: the file shown goes into the node's folder.
bool ViewerToNodeAccepted(const TNodeTarget& node, const std::string& viewedFile);

// An item of the thumbnail view under the cursor.
struct TItemTarget {
  std::string Path;  // the item's full path; for ".." the parent folder
  bool IsDirectory = false;
  bool Selected = false;
};

// Thumbnail view -> thumbnail item: a folder that is not selected takes the selected items.
bool ThumbsToItemAccepted(const TItemTarget& item, const std::string& viewFolder,
                          const std::vector<std::string>& selectedNames);

// Zooming view -> thumbnail item: a folder takes the file shown.
bool ViewerToItemAccepted(const TItemTarget& item, const std::string& viewedFile);

// Another program's files onto a tree node or a folder item.
bool OutsideToFolderAccepted(const std::string& folder, const std::vector<std::string>& dropped);

enum class TDropAction { None, Move, Copy };

// What a drop does, by the desktop's habit: Ctrl copies, Shift moves; else our own drags move
// and another program's drags do what it proposes (a link is moved: we make no links). An action
// the drag does not allow falls back to the other one; None when neither is allowed.
TDropAction ChooseDropAction(bool ownDrag, bool ctrl, bool shift, TDropAction proposed,
                             bool canMove, bool canCopy);

}  // namespace pixolet
