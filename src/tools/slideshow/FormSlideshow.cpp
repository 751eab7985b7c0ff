#include "tools/slideshow/FormSlideshow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/log/Log.h"
#include "tools/slideshow/SlideShow.h"

namespace pixolet {

namespace {

// The position in the selected transitions is the program's, kept across shows and windows.
TTransitionChooser& ProgramChooser() {
  static TTransitionChooser chooser;
  return chooser;
}

}  // namespace

TFormSlideshow::TFormSlideshow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      slide_(new TSlideShow(this)),
      engine_(std::random_device{}()) {
  setObjectName("FormSlideshow");
  setWindowTitle("Slideshow");
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  setCursor(Qt::BlankCursor);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(slide_);
  slide_->Source = [this](const TSlideRequest& request) { return prefetcher_.Take(request); };
  slide_->OnClick = [this](TSlideShow*) { Next(); };
  timer_.setInterval(3000);
  connect(&timer_, &QTimer::timeout, this, [this] { Next(); });
}

TFormSlideshow::~TFormSlideshow() = default;

void TFormSlideshow::SetInterval(int seconds) {
  // A zero or negative interval would spin from picture to picture: one second at least.
  timer_.setInterval(std::max(1, seconds) * 1000);
}

void TFormSlideshow::Start(QScreen* screen) {
  if (screen) {
    // Full screen goes to the window's screen: the main window's, not the first one.
    create();
    if (windowHandle()) windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
  }
  showFullScreen();
  activateWindow();
  setFocus();
  Begin();
}

void TFormSlideshow::ShowModal(QScreen* screen) {
  setWindowModality(Qt::ApplicationModal);
  QEventLoop loop;
  loop_ = &loop;
  Start(screen);
  if (isVisible()) loop.exec();
  loop_ = nullptr;
}

void TFormSlideshow::Begin() {
  screenSaver_.Inhibit(QCoreApplication::applicationName(), "Slideshow");
  if (EffectOpt == 1 && UsableTransitions(EffectSel).empty()) EffectOpt = 2;
  order_.Reset(static_cast<int>(Files.size()), RandomOrder);
  shownAny_ = nothingShown_ = false;
  // The first picture comes once the window is on screen, so that its transition is seen.
  QTimer::singleShot(0, this, [this] {
    if (!isVisible()) return;
    Next();
    if (isVisible() && Automatic) timer_.start();
  });
}

void TFormSlideshow::Next() {
  Step(true);
}

void TFormSlideshow::Previous() {
  Step(false);
}

// Moves on in the show's order, skipping pictures that cannot be shown; after a whole round of
// failures the show ends rather than skipping for ever.
void TFormSlideshow::Step(bool forward) {
  if (stepping_) return;
  stepping_ = true;
  QCoreApplication::processEvents();
  const int count = static_cast<int>(Files.size());
  bool shown = false;
  for (int tries = 0; tries < count && !shown && isVisible(); ++tries) {
    if (tries == 0)
      forward ? order_.Next(engine_) : order_.Previous(engine_);
    else  // later tries go through the list in turn, so that each file is tried once
      order_.SetIndex((order_.Index() + (forward ? 1 : count - 1)) % count);
    shown = ShowCurrent();
  }
  stepping_ = false;
  if (!shown && isVisible()) {
    LogLine("Slideshow: none of the pictures can be shown");
    nothingShown_ = !shownAny_;
    close();
  }
}

bool TFormSlideshow::ShowCurrent() {
  timer_.stop();
  bool shown = false;
  const int index = order_.Index();
  if (index >= 0 && index < static_cast<int>(Files.size())) {
    try {
      slide_->LoadPicture(Files[static_cast<size_t>(index)]);
      TSlideSurface& surface = slide_->Surface();
      surface.Style =
          ProgramChooser().Choose(EffectOpt, EffectRandom, EffectSel, surface.Style, engine_);
      slide_->PlayTransition();
      shown = shownAny_ = true;
    } catch (const std::exception& e) {
      LogLine("Slideshow: " + Files[static_cast<size_t>(index)] + ": " + e.what());
    }
  }
  if (shown) PrefetchNext();
  if (Automatic && isVisible()) timer_.start();
  return shown;
}

void TFormSlideshow::PrefetchNext() {
  const int next = order_.PeekNext(engine_);
  if (next >= 0) prefetcher_.Prefetch(slide_->RequestFor(Files[static_cast<size_t>(next)]));
}

void TFormSlideshow::GoTo(int index) {
  if (Files.empty() || stepping_) return;
  const int before = order_.Index();
  order_.SetIndex(index);
  // A picture that cannot be shown leaves the screen and the position as they were.
  if (!ShowCurrent()) order_.SetIndex(before);
}

void TFormSlideshow::StopAutomatic() {
  Automatic = false;
  timer_.stop();
}

void TFormSlideshow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
      StopAutomatic();
      [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      Next();
      return;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
      StopAutomatic();
      Previous();
      return;
    case Qt::Key_Home:
      GoTo(0);
      return;
    case Qt::Key_End:
      GoTo(static_cast<int>(Files.size()) - 1);
      return;
    case Qt::Key_Escape:
      close();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void TFormSlideshow::closeEvent(QCloseEvent* event) {
  timer_.stop();
  slide_->Clear();
  prefetcher_.Forget();
  screenSaver_.Release();
  if (loop_) loop_->quit();
  QWidget::closeEvent(event);
}

}  // namespace pixolet
