#include "app/FullScreenViewer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

#include "Graphs/Viewers/ZImageView.h"
#include "app/ViewerPanel.h"

namespace pixolet {

TFullScreenViewer::TFullScreenViewer(TViewerPanel* panel)
    : QWidget(panel, Qt::Window),
      panel_(panel),
      stack_(qobject_cast<QStackedWidget*>(panel->centralWidget())),
      place_(new QWidget(this)) {
  setObjectName("FullScreenViewer");
  setWindowTitle("Pixolet");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  place_->hide();
  // Another viewer brought to the front ends the full screen.
  connect(stack_, &QStackedWidget::currentChanged, this, [this](int index) {
    if (Active() && !moving_ && index != index_) Leave();
  });
}

void TFullScreenViewer::Enter() {
  if (Active() || !stack_ || panel_->FrontViewer() != TViewerKind::Image) return;
  moving_ = true;
  viewer_ = panel_->ZoomView();
  index_ = stack_->indexOf(viewer_);
  stack_->removeWidget(viewer_);
  stack_->insertWidget(index_, place_);
  stack_->setCurrentIndex(index_);
  layout()->addWidget(viewer_);
  viewer_->show();
  moving_ = false;
  // The screen of the main window, also where no window manager sizes full-screen windows.
  if (QScreen* screen = panel_->window()->screen()) setGeometry(screen->geometry());
  showFullScreen();
  activateWindow();
  viewer_->setFocus(Qt::OtherFocusReason);
}

void TFullScreenViewer::Leave() {
  if (!Active()) return;
  moving_ = true;
  const int current = stack_->currentIndex();
  layout()->removeWidget(viewer_);
  stack_->removeWidget(place_);
  place_->setParent(this);
  place_->hide();
  stack_->insertWidget(index_, viewer_);
  stack_->setCurrentIndex(current);
  QWidget* viewer = std::exchange(viewer_, nullptr);
  moving_ = false;
  hide();
  if (stack_->currentWidget() == viewer) {
    panel_->window()->activateWindow();
    viewer->setFocus(Qt::OtherFocusReason);
  }
}

void TFullScreenViewer::keyPressEvent(QKeyEvent* event) {
  // The viewer handles these keys itself while it has the focus; this is for when it has not.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11)
    Leave();
  else
    QWidget::keyPressEvent(event);
}

void TFullScreenViewer::closeEvent(QCloseEvent* event) {
  // Closed by the window manager: the viewer goes back, the window only hides.
  Leave();
  event->ignore();
}

}  // namespace pixolet
