#include "app/ViewerPanel.h"

#include <QDockWidget>
#include <QLabel>
#include <QStackedWidget>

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

 private:
  std::string fileName_;
};

QDockWidget* ToolStrip(const char* name, QMainWindow* host) {
  // The strips have no caption; their floating window has an empty title.
  auto* strip = new QDockWidget(QString(), host);
  strip->setObjectName(name);
  strip->setAllowedAreas(Qt::BottomDockWidgetArea);
  auto* contents = new QWidget(strip);
  contents->setObjectName(QString(name) + "Controls");
  contents->setMinimumHeight(24);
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
  imageTools_ = ToolStrip("PanelImageTools", this);
  videoCapture_ = ToolStrip("PanelVideoCapture", this);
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
