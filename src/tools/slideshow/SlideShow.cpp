/*
 * Shows the slideshow picture. LoadPicture gets a decoded bitmap from Source at the control's size
 * and passes it to the surface. PlayTransition draws each frame on the surface, stretches it into
 * screen_ and paints it, pacing frames by a clock while a local event pump keeps painting and
 * timers running. paintEvent shows screen_ while playing_ is set, and the placed full-resolution
 * picture otherwise.
 */
#include "tools/slideshow/SlideShow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QThread>

#include "platform/graphics/QImageView.h"
#include "tools/slideshow/transitions/Transitions.h"

namespace pixolet {

TSlideShow::TSlideShow(QWidget* parent) : QWidget(parent) {
  // Opaque: every paint covers the whole control, so nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
}

// The control's size is part of the request, so after a resize a prefetched picture no longer
// matches and is decoded again.
TSlideRequest TSlideShow::RequestFor(const std::string& file) const {
  return {file, width(), height(), surface_.ShrinkIfLarger};
}

void TSlideShow::LoadPicture(const std::string& file) {
  // Source runs before the surface changes, so a throw leaves the current picture in place.
  TBitmap picture = Source(RequestFor(file));
  surface_.LoadPicture(std::move(picture), width(), height());
}

void TSlideShow::PlayTransition() {
  framesShown_ = 0;
  const std::vector<int> frames = surface_.Frames();
  if (!frames.empty() && width() > 0 && height() > 0) {
    surface_.BeginTransition();
    screen_.SetPixelFormat(TPixelFormat::pf32bit);
    // screen_ follows the control's size, so paintEvent's draw at 0,0 covers the whole control.
    if (screen_.Width() != width() || screen_.Height() != height())
      screen_.SetSize(width(), height());
    playing_ = true;
    QElapsedTimer clock;
    clock.start();
    for (size_t i = 0; i < frames.size(); ++i) {
      surface_.DrawFrame(frames[i]);
      StretchFrame(surface_.Work(), screen_);
      // The frame is painted at once instead of queued, so it is on screen before its wait starts.
      repaint();
      ++framesShown_;
      // The frame stays up for its time; paints and timers run meanwhile, input waits.
      const qint64 due = static_cast<qint64>(i + 1) * FrameMilliseconds;
      while (clock.elapsed() < due) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        if (clock.elapsed() < due) QThread::msleep(1);
      }
    }
    playing_ = false;
  }
  // With playing_ cleared, this paint shows the picture at full resolution.
  update();
}

void TSlideShow::Clear() {
  surface_.Clear();
  screen_ = TBitmap();
  update();
}

void TSlideShow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (playing_ && !screen_.Empty()) {
    painter.drawImage(0, 0, QImageView(static_cast<const TBitmap&>(screen_)));
    return;
  }
  const TRect r = surface_.PictureRect();
  const QRect place(r.Left, r.Top, r.Width(), r.Height());
  // Black around the picture only: the picture's area is drawn once.
  painter.setClipRegion(QRegion(rect()).subtracted(QRegion(place)));
  painter.fillRect(rect(), Qt::black);
  painter.setClipping(false);
  // Without a picture the control stays black.
  if (surface_.Picture().Empty() || place.isEmpty()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(place, QImageView(surface_.Picture()));
}

void TSlideShow::resizeEvent(QResizeEvent* event) {
  surface_.Resize(width(), height());
  QWidget::resizeEvent(event);
}

void TSlideShow::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left-button release inside the control counts, so a drag that ends outside it does not
  // advance.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
    OnClick(this);
}

}  // namespace pixolet
