// The zooming view's area-zoom mode: painting the source rectangle over the client with the
// navigator border, and the mouse (left drag pans, right drag selects); double click shows the
// whole picture again in both modes.

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <vector>

#include "Graphs/View/AreaZoom.h"
#include "Graphs/Viewers/ZImageView.h"

namespace pixolet {

namespace {

// Copies a left, top, right, bottom rectangle into QRect's position-and-size form, taking the size
// from TRect's own Width and Height.
QRect ToQRect(const TRect& r) {
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// A rectangle of one picture on another of other size showing the same.
TRect Rescaled(const TRect& r, const TBitmap& from, const TBitmap& to) {
  // The same bitmap already uses the rectangle's coordinates, so nothing is rescaled.
  if (&from == &to) return r;
  auto x = [&](int v) { return static_cast<int>(int64_t{v} * to.Width() / from.Width()); };
  auto y = [&](int v) { return static_cast<int>(int64_t{v} * to.Height() / from.Height()); };
  // Each side keeps at least one pixel, so a small area mapped onto a smaller picture never ends
  // up empty: from 1000 to 100 pixels wide, Left 10 and Right 15 both map to 1, so Right becomes
  // 2.
  return {x(r.Left), y(r.Top), std::max(x(r.Right), x(r.Left) + 1),
          std::max(y(r.Bottom), y(r.Top) + 1)};
}

// The source rectangle of a 24-bit picture stretched to a target size, nearest pixel.
QImage Zoomed(const TBitmap& picture, const TRect& source, int width, int height) {
  QImage out(width, height, QImage::Format_RGB32);
  std::vector<int> column(static_cast<size_t>(width));
  // Column offsets are worked out once for all rows, three bytes per pixel, and clamped so that
  // rounding never reads past the picture: Left 10, source width 5, target width 20 gives x 7 the
  // column 10 + 35 / 20 = 11, offset 33.
  for (int x = 0; x < width; ++x)
    column[x] = 3 * std::clamp(source.Left + static_cast<int>(int64_t{x} * source.Width() / width),
                               0, picture.Width() - 1);
  for (int y = 0; y < height; ++y) {
    const int row = std::clamp(source.Top + static_cast<int>(int64_t{y} * source.Height() / height),
                               0, picture.Height() - 1);
    const uint8_t* src = picture.ScanLine(row);
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = src + column[x];
      // The pixel's three bytes are taken in reverse order, because qRgb expects red first.
      dst[x] = qRgb(p[2], p[1], p[0]);
    }
  }
  return out;
}

}  // namespace

void TZImageView::PaintContents(QPainter& painter) {
  if (zoomEnabled_)
    PaintZoomed(painter);
  else
    PaintPicture(painter);
}

void TZImageView::PaintZoomed(QPainter& painter) {
  const QSize client = viewport()->size();
  // With no source area or no picture, only the background is painted.
  if (zoomSource_.Width() == 0 || picture_.Empty()) {
    FillBackground(painter, viewport()->rect());
    return;
  }
  const TRect target = ZoomTarget(client.width(), client.height(), showBorder_, borderWidth_);
  // AdjustZoomSource may change zoomSource_ to suit the target; a false result only beeps, and
  // painting goes on with the source it left.
  if (!AdjustZoomSource(zoomSource_, target, picture_.Width(), picture_.Height(), keepAspect_))
    QApplication::beep();
  if (target.Width() > 0 && target.Height() > 0 && zoomSource_.Width() > 0 &&
      zoomSource_.Height() > 0) {
    // This is checked before sampling so that a decode with more pixels can start; this paint
    // still uses what the reference holds now.
    ZoomNeedsPixels(target);
    // An enlarged area samples the picture's own pixels where the reference holds them.
    const bool enlarged = target.Width() > zoomSource_.Width();
    // Rescaled maps the source from working-image coordinates to those of the sampled picture, and
    // returns it unchanged when that picture is picture_ itself.
    const TBitmap& from = enlarged ? ZoomPicture() : picture_;
    painter.drawImage(
        0, 0, Zoomed(from, Rescaled(zoomSource_, picture_, from), target.Width(), target.Height()));
  }
  if (!showBorder_) return;
  const TZoomNavigator n = ZoomNavigator(client.width(), client.height(), borderWidth_, zoomSource_,
                                         picture_.Width(), picture_.Height());
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  // Rectangles as GDI draws them: the pen on the edges, right and bottom exclusive.
  auto box = [&painter](const TRect& r) {
    if (r.Width() > 0 && r.Height() > 0) painter.drawRect(ToQRect(r).adjusted(0, 0, -1, -1));
  };
  box(n.RightStrip);
  box(n.BottomStrip);
  painter.setBrush(QColor(192, 192, 192));
  box(n.Corner);
  box(n.HorzThumb);
  box(n.VertThumb);
  // The selection is drawn in client coordinates, from the press to the last move.
  if (zoomMouse_ == zmSelecting) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(QRect(pressPoint_, lastPoint_).normalized());
  }
}

void TZImageView::mousePressEvent(QMouseEvent* event) {
  if (zoomEnabled_) {
    ZoomPress(event);
  } else {
    // The base class handles the press first, so Panning() already tells FileDragPress whether the
    // press began a pan of a large picture.
    TPictureView::mousePressEvent(event);
    FileDragPress(event);
  }
}

void TZImageView::mouseMoveEvent(QMouseEvent* event) {
  if (zoomEnabled_)
    ZoomMove(event);
  else if (!FileDragMove(event))
    TPictureView::mouseMoveEvent(event);
}

void TZImageView::mouseReleaseEvent(QMouseEvent* event) {
  // Cleared on every release, so a later move without a new press never starts a file drag.
  fileDragPending_ = false;
  if (zoomEnabled_)
    ZoomRelease(event);
  else
    TPictureView::mouseReleaseEvent(event);
}

// Resets the area in both modes; accepting the event keeps it from going on to the base class.
void TZImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  ResetZoomSource();
  event->accept();
}

void TZImageView::ZoomPress(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  pressPoint_ = lastPoint_ = at;
  if (event->button() == Qt::LeftButton) {
    zoomMouse_ = zmPanning;
    SetDragShape(true);
  } else if (event->button() == Qt::RightButton && zoomSource_.Width() >= 2) {
    zoomMouse_ = zmSelecting;
  }
  event->accept();
}

void TZImageView::ZoomMove(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (zoomMouse_ == zmPanning) {
    const QSize client = viewport()->size();
    const TRect target = ZoomTarget(client.width(), client.height(), showBorder_, borderWidth_);
    // The pan uses the movement since the last move, not since the press, which is why lastPoint_
    // is updated after each step.
    zoomSource_ = PanZoomSource(zoomSource_, target, at.x() - lastPoint_.x(),
                                at.y() - lastPoint_.y(), picture_.Width(), picture_.Height());
    lastPoint_ = at;
    // repaint paints at once, while update waits for the event loop.
    if (ForceRepaint)
      viewport()->repaint();
    else
      viewport()->update();
  } else if (zoomMouse_ == zmSelecting) {
    lastPoint_ = at;
    viewport()->update();
  }
}

void TZImageView::ZoomRelease(QMouseEvent* event) {
  const QSize client = viewport()->size();
  const TRect target = ZoomTarget(client.width(), client.height(), showBorder_, borderWidth_);
  QPoint at = event->position().toPoint();
  // The release point is clamped to the target's right and bottom, so a selection cannot reach
  // into the navigator border.
  at.setX(std::min(at.x(), target.Right));
  at.setY(std::min(at.y(), target.Bottom));
  if (zoomMouse_ == zmSelecting) {
    zoomSource_ =
        ZoomToSelection(zoomSource_, target, {pressPoint_.x(), pressPoint_.y(), at.x(), at.y()});
  } else if (zoomMouse_ == zmPanning) {
    SetDragShape(false);
  }
  // Every release ends the mouse mode, including one whose press started nothing.
  zoomMouse_ = zmIdle;
  viewport()->update();
}

}  // namespace pixolet
