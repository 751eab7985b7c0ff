#pragma once
// The image viewer full screen (F11): the zooming view leaves the viewer panel for a window of
// its own that covers the screen, and goes back on Escape, F11, or when the panel brings
// another viewer to the front. The panel keeps an empty place meanwhile, so its viewers keep
// their positions. User-interface thread only.

#include <QWidget>

class QStackedWidget;

namespace pixolet {

class TViewerPanel;

class TFullScreenViewer : public QWidget {
  Q_OBJECT
 public:
  // A window of its own, destroyed with the panel.
  explicit TFullScreenViewer(TViewerPanel* panel);

  // Only the image viewer goes full screen, and only while it is in front.
  void Enter();
  void Leave();
  bool Active() const { return viewer_ != nullptr; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TViewerPanel* panel_;
  QStackedWidget* stack_;
  QWidget* place_;  // holds the viewer's position in the panel
  QWidget* viewer_ = nullptr;
  int index_ = -1;
  bool moving_ = false;
};

}  // namespace pixolet
