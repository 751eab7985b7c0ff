#include "app/ViewerPanel.h"

#include "app/DockGrabber.h"

#include <QDockWidget>
#include <QMessageBox>
#include <QStackedWidget>

#include "Graphs/Viewers/ZImageView.h"
#include "app/CaptureStrip.h"
#include "app/ImageToolsStrip.h"
#include "media/doc/DocView.h"
#include "media/player/PlayView.h"
#include "settings/RegStore.h"

namespace pixolet {

// A view as one of the panel's viewers: every view of a file takes its name, background and
// fitting the same way.
template <typename View>
class TViewAdapter : public TFileViewer {
 public:
  explicit TViewAdapter(View* view) : view_(view) {}

  void SetFileName(const std::string& path) override { view_->SetFileName(path); }
  const std::string& FileName() const override { return view_->FileName(); }
  void SetBackground(const QImage& picture) override { view_->SetBackground(picture); }
  void SetColor(const QColor& color) override { view_->SetColor(color); }
  void SetFitting(bool shrinkIfLarger, bool stretchIfSmaller) override {
    view_->SetShrinkIfLarger(shrinkIfLarger);
    view_->SetStretchIfSmaller(stretchIfSmaller);
  }
  QWidget* Widget() override { return view_; }

 protected:
  View* view_;
};

class TDocViewer : public TViewAdapter<TDocView> {
  using TViewAdapter::TViewAdapter;
};

class TMediaViewer : public TViewAdapter<TPlayView> {
  using TViewAdapter::TViewAdapter;
};

// The zooming image view as the panel's image viewer and the image-tools strip's target. An
// operation that fails (a picture too large for the chosen scale, say) reports its message.
class TZoomViewer : public TViewAdapter<TZImageView>, public TImageToolsTarget {
 public:
  using TViewAdapter::TViewAdapter;

  void RotateFlip(int code) override {
    Run([&] { view_->RotateFlip(code); });
  }
  void Scale(int percent) override {
    Run([&] { view_->Scale(percent); });
  }
  void Brightness(int value) override {
    Run([&] { view_->Brightness(value); });
  }
  void Contrast(int value) override {
    Run([&] { view_->Contrast(value); });
  }
  void Hue(int degrees) override {
    Run([&] { view_->Hue(degrees); });
  }
  void Saturation(int value) override {
    Run([&] { view_->Saturation(value); });
  }
  void Effect(const std::string& name) override {
    Run([&] { view_->Effect(name); });
  }
  void SetZoomEnabled(bool on) override { view_->SetZoomEnabled(on); }

 private:
  template <typename F>
  void Run(F&& operation) {
    try {
      operation();
    } catch (const std::exception& e) {
      QMessageBox::warning(view_, "Pixolet", QString::fromStdString(e.what()));
    }
  }
};

namespace {

QDockWidget* ToolStrip(const char* name, QWidget* contents, QMainWindow* host) {
  // The strips have no caption; their floating window has an empty title.
  auto* strip = new QDockWidget(QString(), host);
  strip->setObjectName(name);
  strip->setAllowedAreas(Qt::BottomDockWidgetArea);
  InstallGrabber(strip);
  // Docked or floating, the strip is never smaller than its controls need (the contents'
  // layout says how small that is).
  strip->setWidget(contents);
  // Stacked: side by side, neither has the width its controls need.
  host->addDockWidget(Qt::BottomDockWidgetArea, strip, Qt::Vertical);
  // A strip taken out floats as large as it likes to be.
  QObject::connect(strip, &QDockWidget::topLevelChanged, strip, [strip](bool floating) {
    if (floating) strip->resize(strip->size().expandedTo(strip->sizeHint()));
  });
  return strip;
}

}  // namespace

TViewerPanel::TViewerPanel(QWidget* parent) : QMainWindow(parent) {
  setObjectName("ViewerHost");
  // The nested window is a plain widget inside the dock panel, not a window of its own.
  setWindowFlags(Qt::Widget);
  stack_ = new QStackedWidget(this);
  auto* zoomView = new TZImageView(stack_);
  zoomViewer_ = std::make_unique<TZoomViewer>(zoomView);
  viewers_[0] = zoomViewer_.get();
  stack_->addWidget(zoomView);
  auto* playView = new TPlayView(stack_);
  mediaViewer_ = std::make_unique<TMediaViewer>(playView);
  viewers_[1] = mediaViewer_.get();
  stack_->addWidget(playView);
  auto* docView = new TDocView(stack_);
  docViewer_ = std::make_unique<TDocViewer>(docView);
  viewers_[2] = docViewer_.get();
  stack_->addWidget(docView);
  setCentralWidget(stack_);
  imageToolsPages_ = new TImageToolsStrip(GetWindowsFamily());
  imageToolsPages_->SetTarget(zoomViewer_.get());
  imageTools_ = ToolStrip("PanelImageTools", imageToolsPages_, this);
  captureControls_ = new TCaptureStrip();
  videoCapture_ = ToolStrip("PanelVideoCapture", captureControls_, this);
}

TViewerPanel::~TViewerPanel() {
  imageToolsPages_->SetTarget(nullptr);
}

TZImageView* TViewerPanel::ZoomView() const {
  return static_cast<TZImageView*>(zoomViewer_->Widget());
}

TPlayView* TViewerPanel::PlayView() const {
  return static_cast<TPlayView*>(mediaViewer_->Widget());
}

TDocView* TViewerPanel::DocView() const {
  return static_cast<TDocView*>(docViewer_->Widget());
}

TFileViewer& TViewerPanel::Viewer(TViewerKind kind) {
  return *viewers_[static_cast<int>(kind)];
}

void TViewerPanel::BringToFront(TViewerKind kind) {
  stack_->setCurrentIndex(static_cast<int>(kind));
}

TViewerKind TViewerPanel::FrontViewer() const {
  return static_cast<TViewerKind>(stack_->currentIndex());
}

}  // namespace pixolet
