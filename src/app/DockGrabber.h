#pragma once
// The grabber strip of a docked panel: two raised bars to drag it by and a close mark that
// hides it. Above the panel in sites stacked vertically, beside it (a vertical strip on the
// left) in the top and bottom sites.

#include <QWidget>

class QDockWidget;

namespace pixolet {

class TDockGrabber : public QWidget {
 public:
  explicit TDockGrabber(QDockWidget* panel);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // The close mark's rectangle in the grabber.
  QRect CloseMark() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool Beside() const;  // the strip lies left of the panel
  QDockWidget* panel_;
};

// Gives the panel a grabber and keeps its orientation in step with the site it docks in.
void InstallGrabber(QDockWidget* panel);

}  // namespace pixolet
