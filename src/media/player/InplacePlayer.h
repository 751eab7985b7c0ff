#pragma once
// TInplacePlayer: the transport bar of the media view. A 16-pixel strip drawn from the skin
// "PLAYER": the play/pause button at the left, then the track with a knob that follows the
// position every 500 ms and can be dragged to seek (a hint shows the time under the knob).
// It owns the TPlayManager and is the manager's TPlayBar. Errors of a command are shown in a
// message box. User-interface thread only.

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "media/player/PlayManager.h"

class QLabel;
class QTimer;

namespace pixolet {

class TInplacePlayer : public QWidget, public TPlayBar {
  Q_OBJECT
 public:
  explicit TInplacePlayer(QWidget* parent = nullptr);
  // With the back-ends a test gives; the default factory makes the audio back-ends.
  TInplacePlayer(QWidget* parent, TBackendFactory factory);
  ~TInplacePlayer() override;

  void SetFileName(const std::string& name);
  void Reset();

  // TPlayBar.
  void SetMax(int32_t max) override;
  void SetPlaying(bool playing) override;
  void SetPosition(int32_t position) override;
  void SetTimerEnabled(bool enabled) override;
  void EnableTimerAfter(int milliseconds) override;
  void VideoOpened() override;

  bool HasVideo() const { return manager_->HasVideo(); }
  TVideoRect GetVideoRect() const { return manager_->GetVideoRect(); }
  // The display panel the movie back-ends draw on; SetDisplay passes its rectangle.
  void SetDisplayPanel(QWidget* panel) { display_ = panel; }
  void SetDisplay(QWidget* panel, int width, int height);
  // A copy of the display panel's pixels as they are on the screen.
  QImage CaptureFrame() const;

  std::function<void(TInplacePlayer& sender)> OnVideoOpened;

  TPlayManager& Manager() { return *manager_; }
  int32_t Position() const { return position_; }
  int32_t Max() const { return max_; }
  bool Playing() const { return playing_; }
  bool ButtonDown() const { return buttonDown_; }
  bool Dragging() const { return dragging_; }
  const QTimer* PositionTimer() const { return timer_; }
  const QLabel* Hint() const { return hint_; }

  static constexpr int kBarHeight = 16;
  static constexpr int kTimerInterval = 500;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  QSize sizeHint() const override { return {100, kBarHeight}; }

 private:
  void LoadSkin();
  void Tick();
  void Drag(int x, QPoint globalPoint);
  void ShowHint(QPoint globalPoint);
  template <typename F>
  void Command(F&& command);

  QLabel* hint_;
  QTimer* timer_;
  QTimer* settle_;  // Seek's pause before the timer runs again
  QImage buffer_;
  std::unique_ptr<TPlayManager> manager_;
  QImage skin_;
  QPixmap knob_;
  QPixmap knobDown_;
  bool playing_ = false;
  bool buttonDown_ = false;
  bool dragging_ = false;
  int32_t position_ = 0;
  int32_t max_ = 100;
  QWidget* display_ = nullptr;
};

}  // namespace pixolet
