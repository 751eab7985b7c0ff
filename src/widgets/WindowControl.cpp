#include "widgets/WindowControl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace pixolet {

TWindowControl::TWindowControl(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setFocusPolicy(Qt::StrongFocus);
  color_ = palette().color(QPalette::Base);
  // Painting covers every pixel; erasing first would only flicker.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAutoFillBackground(false);
  resize(200, 200);
  // Until the first range update there is nothing to scroll.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TWindowControl::SetBackground(const QImage& background) {
  background_ = background;
  RebuildBackgroundCache();
  viewport()->update();
}

void TWindowControl::SetColor(const QColor& color) {
  color_ = color;
  viewport()->update();
}

void TWindowControl::SetShowScrollBars(bool show) {
  const int x = scrollX_, y = scrollY_;
  showScrollBars_ = show;
  UpdateScrollRange();
  ScrollTo(x, y);
}

void TWindowControl::SetContentSize(int width, int height) {
  contentWidth_ = std::max(0, width);
  contentHeight_ = std::max(0, height);
}

void TWindowControl::BeginUpdate() {
  updating_ = true;
}

void TWindowControl::EndUpdate() {
  updating_ = false;
  UpdateScrollRange();
  viewport()->update();
}

void TWindowControl::UpdateScrollRange() {
  const QSize client = viewport()->size();
  maxScrollX_ = std::max(0, contentWidth_ - client.width());
  maxScrollY_ = std::max(0, contentHeight_ - client.height());
  scrollX_ = std::min(scrollX_, maxScrollX_);
  scrollY_ = std::min(scrollY_, maxScrollY_);
  auto policy = [this](int max) {
    return showScrollBars_ && max > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  };
  SyncBars();
  // Showing or hiding a bar resizes the client area, which comes back here through resizeEvent.
  setHorizontalScrollBarPolicy(policy(maxScrollX_));
  setVerticalScrollBarPolicy(policy(maxScrollY_));
}

void TWindowControl::SyncBars() {
  syncing_ = true;
  horizontalScrollBar()->setRange(0, maxScrollX_);
  verticalScrollBar()->setRange(0, maxScrollY_);
  horizontalScrollBar()->setSingleStep(lineStep_);
  verticalScrollBar()->setSingleStep(lineStep_);
  horizontalScrollBar()->setPageStep(pageStep_);
  verticalScrollBar()->setPageStep(pageStep_);
  horizontalScrollBar()->setValue(scrollX_);
  verticalScrollBar()->setValue(scrollY_);
  syncing_ = false;
}

void TWindowControl::ScrollTo(int x, int y) {
  scrollX_ = std::clamp(x, 0, maxScrollX_);
  scrollY_ = std::clamp(y, 0, maxScrollY_);
  SyncBars();
  viewport()->update();
}

void TWindowControl::scrollContentsBy(int, int) {
  // The bars step by LineStep and PageStep within 0..maximum; their value is the position.
  if (syncing_) return;
  scrollX_ = horizontalScrollBar()->value();
  scrollY_ = verticalScrollBar()->value();
  viewport()->update();
}

void TWindowControl::wheelEvent(QWheelEvent* event) {
  // One notch is 120; the content moves by the delta in pixels, bars shown or not.
  ScrollTo(scrollX_, scrollY_ - event->angleDelta().y());
  event->accept();
}

void TWindowControl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  RebuildBackgroundCache();
  UpdateScrollRange();
  viewport()->update();
}

void TWindowControl::RebuildBackgroundCache() {
  if (background_.isNull() || viewport()->size().isEmpty()) {
    backgroundCache_ = QImage();
    return;
  }
  backgroundCache_ = QImage(viewport()->size(), QImage::Format_RGB32);
  QPainter p(&backgroundCache_);
  p.drawTiledPixmap(backgroundCache_.rect(), QPixmap::fromImage(background_));
}

void TWindowControl::FillBackground(QPainter& painter, const QRect& rect) {
  if (SolidBackground() || backgroundCache_.isNull())
    painter.fillRect(rect, color_);
  else
    painter.drawImage(rect.topLeft(), backgroundCache_, rect);
}

void TWindowControl::PaintContents(QPainter& painter) {
  FillBackground(painter, viewport()->rect());
}

void TWindowControl::paintEvent(QPaintEvent* event) {
  if (updating_) return;
  QPainter painter(viewport());
  // The region to repaint, in the viewport's coordinates: subclasses may skip what lies outside.
  painter.setClipRegion(event->region());
  PaintContents(painter);
}

}  // namespace pixolet
