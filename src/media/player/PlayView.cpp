/*
 * Shows a media file in a viewport: a TInplacePlayer transport bar runs across the bottom, with a
 * black TBlackPanel above it that is placed and shown only once the bar reports an opened video.
 * Selecting a file resets the bar and hands it the name. Resizes and the fit options lay the panel
 * out again through LayoutVideo, and PaintContents draws a note when the bar's manager has no
 * back-end for the file.
 */
#include "media/player/PlayView.h"

#include <QPainter>
#include <QResizeEvent>
#include <stdexcept>

#include "Graphs/ImageOps/Resample.h"
#include "media/player/InplacePlayer.h"

namespace pixolet {

TBlackPanel::TBlackPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("VideoPanel");
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setAutoFillBackground(true);
}

void TBlackPanel::SetSuppressErase(bool on) {
  suppressErase_ = on;
  // With erase suppressed, Qt neither fills the background nor clears the widget before painting,
  // and paintEvent draws nothing, so only what is drawn onto the panel covers it.
  setAutoFillBackground(!on);
  setAttribute(Qt::WA_OpaquePaintEvent, on);
}

void TBlackPanel::paintEvent(QPaintEvent*) {}

TPlayView::TPlayView(QWidget* parent) : TPlayView(parent, TBackendFactory()) {}

TPlayView::TPlayView(QWidget* parent, TBackendFactory factory) : TWindowControl(parent) {
  setObjectName("MediaView");
  panel_ = new TBlackPanel(viewport());
  panel_->hide();
  bar_ = new TInplacePlayer(viewport(), std::move(factory));
  bar_->SetDisplayPanel(panel_);
  bar_->OnVideoOpened = [this](TInplacePlayer&) { LayoutVideo(); };
  PlaceBar();
}

TPlayView::~TPlayView() {
  bar_->Reset();
}

void TPlayView::PlaceBar() {
  const QRect client = viewport()->rect();
  bar_->setGeometry(0, client.height() - TInplacePlayer::kBarHeight, client.width(),
                    TInplacePlayer::kBarHeight);
}

void TPlayView::SetFileName(const std::string& name) {
  if (name == fileName_) return;
  // Hide and reset before taking the new name, so the old file's panel and playback do not outlive
  // it.
  panel_->hide();
  bar_->Reset();
  fileName_ = name;
  bar_->SetFileName(name);
  viewport()->update();
}

void TPlayView::SetShrinkIfLarger(bool on) {
  if (on == shrinkIfLarger_) return;
  shrinkIfLarger_ = on;
  if (bar_->Playing() && bar_->HasVideo()) LayoutVideo();
}

void TPlayView::SetStretchIfSmaller(bool on) {
  if (on == stretchIfSmaller_) return;
  stretchIfSmaller_ = on;
  if (bar_->Playing() && bar_->HasVideo()) LayoutVideo();
}

void TPlayView::SaveFrame(const std::string& fileName) {
  const QImage frame = bar_->CaptureFrame();
  // Throws for an empty capture as well as for a failed save, with the same message.
  if (frame.isNull() || !frame.save(QString::fromStdString(fileName), "BMP"))
    throw std::runtime_error("Cannot create file \"" + fileName + "\".");
}

QString TPlayView::Note() const {
  if (fileName_.empty() || bar_->Manager().Current()) return {};
  return "Playing this kind of file is not supported yet";
}

void TPlayView::resizeEvent(QResizeEvent* event) {
  TWindowControl::resizeEvent(event);
  PlaceBar();
  panel_->SetSuppressErase(bar_->HasVideo());
  if (bar_->HasVideo()) LayoutVideo();
}

void TPlayView::PaintContents(QPainter& painter) {
  TWindowControl::PaintContents(painter);
  const QString note = Note();
  if (note.isEmpty()) return;
  QRect area = viewport()->rect();
  area.setBottom(area.bottom() - TInplacePlayer::kBarHeight);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, note);
}

void TPlayView::LayoutVideo() {
  const TVideoRect video = bar_->GetVideoRect();
  int width = video.Width(), height = video.Height();
  const QRect client = viewport()->rect();
  // 80 pixels are kept free in each direction, 40 per side once centred. With shrinking on, a
  // 1024x768 video in an 800x600 view (720x520 available) is fitted; with stretching on, a video
  // is fitted only when it is smaller in both directions.
  const int availableWidth = client.width() - 80, availableHeight = client.height() - 80;
  const bool fit = (shrinkIfLarger_ && (availableWidth < width || availableHeight < height)) ||
                   (stretchIfSmaller_ && availableWidth > width && availableHeight > height);
  if (fit) {
    const TFittedSize size = FitSize(width, height, availableWidth, availableHeight);
    width = size.Width;
    height = size.Height;
  }
  // Centred horizontally, and vertically within the area above the bar.
  panel_->setGeometry((client.width() - width) / 2,
                      (client.height() - TInplacePlayer::kBarHeight - height) / 2, width, height);
  panel_->show();
  bar_->SetDisplay(panel_, width, height);
}

}  // namespace pixolet
