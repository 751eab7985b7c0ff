/*
 * Draws a bitmap at the chosen zoom on top of TImageView's scrolling. UpdateScrollRange turns the
 * zoom into a scale, rebuilds the reduced copy when that scale is below 1 and sets the content
 * size. PaintContents then draws the visible part, either from the reduced copy or as blocks of
 * picture pixels. User scrolling by drag, wheel or scroll bars ends in Scrolled, which reports to
 * OnScroll; Ctrl with the wheel only reports a step through OnZoomStep and leaves the zoom to the
 * owner.
 */
#include "tools/ZoomPane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "Graphs/View/ViewFit.h"

namespace pixolet {

TZoomPane::TZoomPane(QWidget* parent) : TImageView(parent) {
  SetColor(Qt::white);
}

void TZoomPane::SetZoom(int percent) {
  if (percent == zoom_) return;
  // The share is read before the range changes and restored after, so the same part of the picture
  // stays in view. A negative percent becomes kFit.
  const double x = ScrollShareX(), y = ScrollShareY();
  zoom_ = std::max(percent, 0);
  UpdateScrollRange();
  ScrollToShare(x, y);
  viewport()->update();
}

void TZoomPane::ShowPicture(const TBitmap& bitmap) {
  // The old reduced copy belongs to the previous picture; emptying it makes UpdateScrollRange
  // build a new one.
  reduced_ = TBitmap();
  ShowBitmap(bitmap);
}

void TZoomPane::Clear() {
  ShowPicture(TBitmap());
}

void TZoomPane::UpdateScrollRange() {
  const int w = picture_.Width(), h = picture_.Height();
  const QSize client = viewport()->size();
  if (zoom_ == kFit)
    scale_ = w > 0 && h > 0 && client.width() > 0 && client.height() > 0
                 ? std::min({1.0, double(client.width()) / w, double(client.height()) / h})
                 : 1.0;
  else
    scale_ = zoom_ / 100.0;
  // Each axis gets at least one pixel when the picture has any, and 0 for an empty picture.
  const int cw = w > 0 ? std::max(1, int(std::lround(w * scale_))) : 0;
  const int ch = h > 0 ? std::max(1, int(std::lround(h * scale_))) : 0;
  // The reduced copy is redrawn only when its size no longer matches, so repeated calls at one
  // scale reuse it.
  if (scale_ < 1.0 && !picture_.Empty() && (reduced_.Width() != cw || reduced_.Height() != ch)) {
    reduced_ = TBitmap();
    reduced_.SetSize(cw, ch);
    picture_.StretchDraw(reduced_, {0, 0, cw, ch}, true);
  }
  SetContentSize(cw, ch);
  TWindowControl::UpdateScrollRange();
}

void TZoomPane::PaintContents(QPainter& painter) {
  const QRect client = viewport()->rect();
  const QRect placed(CentredOffset(ContentWidth(), client.width()),
                     CentredOffset(ContentHeight(), client.height()), ContentWidth(),
                     ContentHeight());
  const QRect shown(placed.left(), placed.top(), std::min(placed.width(), client.width()),
                    std::min(placed.height(), client.height()));
  QRegion around(client);
  around -= shown;
  for (const QRect& r : around) FillBackground(painter, r);
  // The background is filled around the shown rectangle first, so an empty pane is all background.
  if (picture_.Empty() || shown.isEmpty()) return;
  // The visible part in content coordinates.
  const int cx = placed.left() == 0 ? ScrollX() : 0, cy = placed.top() == 0 ? ScrollY() : 0;
  if (scale_ < 1.0) {
    painter.drawImage(shown.topLeft(),
                      BitmapRegion(reduced_, QRect(cx, cy, shown.width(), shown.height())));
    return;
  }
  // Enlarged by a whole factor: each picture pixel a square of f x f.
  const int f = std::max(1, int(std::lround(scale_)));
  // The source pixels covering the view are rounded outward. At f 2, cx 5 and a 300-pixel-wide
  // view, columns 2 to 152 are taken and drawn from 1 pixel left of the view, and the clip cuts
  // the overhang.
  const int x0 = cx / f, y0 = cy / f;
  const int x1 = std::min(picture_.Width(), (cx + shown.width() + f - 1) / f);
  const int y1 = std::min(picture_.Height(), (cy + shown.height() + f - 1) / f);
  const QImage part = BitmapRegion(picture_, QRect(x0, y0, x1 - x0, y1 - y0));
  painter.save();
  painter.setClipRect(shown, Qt::IntersectClip);
  painter.drawImage(
      QRect(shown.left() - cx % f, shown.top() - cy % f, (x1 - x0) * f, (y1 - y0) * f), part);
  painter.restore();
}

double TZoomPane::ScrollShareX() const {
  // 0 when there is no scroll range, so a pane whose picture fits reports position 0.
  return MaxScrollX() > 0 ? double(ScrollX()) / MaxScrollX() : 0.0;
}

double TZoomPane::ScrollShareY() const {
  return MaxScrollY() > 0 ? double(ScrollY()) / MaxScrollY() : 0.0;
}

void TZoomPane::ScrollToShare(double x, double y) {
  ScrollTo(int(std::lround(x * MaxScrollX())), int(std::lround(y * MaxScrollY())));
}

void TZoomPane::Scrolled() {
  if (OnScroll) OnScroll(*this);
}

void TZoomPane::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  // Dragging starts only with the left button and only when there is something to scroll; any
  // button takes focus.
  if (event->button() == Qt::LeftButton && (MaxScrollX() > 0 || MaxScrollY() > 0)) {
    dragging_ = true;
    dragMouse_ = event->position().toPoint();
    dragScroll_ = QPoint(ScrollX(), ScrollY());
    viewport()->setCursor(Qt::SizeAllCursor);
  }
  event->accept();
}

void TZoomPane::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = event->position().toPoint();
  // The scroll moves by the opposite of the mouse's travel since the press, so the picture follows
  // the pointer.
  ScrollTo(dragMouse_.x() + dragScroll_.x() - at.x(), dragMouse_.y() + dragScroll_.y() - at.y());
  Scrolled();
}

void TZoomPane::mouseReleaseEvent(QMouseEvent* event) {
  // Only the left button's release ends a drag.
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  viewport()->unsetCursor();
}

void TZoomPane::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // Only the sign of the vertical wheel delta counts, so each event gives a single step. The
    // event is accepted, and the pane does not scroll.
    if (OnZoomStep && event->angleDelta().y() != 0)
      OnZoomStep(*this, event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
    return;
  }
  // A plain wheel scrolls through the base class, and then the owner is told.
  TWindowControl::wheelEvent(event);
  Scrolled();
}

void TZoomPane::scrollContentsBy(int dx, int dy) {
  // Moves of the scroll bars are reported through here as well.
  TWindowControl::scrollContentsBy(dx, dy);
  Scrolled();
}

}  // namespace pixolet
