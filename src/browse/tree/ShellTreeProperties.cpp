// The folder tree's properties and its background painting.

#include <QApplication>
#include <QPainter>
#include <QTreeWidgetItemIterator>

#include "browse/tree/ShellTreeView.h"
#include "platform/shell/ShellFileNotifier.h"

namespace pixolet {

// Rebuilds the whole tree even when the root is unchanged.
void TShellTreeView::SetRootFolder(TShellRootFolder root) {
  rootFolder_ = root;
  BuildRoot();
}

void TShellTreeView::SetCustomRootDirectory(const std::string& path) {
  // An unchanged path returns before rootFolder_ is switched to rCustom, so an identical path set
  // while another root is shown does not switch to it.
  if (path == customRoot_) return;
  customRoot_ = path;
  rootFolder_ = TShellRootFolder::rCustom;
  BuildRoot();
}

void TShellTreeView::SetRootAlias(const QString& alias) {
  rootAlias_ = alias;
  // An empty alias leaves the current label until the next BuildRoot shows the display name.
  if (TopNode() && !alias.isEmpty()) TopNode()->setText(0, alias);
}

void TShellTreeView::SetFolderTypes(TShellFolderTypes types) {
  if (types == folderTypes_) return;
  folderTypes_ = types;
  // Expanded nodes are gathered first, because RefreshNode deletes and adds nodes, which would
  // disturb an iterator walking the tree.
  std::vector<TShellTreeNode*> expanded;
  for (QTreeWidgetItemIterator it(this); *it; ++it)
    if ((*it)->isExpanded()) expanded.push_back(static_cast<TShellTreeNode*>(*it));
  for (TShellTreeNode* node : expanded)
    if (FindNodeByPidl(node->AbsolutePidl.get()) == node) RefreshNode(node);
}

void TShellTreeView::SetOptions(TShellETVOptions options) {
  options_ = options;
  const bool dragDrop = options & tvoDragDrop;
  setDragDropMode(dragDrop ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
  // The drop target is highlighted instead of a line between nodes; a node the cursor rests on
  // opens, as in the desktop's file managers.
  setDropIndicatorShown(false);
  // With dragging on, a node the cursor rests on for 700 ms opens; -1 turns this off.
  setAutoExpandDelay(dragDrop ? 700 : -1);
}

bool TShellTreeView::AutoRefresh() const {
  return notifier_->Active();
}

void TShellTreeView::SetAutoRefresh(bool on) {
  notifier_->SetActive(on);
}

void TShellTreeView::SetCompressedColor(const QColor& color) {
  compressedColor_ = color;
  viewport()->update();
}

void TShellTreeView::SetBackground(const QPixmap& picture) {
  background_ = picture;
  // With a picture, the viewport stops filling itself and the base brush turns transparent, so the
  // tiles painted in paintEvent show through the rows. Without one, the application's base colour
  // returns.
  viewport()->setAutoFillBackground(background_.isNull());
  QPalette pal = palette();
  pal.setBrush(QPalette::Base,
               background_.isNull() ? QApplication::palette().base() : QBrush(Qt::transparent));
  setPalette(pal);
  viewport()->update();
}

void TShellTreeView::SetScrollBars(bool on) {
  scrollBars_ = on;
  const auto policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  setHorizontalScrollBarPolicy(policy);
  setVerticalScrollBarPolicy(policy);
}

void TShellTreeView::SetCheckmarks(bool on) {
  checkmarks_ = on;
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    // Turning marks on resets every node to unchecked; turning them off clears the role, so no box
    // is drawn.
    if (on)
      (*it)->setCheckState(0, Qt::Unchecked);
    else
      (*it)->setData(0, Qt::CheckStateRole, QVariant());
  }
}

void TShellTreeView::paintEvent(QPaintEvent* event) {
  if (!background_.isNull()) {
    // The pattern starts at the top node's corner, so it scrolls with the tree.
    QPoint origin = TopNode() ? visualItemRect(TopNode()).topLeft() : QPoint();
    // Clamping to zero and taking the remainder keeps the offset inside one tile. Example: top
    // node at y = -250 with a 64-pixel tile gives 250 % 64 = 58.
    origin = QPoint(std::min(0, origin.x()), std::min(0, origin.y()));
    const QPoint offset((-origin.x()) % background_.width(), (-origin.y()) % background_.height());
    QPainter p(viewport());
    p.drawTiledPixmap(viewport()->rect(), background_, offset);
  }
  QTreeWidget::paintEvent(event);
}

}  // namespace pixolet
