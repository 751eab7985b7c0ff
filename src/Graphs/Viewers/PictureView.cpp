/*
 * Implements the shared image view: loading, painting a still picture or animation frames, the
 * right-click menus and drag panning. A load either fills picture_, after which PictureChanged
 * sets the content size and drag cursor and repaints, or starts the GIF animator, which hands
 * frames back through queued calls on the widget's thread. Painting covers the client: a still
 * picture is centred per axis when smaller or read from the scroll position when larger, an
 * animation is drawn in animationRect_, and the rest is background. Panning keeps the mouse and
 * scroll positions of the press and scrolls by the mouse's offset from them.
 */
#include "Graphs/Viewers/PictureView.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include "Graphs/Gif/GifAnimation.h"
#include "Graphs/Gif/GifAnimator.h"
#include "Graphs/View/ViewFit.h"
#include "platform/graphics/QImageView.h"

namespace pixolet {

namespace {

// The kinds DragCursorKind gives: 101 wider and taller, 102 only wider, 103 only taller.
Qt::CursorShape ShapeOf(int dragCursor) {
  switch (dragCursor) {
    case 101:
      return Qt::SizeAllCursor;
    case 102:
      return Qt::SizeHorCursor;
    case 103:
      return Qt::SizeVerCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace

QImage BitmapRegion(const TBitmap& bitmap, const QRect& rect) {
  // Clipped to the bitmap, so a rectangle reaching past an edge is cut; nothing left gives a null
  // image.
  const QRect r = rect.intersected(QRect(0, 0, bitmap.Width(), bitmap.Height()));
  if (r.isEmpty()) return {};
  const uchar* first = bitmap.ScanLine(r.top()) + r.left() * 3;
  // Points into the bitmap's rows with its stride, so it stays valid only while the bitmap is
  // unchanged; Format_BGR888 reads each 3-byte pixel in blue, green, red order.
  return QImage(first, r.width(), r.height(), bitmap.BytesPerLine(), QImage::Format_BGR888);
}

TPictureView::TPictureView(QWidget* parent)
    : TWindowControl(parent), gif_(std::make_unique<TGifImage>()) {
  SetShowScrollBars(false);
  setBackgroundRole(QPalette::Button);
  // Runs each animator step later on the widget's thread through the event queue.
  auto post = [this](std::function<void()> step) {
    // Dropped by Qt when the view is gone before the step runs.
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
  };
  animator_ = std::make_unique<TGifAnimator>(post, [this](const TBitmap& f) { ShowFrame(f); });
}

TPictureView::~TPictureView() {
  animator_.reset();  // before the GIF it plays
}

bool TPictureView::Animating() const {
  return animator_->Running();
}

void TPictureView::SetFileName(const std::string& name) {
  EndDrag();
  // The drag ends even when the name is unchanged.
  if (name == fileName_) return;
  fileName_ = name;
  Reload();
}

void TPictureView::Reload() {
  EndDrag();
  StopAnimation();
  // A new picture starts at its top-left.
  ScrollTo(0, 0);
  Load();
}

void TPictureView::SetShrinkIfLarger(bool on) {
  if (on == shrinkIfLarger_) return;
  shrinkIfLarger_ = on;
  Reload();
}

void TPictureView::SetStretchIfSmaller(bool on) {
  if (on == stretchIfSmaller_) return;
  stretchIfSmaller_ = on;
  Reload();
}

void TPictureView::Load() {
  const QSize client = viewport()->size();
  // The viewport's current size is the client the fit is computed for.
  TViewPictureRequest request{fileName_,       client.width(),    client.height(),
                              shrinkIfLarger_, stretchIfSmaller_, UsesLoaderFramework()};
  TViewPictureResult result;
  try {
    result = LoadViewPicture(request, *gif_, picture_);
  } catch (...) {
    PictureChanged();
    PictureLoaded(TViewPictureResult());
    throw;
  }
  if (result.Animation) {
    picture_.SetSize(0, 0);
    // With no content the scroll range collapses; the frames are placed by animationRect_ instead.
    SetContentSize(0, 0);
    UpdateScrollRange();
    animationSize_ = QSize(gif_->Width(), gif_->Height());
    PlaceAnimation();
    // The whole client shows the background until the first frame arrives.
    frame_ = QImage();
    viewport()->update();
    // Subclasses are told before the animator starts.
    PictureLoaded(result);
    animator_->Start(*gif_);
    return;
  }
  PictureChanged();
  PictureLoaded(result);
  if (!result.Messages.empty()) ShowMessages(result.Messages);
}

void TPictureView::PlaceAnimation() {
  const QSize client = viewport()->size();
  // For example, an unfitted 400 x 300 GIF in a 600 x 500 client gets offsets (600 - 400) div 2 =
  // 100 and (500 - 300) div 2 = 100.
  const TViewFit fit = FitToView(animationSize_.width(), animationSize_.height(), client.width(),
                                 client.height(), shrinkIfLarger_, stretchIfSmaller_);
  animationFitted_ = fit.Fitted;
  animationRect_ = QRect(CentredOffset(fit.Width, client.width()),
                         CentredOffset(fit.Height, client.height()), fit.Width, fit.Height);
}

void TPictureView::resizeEvent(QResizeEvent* event) {
  TWindowControl::resizeEvent(event);
  // Only an animation keeps a stored rectangle; a still picture is placed at paint time by
  // PictureRect.
  if (Animating()) PlaceAnimation();
}

void TPictureView::ShowMessages(const std::vector<std::string>& messages) {
  for (const std::string& message : messages)
    QMessageBox::information(this, QCoreApplication::applicationName(),
                             QString::fromStdString(message));
}

void TPictureView::StopAnimation() {
  animator_->Stop();
  // Without a frame, the next animation paints background until its own first frame arrives.
  frame_ = QImage();
}

void TPictureView::ShowFrame(const TBitmap& frame) {
  // A copy: the animator draws the next frame into the same bitmap.
  frame_ = QImageView(frame).copy();
  // Only the animation's rectangle is repainted.
  viewport()->update(animationRect_);
}

void TPictureView::PictureChanged() {
  // Made 24-bit because painting reads three bytes a pixel through BitmapRegion; an empty picture
  // is left alone.
  if (!picture_.Empty()) picture_.SetPixelFormat(TPixelFormat::pf24bit);
  UpdateScrollRange();
  viewport()->update();
}

void TPictureView::UpdateScrollRange() {
  SetContentSize(picture_.Width(), picture_.Height());
  const QSize client = viewport()->size();
  // For example, an 800 x 600 picture in a 500 x 700 client is only wider, giving 102.
  dragCursor_ =
      DragCursorKind(picture_.Width(), picture_.Height(), client.width(), client.height());
  TWindowControl::UpdateScrollRange();
}

QRect TPictureView::PictureRect() const {
  const QSize client = viewport()->size();
  // For example, a 300-wide picture in a 500-wide client starts at 100, and an 800-wide one at 0.
  return QRect(CentredOffset(ContentWidth(), client.width()),
               CentredOffset(ContentHeight(), client.height()), ContentWidth(), ContentHeight());
}

void TPictureView::PaintPicture(QPainter& painter) {
  const QRect client = viewport()->rect();
  if (Animating()) {
    QRegion around(client);
    // Background covers the client outside the animation's rectangle, and inside it until the
    // first frame arrives.
    around -= animationRect_;
    for (const QRect& r : around) FillBackground(painter, r);
    if (frame_.isNull())
      FillBackground(painter, animationRect_);
    else if (animationFitted_)
      painter.drawImage(animationRect_, frame_);
    else
      painter.drawImage(animationRect_.topLeft(), frame_);
    return;
  }
  // Per axis: centred when smaller, else from the scroll position.
  const QRect placed = PictureRect();
  // Clipped to the client: an 800 x 300 picture in a 500 x 400 client is placed at (0, 50) and
  // shown 500 x 300.
  const QRect shown(placed.left(), placed.top(), std::min(placed.width(), client.width()),
                    std::min(placed.height(), client.height()));
  // Background is painted only where the picture does not cover the client.
  if (!shown.contains(client)) {
    QRegion around(client);
    around -= shown;
    for (const QRect& r : around) FillBackground(painter, r);
  }
  if (picture_.Empty()) return;
  // On an axis where the picture starts at 0 (not smaller than the client), the source starts at
  // the scroll offset; on a centred axis it starts at 0.
  const QRect source(placed.left() == 0 ? ScrollX() : 0, placed.top() == 0 ? ScrollY() : 0,
                     shown.width(), shown.height());
  painter.drawImage(shown.topLeft(), BitmapRegion(picture_, source));
}

void TPictureView::PaintContents(QPainter& painter) {
  PaintPicture(painter);
}

void TPictureView::PopUpAt(const QPoint& clientPoint) {
  // Chosen by whether the click falls on the picture; a null pointer, for a menu destroyed or
  // never set, opens nothing.
  QMenu* menu = PictureRect().contains(clientPoint) ? ImagePopUp.data() : ClientPopUp.data();
  if (menu) menu->popup(viewport()->mapToGlobal(clientPoint));
}

void TPictureView::SetDragShape(bool dragging) {
  if (dragging)
    viewport()->setCursor(ShapeOf(dragCursor_));
  else
    viewport()->unsetCursor();
}

void TPictureView::EndDrag() {
  // Nothing to end when no pan is running.
  if (!panning_) return;
  panning_ = false;
  SetDragShape(false);
}

void TPictureView::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    PopUpAt(at);
  } else if (event->button() == Qt::LeftButton) {
    // Every left press shows the drag cursor, but panning starts only when the picture is larger
    // than the viewport in some direction.
    SetDragShape(true);
    if (picture_.Width() > viewport()->width() || picture_.Height() > viewport()->height()) {
      panning_ = true;
      dragMouse_ = at;
      dragScroll_ = QPoint(ScrollX(), ScrollY());
    }
  }
  event->accept();
}

void TPictureView::mouseMoveEvent(QMouseEvent* event) {
  if (!panning_) return;
  const QPoint at = event->position().toPoint();
  // Scrolls against the mouse: from scroll 100, a drag 30 pixels right gives 70, so the picture
  // follows the mouse.
  ScrollTo(dragMouse_.x() + dragScroll_.x() - at.x(), dragMouse_.y() + dragScroll_.y() - at.y());
}

void TPictureView::mouseReleaseEvent(QMouseEvent* event) {
  // Only the left button's release ends a pan.
  if (event->button() != Qt::LeftButton) return;
  panning_ = false;
  SetDragShape(false);
  viewport()->update();
}

}  // namespace pixolet
