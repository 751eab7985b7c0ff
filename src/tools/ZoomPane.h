#pragma once
// TZoomPane: a simple image view (TImageView) that zooms, for the before/after preview. It shows
// a bitmap fitted into the client (reduced, never enlarged) or at a fixed percentage: reduced
// scales are drawn from a copy reduced once (area-averaged), enlarged ones pixel by pixel, so
// that single pixels can be compared. A picture larger than the client is dragged with the left
// button; Ctrl with the wheel asks for the next zoom step. User-interface thread only.

#include <functional>

#include "Graphs/Viewers/ImageView.h"

namespace pixolet {

class TZoomPane : public TImageView {
  Q_OBJECT
 public:
  static constexpr int kFit = 0;

  explicit TZoomPane(QWidget* parent = nullptr);

  // kFit, or a percentage (25, 50, 100, 200, 400, 800: reductions and whole enlargements).
  int Zoom() const { return zoom_; }
  void SetZoom(int percent);
  // The factor the picture is drawn at now (in fit mode, what fitting gives).
  double Scale() const { return scale_; }

  void ShowPicture(const TBitmap& bitmap);
  void Clear();

  // The scroll position as a share of its range (0..1 on each axis), to move two panes
  // together.
  double ScrollShareX() const;
  double ScrollShareY() const;
  void ScrollToShare(double x, double y);

  // The position changed by the user (drag, wheel, bars).
  std::function<void(TZoomPane&)> OnScroll;
  // Ctrl with the wheel: +1 zooms in, -1 out.
  std::function<void(TZoomPane&, int step)> OnZoomStep;

  void UpdateScrollRange() override;

 protected:
  void PaintContents(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void Scrolled();

  int zoom_ = kFit;
  double scale_ = 1.0;
  TBitmap reduced_;  // the picture at scale_ when scale_ < 1
  bool dragging_ = false;
  QPoint dragMouse_;
  QPoint dragScroll_;
};

}  // namespace pixolet
