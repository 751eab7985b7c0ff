// The folder tree's answer to one change report of the notifier, in five steps: renamed,
// removed, added, media, contents.

#include "browse/tree/ShellTreeView.h"
#include "platform/shell/ShellFileNotifier.h"
#include "platform/shell/ShellIcons.h"

namespace pixolet {

// Each step tests its own event bits and returns when none match, so one merged report carrying
// several events is answered by every matching step, in this order.
void TShellTreeView::ShellChange(TShellEventTypes events, const TShellPidlPair& pidls) {
  ChangeRenamed(events, pidls);
  ChangeRemoved(events, pidls);
  ChangeAdded(events, pidls);
  ChangeMedia(events, pidls);
  ChangeContents(events, pidls);
}

// Item renames count only when the tree lists non-folders. A rename within one parent re-reads
// only that parent: RefreshNode drops the child whose item bytes vanished and adds the new one. A
// move to another parent deletes the old node, then re-reads the new parent if it is in the tree.
void TShellTreeView::ChangeRenamed(TShellEventTypes events, const TShellPidlPair& pidls) {
  if (!events.Has(seRenameFolder) && !(events.Has(seRenameItem) && (folderTypes_ & ftNonFolders)))
    return;
  if (!pidls.Pidl1) return;
  Pidl parent1 = ILCloneParent(pidls.Pidl1);
  Pidl parent2 = ILCloneParent(pidls.Pidl2);
  if (pidls.Pidl2 && ILIsEqual(parent1.get(), parent2.get())) {
    RefreshNode(FindNodeByPidl(parent1.get()));
    return;
  }
  if (TShellTreeNode* old = FindNodeByPidl(pidls.Pidl1)) DeleteNode(old);
  if (pidls.Pidl2) RefreshNode(FindNodeByPidl(parent2.get()));
}

void TShellTreeView::ChangeRemoved(TShellEventTypes events, const TShellPidlPair& pidls) {
  if (!events.Has(seDriveRemoved) && !events.Has(seRmDir) &&
      !(events.Has(seDelete) && (folderTypes_ & ftNonFolders)))
    return;
  // A report for an item that has no node in the tree does nothing.
  TShellTreeNode* node = FindNodeByPidl(pidls.Pidl1);
  if (!node) return;
  // Asked before the deletion, while the node and its chain of ancestors still exist.
  const bool heldSelection = HoldsSelection(node);
  // With report false, DeleteNode moves the selection to the node above without OnChange; the
  // owner hears of it once, through DoChange below.
  DeleteNode(node, false);
  // The window follows a selection that had to move; a folder removed elsewhere (even inside
  // the selected one) leaves the selected folder, and what the window shows of it, alone.
  if (TShellTreeNode* selected = Selected(); selected && heldSelection) DoChange(selected);
}

// Applies the enumeration's rules to one absolute item. Hidden items need ftIncludeHidden, folders
// need ftFolders and other items ftNonFolders. An item without a file-system path needs
// ftIncludeSystem.
bool TShellTreeView::PassesFilter(PCItemIDList absolute) const {
  const auto a = AttributesOf(absolute, SFGAO_FOLDER | SFGAO_HIDDEN);
  if (!a) return false;  // already gone again
  if (*a & SFGAO_HIDDEN && !(folderTypes_ & ftIncludeHidden)) return false;
  if (!(folderTypes_ & (*a & SFGAO_FOLDER ? ftFolders : ftNonFolders))) return false;
  return (folderTypes_ & ftIncludeSystem) || !SHGetPathFromIDList(absolute).empty();
}

void TShellTreeView::ChangeAdded(TShellEventTypes events, const TShellPidlPair& pidls) {
  if (!events.Has(seMkDir) && !events.Has(seDriveAddGui) &&
      !(events.Has(seCreate) && (folderTypes_ & ftNonFolders)))
    return;
  // An item already in the tree is not added a second time.
  if (!pidls.Pidl1 || FindNodeByPidl(pidls.Pidl1)) return;
  Pidl parentPidl = ILCloneParent(pidls.Pidl1);
  TShellTreeNode* parent = FindNodeByPidl(parentPidl.get());
  if (!parent) return;
  // A collapsed parent only gains its expand button; its children are read when it is expanded.
  if (!parent->isExpanded()) {
    if (!parent->HasChildren()) parent->SetHasChildren(true);
    return;
  }
  // The enumeration's filter holds here too: a new hidden folder stays hidden.
  if (!PassesFilter(pidls.Pidl1)) return;
  const ShellFolderPtr folder = FolderOf(parent);
  TShellTreeNode* child = NewChild(parent, folder, ILClone(ILFindLastID(pidls.Pidl1)));
  // Set up as in PopulateNode: overlay, compressed colour and expand button come from the
  // attributes. A share overlay wins over a link when both bits are set.
  const uint32_t a = folder->GetAttributesOf(child->RelativePidl.get(), 0xF4030000).value_or(0);
  if (a & SFGAO_LINK) child->OverlayIndex = kOverlayLink;
  if (a & SFGAO_SHARE) child->OverlayIndex = kOverlayShare;
  child->Compressed = a & SFGAO_COMPRESSED;
  child->SetHasChildren((a & SFGAO_HASSUBFOLDER) || (folderTypes_ & ftNonFolders));
  parent->addChild(child);
  // Resorts through CompareNodes, so the new node takes its place among its siblings.
  SortChildren(parent);
  if (parent->ParentNode() && parent->ParentNode()->isExpanded()) parent->SetHasChildren(true);
}

// A drive whose medium came or went keeps its node. Its icons are forgotten, so they are read
// again when next drawn, and its label is read again.
void TShellTreeView::ChangeMedia(TShellEventTypes events, const TShellPidlPair& pidls) {
  for (TShellEventType kind : {seMediaRemoved, seMediaInserted}) {
    if (!events.Has(kind)) continue;
    TShellTreeNode* node = FindNodeByPidl(pidls.Pidl1);
    if (!IsDriveRoot(node)) continue;
    node->ResetIcons();
    node->setText(0, QString::fromStdString(DisplayNameOf(node->AbsolutePidl.get())));
  }
}

void TShellTreeView::ChangeContents(TShellEventTypes events, const TShellPidlPair& pidls) {
  for (TShellEventType kind : {seFreeSpace, seUpdateDir}) {
    if (!events.Has(kind)) continue;
    TShellTreeNode* node = FindNodeByPidl(pidls.Pidl1);
    // Refreshed only when the item has a node and its attributes can still be read.
    if (node && AttributesOf(pidls.Pidl1, SFGAO_VALIDATE)) RefreshNode(node);
  }
}

}  // namespace pixolet
