#include "app/DockGrabber.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

namespace pixolet {

namespace {

constexpr int kStrip = 12;  // depth of the grabber strip

// A raised bar: highlight along the top and left edges, shadow along the bottom and right.
void RaisedBar(QPainter& p, const QPalette& palette, int x1, int y1, int x2, int y2) {
  p.setPen(palette.color(QPalette::Light));
  p.drawLine(x2, y1, x1, y1);
  p.drawLine(x1, y1, x1, y2);
  p.setPen(palette.color(QPalette::Dark));
  p.drawLine(x1, y2, x2, y2);
  p.drawLine(x2, y2, x2, y1 - 1);
}

void DrawCloseMark(QPainter& p, int x, int y) {
  p.setPen(Qt::black);
  p.drawLine(x + 3, y + 3, x + 8, y + 8);
  p.drawLine(x + 3, y + 7, x + 8, y + 2);
}

}  // namespace

TDockGrabber::TDockGrabber(QDockWidget* panel) : QWidget(panel), panel_(panel) {}

bool TDockGrabber::Beside() const {
  return panel_->features().testFlag(QDockWidget::DockWidgetVerticalTitleBar);
}

QSize TDockGrabber::sizeHint() const {
  return Beside() ? QSize(kStrip, 20) : QSize(20, kStrip);
}

QRect TDockGrabber::CloseMark() const {
  return Beside() ? QRect(1, 1, 11, 11) : QRect(width() - 11, 1, 11, 11);
}

void TDockGrabber::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const int r = width() - 1, b = height() - 1;
  if (Beside()) {
    DrawCloseMark(p, 1, 1);
    RaisedBar(p, pal, 3, 13, 5, b - 2);
    RaisedBar(p, pal, 6, 13, 8, b - 2);
  } else {
    DrawCloseMark(p, r - 11, 1);
    RaisedBar(p, pal, 2, 3, r - 13, 5);
    RaisedBar(p, pal, 2, 6, r - 13, 8);
  }
}

// A press on the close mark hides the panel; any other press is the dock widget's (a drag).
void TDockGrabber::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && CloseMark().contains(event->position().toPoint())) {
    panel_->hide();
    event->accept();
    return;
  }
  event->ignore();
}

void InstallGrabber(QDockWidget* panel) {
  panel->setTitleBarWidget(new TDockGrabber(panel));
  auto orient = [panel](Qt::DockWidgetArea area) {
    const bool beside = area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
    panel->setFeatures(panel->features().setFlag(QDockWidget::DockWidgetVerticalTitleBar, beside));
  };
  QObject::connect(panel, &QDockWidget::dockLocationChanged, panel, orient);
}

}  // namespace pixolet
