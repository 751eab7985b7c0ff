// Drag and drop in the folder tree: the selected folder dragged out as a file URL, and drops on
// nodes offered to the owner. The base view keeps scrolling near the edges and opens a node the
// cursor rests on; the node under the cursor is highlighted while the owner accepts it.

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>

#include "browse/tree/ShellTreeView.h"
#include "widgets/FileDrag.h"

namespace pixolet {

TShellTreeNode* TShellTreeView::NodeAtPoint(int x, int y) const {
  return static_cast<TShellTreeNode*>(itemAt(x, y));
}

void TShellTreeView::startDrag(Qt::DropActions) {
  TShellTreeNode* node = Selected();
  const std::string path = PathOfNode(node);
  if (path.empty()) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(NewFileDragData({path}, TDragOrigin::Tree));
  drag->setPixmap(node->icon(0).pixmap(iconSize()));
  // A file manager the folder is dropped on chooses copy or move; the main window moves.
  drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

void TShellTreeView::dragEnterEvent(QDragEnterEvent* event) {
  DragOver(event);
  // The base view scrolls and opens nodes only in its dragging state.
  if (event->isAccepted()) setState(DraggingState);
}

void TShellTreeView::dragMoveEvent(QDragMoveEvent* event) {
  QTreeWidget::dragMoveEvent(event);
  DragOver(event);
}

void TShellTreeView::DragOver(QDragMoveEvent* event) {
  bool accept = false;
  const QPoint p = event->position().toPoint();
  if (OnDragOver) OnDragOver(this, event, p.x(), p.y(), accept);
  SetDropTarget(accept ? NodeAtPoint(p.x(), p.y()) : nullptr);
  if (accept)
    event->accept();
  else
    event->ignore();
}

void TShellTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
  SetDropTarget(nullptr);
  QTreeWidget::dragLeaveEvent(event);
}

void TShellTreeView::dropEvent(QDropEvent* event) {
  SetDropTarget(nullptr);
  stopAutoScroll();
  setState(NoState);
  const QPoint p = event->position().toPoint();
  event->ignore();
  if (OnDragDrop) OnDragDrop(this, event, p.x(), p.y());
}

void TShellTreeView::SetDropTarget(TShellTreeNode* node) {
  if (node == dropTarget_) return;
  if (dropTarget_) InvalidateNode(dropTarget_);
  dropTarget_ = node;
  if (dropTarget_) InvalidateNode(dropTarget_);
}

}  // namespace pixolet
