#pragma once
// TSlideShow: the slideshow's picture surface. It loads a picture (through Source, by default
// LoadSlidePicture), places it on black by the shrink and stretch options, and plays the
// transition from the previous picture: each frame is drawn small (TSlideSurface) and stretched
// over the whole control; the picture itself is painted at full resolution after the last
// frame. A transition runs to its end before the control takes input again: between frames
// only painting and timers run (user input waits in the queue). User-interface thread.

#include <functional>
#include <string>

#include <QWidget>

#include "platform/graphics/Bitmap.h"
#include "tools/slideshow/SlideLoader.h"
#include "tools/slideshow/SlideSurface.h"

namespace pixolet {

class TSlideShow : public QWidget {
  Q_OBJECT

 public:
  explicit TSlideShow(QWidget* parent = nullptr);

  TSlideSurface& Surface() { return surface_; }
  const TSlideSurface& Surface() const { return surface_; }

  // Where pictures come from (the show's prefetcher); throws what the decode throws.
  std::function<TBitmap(const TSlideRequest&)> Source = LoadSlidePicture;
  // (sender) a click on the control.
  std::function<void(TSlideShow*)> OnClick;
  // How long each frame stays on screen at least, in milliseconds.
  int FrameMilliseconds = 40;

  // The request LoadPicture makes for a file at the control's size.
  TSlideRequest RequestFor(const std::string& file) const;
  // Decodes the file and makes it the current picture; the screen is unchanged when it throws.
  void LoadPicture(const std::string& file);
  // Plays the transition Surface().Style, then shows the picture.
  void PlayTransition();
  // Frames drawn by the last PlayTransition (for tests).
  int FramesShown() const { return framesShown_; }
  void Clear();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TSlideSurface surface_;
  TBitmap screen_;  // the frame stretched over the control, 32 bits
  bool playing_ = false;
  int framesShown_ = 0;
};

}  // namespace pixolet
