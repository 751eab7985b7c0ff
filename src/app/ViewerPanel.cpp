#include "app/ViewerPanel.h"

#include "app/DockGrabber.h"

#include <QDockWidget>
#include <QLabel>
#include <QStackedWidget>

#include "app/CaptureStrip.h"
#include "app/ImageToolsStrip.h"
#include "settings/RegStore.h"

namespace pixolet {

namespace {

// Holds a viewer's place until the viewer itself exists: shows the name it was given.
class TViewerPlace : public QLabel, public TFileViewer {
 public:
  TViewerPlace(const char* name, QWidget* parent) : QLabel(parent) {
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
  }
  void SetFileName(const std::string& path) override {
    fileName_ = path;
    setText(QString::fromStdString(path));
  }
  const std::string& FileName() const override { return fileName_; }
  QWidget* Widget() override { return this; }
  void SetBackground(const QImage& picture) override {
    picture_ = picture;
    ApplyBackground();
  }
  void SetColor(const QColor& color) override {
    color_ = color;
    ApplyBackground();
  }

 private:
  void ApplyBackground() {
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, picture_.isNull() ? QBrush(color_) : QBrush(picture_));
    setPalette(pal);
    setAutoFillBackground(true);
  }

  std::string fileName_;
  QImage picture_;
  QColor color_;
};

QDockWidget* ToolStrip(const char* name, QWidget* contents, QMainWindow* host) {
  // The strips have no caption; their floating window has an empty title.
  auto* strip = new QDockWidget(QString(), host);
  strip->setObjectName(name);
  strip->setAllowedAreas(Qt::BottomDockWidgetArea);
  InstallGrabber(strip);
  // A narrow viewer panel clips the strip's controls instead of widening the main window.
  contents->setMinimumSize(40, contents->minimumSizeHint().height());
  strip->setWidget(contents);
  host->addDockWidget(Qt::BottomDockWidgetArea, strip);
  return strip;
}

}  // namespace

TViewerPanel::TViewerPanel(QWidget* parent) : QMainWindow(parent) {
  setObjectName("ViewerHost");
  // The nested window is a plain widget inside the dock panel, not a window of its own.
  setWindowFlags(Qt::Widget);
  stack_ = new QStackedWidget(this);
  const char* names[] = {"ImageView", "MediaView", "DocumentView"};
  for (int i = 0; i < 3; ++i) {
    auto* place = new TViewerPlace(names[i], stack_);
    viewers_[i] = place;
    stack_->addWidget(place);
  }
  setCentralWidget(stack_);
  imageToolsPages_ = new TImageToolsStrip(GetWindowsFamily());
  imageTools_ = ToolStrip("PanelImageTools", imageToolsPages_, this);
  captureControls_ = new TCaptureStrip();
  videoCapture_ = ToolStrip("PanelVideoCapture", captureControls_, this);
}

TViewerPanel::~TViewerPanel() = default;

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
