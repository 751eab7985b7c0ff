#pragma once
// TShellTreeNode: one item of the folder tree. It owns its two lists and keeps the folder that
// contains it; its icons are read the first time the view draws it and kept.

#include <QIcon>
#include <QTreeWidgetItem>

#include "platform/shell/ItemIdList.h"
#include "platform/shell/ShellFolder.h"

namespace pixolet {

class TShellTreeView;

class TShellTreeNode : public QTreeWidgetItem {
 public:
  TShellTreeNode();

  bool Compressed = false;
  ShellFolderPtr ParentFolder;  // nil for the root
  ShellFolderPtr Folder;        // bound on first use (TShellTreeView::FolderOf)
  Pidl RelativePidl;
  Pidl AbsolutePidl;
  int ImageIndex = -1;  // -1: not yet known
  int SelectedIndex = -1;
  int OverlayIndex = -1;
  bool Watched = false;  // its folder is registered with the notifier

  // The has-children flag: shows the expand button before the children are read.
  bool HasChildren() const;
  void SetHasChildren(bool has);
  // Forgets the icons so they are read again when next drawn.
  void ResetIcons();

  TShellTreeNode* ParentNode() const { return static_cast<TShellTreeNode*>(parent()); }
  TShellTreeNode* Child(int i) const { return static_cast<TShellTreeNode*>(child(i)); }

  QVariant data(int column, int role) const override;
  bool operator<(const QTreeWidgetItem& other) const override;

 private:
  TShellTreeView* View() const;
  void FetchIcons() const;

  mutable QIcon icon_;
  mutable bool iconsFetched_ = false;
};

}  // namespace pixolet
