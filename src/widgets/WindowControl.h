#pragma once
// TWindowControl: the scrolling base of the content views. It owns a virtual content area of
// ContentWidth x ContentHeight pixels, the two scroll positions and a background (a solid
// colour, or a bitmap tiled from the client's top-left corner, which does not move when the
// content scrolls). Subclasses set the content size in UpdateScrollRange and paint the visible
// part in PaintContents; the base keeps bars, positions and background consistent.
// User-interface thread only.

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>

namespace pixolet {

class TWindowControl : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TWindowControl(QWidget* parent = nullptr);

  const QImage& Background() const { return background_; }
  void SetBackground(const QImage& background);
  bool ShowScrollBars() const { return showScrollBars_; }
  void SetShowScrollBars(bool show);
  // The fill colour of the content area (not the panel's colour).
  QColor Color() const { return color_; }
  void SetColor(const QColor& color);

  int ScrollX() const { return scrollX_; }
  int ScrollY() const { return scrollY_; }
  // Moves to a position, clamped to 0..maximum, and repaints.
  void ScrollTo(int x, int y);
  int MaxScrollX() const { return maxScrollX_; }
  int MaxScrollY() const { return maxScrollY_; }
  int ContentWidth() const { return contentWidth_; }
  int ContentHeight() const { return contentHeight_; }
  int LineStep() const { return lineStep_; }
  int PageStep() const { return pageStep_; }
  bool Updating() const { return updating_; }
  bool SolidBackground() const { return background_.isNull(); }

  // While updating, painting does nothing; EndUpdate recomputes the range and repaints.
  void BeginUpdate();
  void EndUpdate();

  // Computes the maxima from the content and client sizes, clamps the positions and sets the
  // bars (each shown only when it can move). Subclasses set their content size, then call this.
  virtual void UpdateScrollRange();

 protected:
  // Paints the visible part; the base fills the whole client area with the background.
  virtual void PaintContents(QPainter& painter);
  // Fills a client rectangle with the colour or the same rectangle of the tiled background.
  void FillBackground(QPainter& painter, const QRect& rect);

  void SetContentSize(int width, int height);
  void SetLineStep(int step) { lineStep_ = step; }
  void SetPageStep(int step) { pageStep_ = step; }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  QSize sizeHint() const override { return {200, 200}; }

 private:
  void RebuildBackgroundCache();
  void SyncBars();

  QImage background_;
  QImage backgroundCache_;
  QColor color_;
  bool showScrollBars_ = true;
  bool updating_ = false;
  bool syncing_ = false;
  int scrollX_ = 0, scrollY_ = 0;
  int lineStep_ = 20, pageStep_ = 100;
  int contentWidth_ = 0, contentHeight_ = 0;
  int maxScrollX_ = 0, maxScrollY_ = 0;
};

}  // namespace pixolet
