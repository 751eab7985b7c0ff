/*
 * Paints the transport bar off-screen from cells of the PLAYER skin, turns mouse presses into
 * play/pause or a drag along the track, and forwards commands to the owned TPlayManager, which
 * calls back through the TPlayBar overrides. A repeating timer polls the manager to move the knob;
 * settle_ restarts that timer after a delay, and pressing on the track stops it. Each command runs
 * through Command, so a std::exception is reported rather than leaving the Qt event handler.
 */
#include "media/player/InplacePlayer.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "media/audio/AudioBackends.h"
#include "media/audio/StreamOutput.h"
#include "media/player/BarGeometry.h"
#include "media/player/QueuedPost.h"

// The skin is compiled into this static library; naming its resource keeps the linker from
// dropping it. Outside any namespace, as the macro requires.
static void InitPlayerResources() {
  Q_INIT_RESOURCE(player);
}

namespace pixolet {

namespace {

// The cells of the skin along x.
constexpr int kTrackLeft = 0, kTrackMiddle = 16, kTrackRight = 48, kKnob = 64, kKnobDown = 80;
constexpr int kPlayUp = 96, kPlayDown = 112, kPauseUp = 128, kPauseDown = 144;
constexpr int kCell = 16;

// The knob's magenta surroundings are transparent.
QPixmap KnobCell(const QImage& skin, int x) {
  // The mask is built from the cell itself, so only pixels of exactly 255,0,255 vanish and the
  // track shows through around the knob.
  const QImage cell = skin.copy(x, 0, kCell, kCell);
  QPixmap knob = QPixmap::fromImage(cell);
  knob.setMask(QBitmap::fromImage(cell.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskInColor)));
  return knob;
}

}  // namespace

TInplacePlayer::TInplacePlayer(QWidget* parent) : TInplacePlayer(parent, TBackendFactory()) {}

TInplacePlayer::TInplacePlayer(QWidget* parent, TBackendFactory factory) : QWidget(parent) {
  setObjectName("InplacePlayer");
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(100, kBarHeight);
  // A tool-tip window, so the hint can float at screen coordinates outside the bar; it stays
  // hidden until a press on the track.
  hint_ = new QLabel(this, Qt::ToolTip);
  hint_->setObjectName("PlayerHint");
  hint_->setAutoFillBackground(true);
  QPalette hintPalette = hint_->palette();
  hintPalette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
  hintPalette.setColor(QPalette::WindowText, Qt::black);
  hint_->setPalette(hintPalette);
  hint_->setAlignment(Qt::AlignCenter);
  hint_->hide();
  timer_ = new QTimer(this);
  timer_->setInterval(kTimerInterval);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  settle_ = new QTimer(this);
  settle_->setSingleShot(true);
  // settle_ fires once and then starts the position timer, which gives EnableTimerAfter its delay.
  connect(settle_, &QTimer::timeout, timer_, qOverload<>(&QTimer::start));
  // The libraries' wave outputs report to this thread too.
  SetAudioLibraryPost(QueuedPost(QCoreApplication::instance()));
  // The default factory captures this; that is sound because the manager that keeps it is owned
  // here and destroyed first.
  if (!factory)
    factory = [this](TBackendKind kind) { return MakeAudioBackend(kind, QueuedPost(this)); };
  manager_ = std::make_unique<TPlayManager>(*this, std::move(factory));
  LoadSkin();
}

// The manager goes first: it stops the back-ends, whose threads post to this object.
TInplacePlayer::~TInplacePlayer() {
  manager_.reset();
}

void TInplacePlayer::LoadSkin() {
  // The comma expression runs InitPlayerResources once per process, however many bars are created.
  static const bool loaded = (InitPlayerResources(), true);
  (void)loaded;
  // RGB32 so cells copy without alpha; the knobs get their transparency from their masks instead.
  skin_ = QImage(":/player/PLAYER.png").convertToFormat(QImage::Format_RGB32);
  knob_ = KnobCell(skin_, kKnob);
  knobDown_ = KnobCell(skin_, kKnobDown);
}

// Only std::exception is caught; the callers' lambdas capture by reference, which is fine because
// they run before Command returns.
template <typename F>
void TInplacePlayer::Command(F&& command) {
  try {
    command();
  } catch (const std::exception& e) {
    ReportPlayError(this, e);
  }
}

void TInplacePlayer::SetFileName(const std::string& name) {
  SetTimerEnabled(false);
  Command([&] { manager_->SetFileName(name); });
}

void TInplacePlayer::Reset() {
  SetTimerEnabled(false);
  Command([&] { manager_->Close(); });
}

void TInplacePlayer::SetMax(int32_t max) {
  if (max == max_) return;
  max_ = max;
  update();
}

void TInplacePlayer::SetPlaying(bool playing) {
  if (playing == playing_) return;
  playing_ = playing;
  update();
}

void TInplacePlayer::SetPosition(int32_t position) {
  if (dragging_ || position == position_) return;
  // Clamped to 0..max_, with a negative max_ treated as 0; while dragging, updates are ignored so
  // timer ticks cannot pull the knob from under the mouse.
  position_ = std::clamp(position, 0, std::max(max_, 0));
  update();
}

void TInplacePlayer::SetTimerEnabled(bool enabled) {
  // Any pending settle is cancelled first, so it cannot restart the timer after a later explicit
  // stop.
  settle_->stop();
  if (enabled)
    timer_->start();
  else
    timer_->stop();
}

void TInplacePlayer::EnableTimerAfter(int milliseconds) {
  timer_->stop();
  settle_->start(milliseconds);
}

void TInplacePlayer::VideoOpened() {
  if (OnVideoOpened) OnVideoOpened(*this);
}

void TInplacePlayer::SetDisplay(QWidget* panel, int width, int height) {
  manager_->SetDisplay(panel, TVideoRect{0, 0, width, height});
}

QImage TInplacePlayer::CaptureFrame() const {
  // An empty image until SetDisplayPanel has supplied a panel.
  if (!display_) return {};
  return display_->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void TInplacePlayer::Tick() {
  Command([&] {
    // At the end of the media the manager is stopped instead of the knob being moved.
    if (manager_->IsFinished())
      manager_->Stop();
    else
      SetPosition(manager_->GetPosition());
  });
}

void TInplacePlayer::paintEvent(QPaintEvent*) {
  const int width = this->width();
  // Reallocated only when the size changes; painting off-screen and copying once keeps the bar
  // from flickering.
  if (buffer_.size() != size()) buffer_ = QImage(size(), QImage::Format_RGB32);
  QPainter painter(&buffer_);
  const int button =
      playing_ ? (buttonDown_ ? kPauseDown : kPauseUp) : (buttonDown_ ? kPlayDown : kPlayUp);
  painter.drawImage(0, 0, skin_, button, 0, kCell, kCell);
  // Middle tiles 32 pixels wide fill from x 16 to the end, then the two caps are drawn over the
  // first and last 16 pixels of that run.
  for (int x = 16; x < width; x += 32) painter.drawImage(x, 0, skin_, kTrackMiddle, 0, 32, kCell);
  painter.drawImage(16, 0, skin_, kTrackLeft, 0, kCell, kCell);
  painter.drawImage(width - 16, 0, skin_, kTrackRight, 0, kCell, kCell);
  // For example, width 100, max 200 and position 100 give MulDiv(100, 68, 200) + 16 = 50.
  painter.drawPixmap(KnobLeft(position_, width, max_), 0, dragging_ ? knobDown_ : knob_);
  painter.end();
  QPainter(this).drawImage(0, 0, buffer_);
}

void TInplacePlayer::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int x = event->position().toPoint().x();
    // The first 16 pixels are the button; a press there only marks it as down, and the action
    // comes on release.
    if (x < 16) {
      buttonDown_ = true;
      dragging_ = false;
      update();
    } else if (manager_->Opened()) {
      // Anywhere else the knob jumps to the point at once and a drag begins; the timer stops so
      // ticks cannot fight the drag.
      position_ = DragPosition(x, width(), max_);
      buttonDown_ = false;
      dragging_ = true;
      update();
      SetTimerEnabled(false);
      ShowHint(event->globalPosition().toPoint());
    }
  }
  QWidget::mousePressEvent(event);
}

void TInplacePlayer::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ && manager_->Opened())
    Drag(event->position().toPoint().x(), event->globalPosition().toPoint());
  QWidget::mouseMoveEvent(event);
}

void TInplacePlayer::Drag(int x, QPoint globalPoint) {
  position_ = DragPosition(x, width(), max_);
  update();
  ShowHint(globalPoint);
}

void TInplacePlayer::ShowHint(QPoint globalPoint) {
  const QString text = QString::fromStdString(manager_->FormatTime(position_));
  hint_->setText(text);
  const QFontMetrics metrics(hint_->font());
  // Placed 10 pixels right of and below the cursor, wide enough for the text plus 7 pixels.
  hint_->setGeometry(globalPoint.x() + 10, globalPoint.y() + 10,
                     metrics.horizontalAdvance(text) + 7, metrics.height());
  hint_->show();
}

void TInplacePlayer::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Releasing anywhere after a press on the button toggles play; a drag ends in a single Seek to
    // the last position.
    if (buttonDown_) Command([&] { manager_->PlayPause(); });
    if (dragging_ && manager_->Opened()) {
      hint_->hide();
      Command([&] { manager_->Seek(position_); });
    }
    hint_->hide();
    // Both flags are cleared on every left release, so the next press starts from a clean state.
    buttonDown_ = dragging_ = false;
    update();
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace pixolet
