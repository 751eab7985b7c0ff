// Mouse and keyboard of the thumbnail view: selection by clicks and keys, double click, the
// drag of the selection and the pop-up menus.
#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

#include "browse/thumbs/InplaceEdit.h"
#include "browse/thumbs/ThumbView.h"
#include "widgets/FileDrag.h"

namespace pixolet {

// A press that comes right after a double click is swallowed, after any open rename is closed. A
// press on no item clears the selection and, with the right button, opens the view's own menu. A
// press on an item goes to ItemPress, and the keyboard focus is left unchanged only when that
// press starts a rename.
void TThumbView::mousePressEvent(QMouseEvent* event) {
  CloseEditor();
  if (justDoubleClicked_) {
    justDoubleClicked_ = false;
    return;
  }
  const QPoint pos = event->position().toPoint();
  int part = kHitNone;
  const int index = HitTest(pos.x(), pos.y(), &part);
  if (index < 0) {
    SelectNone();
    if (event->button() == Qt::RightButton && ClientPopUp)
      ClientPopUp->popup(event->globalPosition().toPoint());
  } else if (ItemPress(event, index, part)) {
    return;  // renaming started
  }
  setFocus(Qt::MouseFocusReason);
}

// Returns true when the press started renaming (and so does nothing else).
bool TThumbView::ItemPress(QMouseEvent* event, int index, int part) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  TThumbItem& item = items_[index];
  // Ctrl toggles just this item and keeps selectedCount_ in step; the rest of the selection is
  // untouched.
  if (mods & Qt::ControlModifier) {
    item.Selected = !item.Selected;
    if (!item.Selected) {
      RepaintItem(index);
      --selectedCount_;
    } else {
      MoveFocus(index);
      ++selectedCount_;
      HighlightChange();
    }
  } else if (mods & Qt::ShiftModifier) {
    SelectRange(anchorIndex_, index);
    MoveFocus(index);
    HighlightChange();
  } else if (item.Selected) {
    MoveFocus(index);
    HighlightChange();
    if (event->button() == Qt::LeftButton) {
      if (part == kHitLabel && items_[index].Name != "..") {
        StartRename();
        return true;
      }
      // The drag starts once the mouse moves past the system's threshold.
      dragPending_ = true;
      dragStart_ = event->position().toPoint();
    }
  } else {
    SelectOnly(index);
  }
  // The item menu opens after the selection has been updated, so it acts on the new selection;
  // Ctrl with the right button only toggles.
  if (event->button() == Qt::RightButton && !(mods & Qt::ControlModifier) && ItemPopUp)
    ItemPopUp->popup(event->globalPosition().toPoint());
  return false;
}

void TThumbView::SelectOnly(int index) {
  ClearSelection();
  items_[index].Selected = true;
  selectedCount_ = 1;
  MoveFocus(index);
  HighlightChange();
}

void TThumbView::mouseMoveEvent(QMouseEvent* event) {
  // Only a press that armed a drag, with the left button still held, can start one; the distance
  // is |dx| + |dy|, so 3 right and 2 down count as 5.
  if (!dragPending_ || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - dragStart_).manhattanLength() <
      QApplication::startDragDistance())
    return;
  dragPending_ = false;
  StartDrag();
}

void TThumbView::mouseReleaseEvent(QMouseEvent*) {
  // Releasing disarms the drag, so later moves with the button up start nothing.
  dragPending_ = false;
}

QMimeData* TThumbView::SelectionMimeData() const {
  std::vector<std::string> paths;
  // Only selected items go into the drag, and the ".." entry never does.
  for (int i = 0; i < ItemCount(); ++i)
    if (items_[i].Selected && items_[i].Name != "..") paths.push_back(ItemPath(i));
  return NewFileDragData(paths, TDragOrigin::Thumbs);
}

void TThumbView::StartDrag() {
  QMimeData* data = SelectionMimeData();
  // With nothing draggable selected, for example only "..", the data is deleted here and no drag
  // starts.
  if (data->urls().isEmpty()) {
    delete data;
    return;
  }
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // A file manager the selection is dropped on chooses copy or move; the main window moves.
  drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

void TThumbView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The double click replaces the second press: it opens the item, then the press it belongs
  // to is consumed.
  DblClick();
  justDoubleClicked_ = true;
  mousePressEvent(event);
}

// With no items every key is ignored, including those the base class would handle; the page keys
// act on the scroll bar of the scroll direction.
void TThumbView::keyPressEvent(QKeyEvent* event) {
  if (items_.empty()) return;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  QScrollBar* bar = VerticalScrolling() ? verticalScrollBar() : horizontalScrollBar();
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Opens like a double click; no mouse press follows, so none is to be consumed.
      DblClick();
      return;
    case Qt::Key_Space:
    case Qt::Key_Backspace:
      StepFile(event->key() == Qt::Key_Space ? 1 : -1);
      return;
    case Qt::Key_PageUp:
      bar->triggerAction(QAbstractSlider::SliderPageStepSub);
      return;
    case Qt::Key_PageDown:
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
      return;
    case Qt::Key_Home:
    case Qt::Key_End:
      HomeEnd(event->key() == Qt::Key_Home, ctrl);
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      ArrowKey(event->key(), shift);
      return;
    default:
      TWindowControl::keyPressEvent(event);
  }
}

// Starts next to the focused item, or at the first or last item when none has focus, and skips
// directories; with no file in that direction nothing changes. With focus at 3, directories at 4
// and 5 and a file at 6, Space selects 6.
void TThumbView::StepFile(int direction) {
  const int n = ItemCount();
  const int start = focusIndex_ >= 0 ? focusIndex_ + direction : (direction > 0 ? 0 : n - 1);
  for (int i = start; i >= 0 && i < n; i += direction) {
    if (items_[i].IsDirectory) continue;
    SelectOnly(i);
    return;
  }
}

void TThumbView::HomeEnd(bool home, bool ctrl) {
  const int n = ItemCount();
  int target;
  if (ctrl) {
    target = home ? 0 : n - 1;
  } else {
    // Without Ctrl, Home and End go to the ends of the focused line, k items long: with k = 4 and
    // focus at 9, Home selects 8 and End selects 11, or 9 when there are only 10 items.
    const int k = std::max(1, VerticalScrolling() ? columns_ : rows_);
    const int line = focusIndex_ / k;
    target = home ? line * k : std::min(n - 1, (line + 1) * k - 1);
  }
  SelectOnly(std::clamp(target, 0, n - 1));
}

bool TThumbView::ArrowKey(int key, bool shift) {
  const int n = ItemCount(), f = focusIndex_;
  int target = f;
  // In horizontal scrolling items run down columns of rows_ items, so Left and Right jump a column
  // and Up and Down step by one; without Shift a Left or Right past the items stays put. With
  // rows_ = 5, 12 items and focus at 9, Right keeps 9 and Shift+Right goes to 11.
  if (!VerticalScrolling()) {
    switch (key) {
      case Qt::Key_Left:
        if (shift || f - rows_ >= 0) target = f - rows_;
        break;
      case Qt::Key_Up:
        target = f - 1;
        break;
      case Qt::Key_Right:
        if (shift || f + rows_ < n) target = f + rows_;
        break;
      default:
        target = f + 1;
    }
  } else {
    // In vertical scrolling items run along rows, so Up and Down jump columns_ items, and the
    // clamp below takes Down from the last row to the last item.
    switch (key) {
      case Qt::Key_Left:
        target = f - 1;
        break;
      case Qt::Key_Up:
        target = f - columns_;
        break;
      case Qt::Key_Right:
        target = f + 1;
        break;
      default:
        target = f + columns_;
    }
  }
  target = std::clamp(target, 0, n - 1);
  if (!shift) {
    SelectOnly(target);
    return true;
  }
  // Shift extends from the anchor, which stays where it was.
  RepaintItem(focusIndex_);
  focusIndex_ = target;
  SelectRange(anchorIndex_ < 0 ? 0 : anchorIndex_, target);
  HighlightChange();
  return true;
}

}  // namespace pixolet
