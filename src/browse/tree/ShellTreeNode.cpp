/*
 * Gives each folder-tree node its icon, colours, tooltip and sort order by answering the view's
 * data queries. Icons come from the shell and the shared system image list the first time a node
 * is drawn, and are kept until ResetIcons. Foreground and background follow the owning view's
 * compressed colour and drop target, and sorting defers to the view's CompareNodes. Every node is
 * created editable; the view decides which edits may start.
 */
#include "browse/tree/ShellTreeNode.h"

#include <QPainter>

#include "browse/tree/ShellTreeView.h"
#include "platform/shell/ShellIcons.h"

namespace pixolet {

namespace {

// The overlay is drawn at half the small icon size in the lower left corner of the pixmap. An
// overlay of -1, or an icon with no pixmap, returns the plain icon.
QPixmap WithOverlay(const QIcon& icon, int overlay) {
  QPixmap pixmap = icon.pixmap(kSmallIconSize, kSmallIconSize);
  if (overlay < 0 || pixmap.isNull()) return pixmap;
  QPainter p(&pixmap);
  const int size = kSmallIconSize / 2;
  p.drawPixmap(0, kSmallIconSize - size, ShellOverlayIcon(overlay).pixmap(size, size));
  return pixmap;
}

}  // namespace

TShellTreeNode::TShellTreeNode() {
  setFlags(flags() | Qt::ItemIsEditable);
}

bool TShellTreeNode::HasChildren() const {
  // True when the node already holds children, or when its expand button is forced on before its
  // children are read.
  return childCount() > 0 || childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

void TShellTreeNode::SetHasChildren(bool has) {
  setChildIndicatorPolicy(has ? QTreeWidgetItem::ShowIndicator
                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void TShellTreeNode::ResetIcons() {
  ImageIndex = SelectedIndex = -1;
  // emitDataChanged makes the view ask for DecorationRole again, and data() then calls FetchIcons.
  iconsFetched_ = false;
  emitDataChanged();
}

TShellTreeView* TShellTreeNode::View() const {
  return static_cast<TShellTreeView*>(treeWidget());
}

// Const because data() calls it; it writes the mutable cache and, through the cast, the index
// fields. A folder gets its open-folder icon for the selected state; any other item uses one index
// for both states.
void TShellTreeNode::FetchIcons() const {
  iconsFetched_ = true;
  auto* self = const_cast<TShellTreeNode*>(this);
  if (AbsolutePidl) {
    self->ImageIndex = ShellIconIndex(AbsolutePidl.get(), false);
    const auto attributes = AttributesOf(AbsolutePidl.get(), SFGAO_FOLDER);
    self->SelectedIndex = attributes && (*attributes & SFGAO_FOLDER)
                              ? ShellIconIndex(AbsolutePidl.get(), true)
                              : ImageIndex;
  }
  const TSystemImageList& list = TSystemImageList::Shared();
  icon_ = QIcon();
  icon_.addPixmap(WithOverlay(list.Icon(ImageIndex), OverlayIndex), QIcon::Normal);
  icon_.addPixmap(WithOverlay(list.Icon(SelectedIndex), OverlayIndex), QIcon::Selected);
}

QVariant TShellTreeNode::data(int column, int role) const {
  if (column == 0) {
    TShellTreeView* view = View();
    switch (role) {
      case Qt::DecorationRole:
        // Asked only for nodes being drawn; the answer is kept.
        if (!iconsFetched_) FetchIcons();
        return icon_;
      case Qt::ForegroundRole:
        if (view && Compressed && !isSelected()) return view->CompressedColor();
        break;
      case Qt::BackgroundRole:
        if (view && view->dropTarget_ == this) return view->palette().brush(QPalette::Highlight);
        break;
      case Qt::ToolTipRole:
        return view && view->InfoTips() ? view->InfoTip(this) : QVariant();
      default:
        break;
    }
  }
  return QTreeWidgetItem::data(column, role);
}

bool TShellTreeNode::operator<(const QTreeWidgetItem& other) const {
  const TShellTreeView* view = View();
  // A node outside a view is never less than another node.
  return view && view->CompareNodes(*this, static_cast<const TShellTreeNode&>(other)) < 0;
}

}  // namespace pixolet
