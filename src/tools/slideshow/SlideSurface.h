#pragma once
// The picture surface of the slideshow without its window: the loaded picture and where it is
// drawn, and the transition from the previous picture to it, drawn on small bitmaps that the
// window stretches over the screen. TSlideShow (the widget) paints what this holds; pixolet-cli
// and the benchmarks drive it directly. No Qt; one thread at a time.
//
// Per picture: LoadPicture (the picture's place, Target: the picture at transition size, Work:
// the previous Target), then, when Frames() is not empty, BeginTransition and DrawFrame for
// each percentage of Frames(), each leaving the frame in Work.

#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

// Where a picture of w x h goes in a client of W x H: a picture larger than the client in either
// direction is fitted when shrink is set, a smaller one when stretch is set, else it keeps its
// size; centred.
TRect SlidePictureRect(int w, int h, int W, int H, bool shrink, bool stretch);

class TSlideSurface {
 public:
  bool ShrinkIfLarger = true;
  bool StretchIfSmaller = false;
  int Style = 0;  // the transition to play, 0..150 (0: none)

  int Quality() const { return quality_; }
  void SetQuality(int quality);  // 1..5; sets Step and Scale
  int Step() const { return step_; }
  float Scale() const { return scale_; }

  // Takes the decoded picture (made 24 bits per pixel) for a client of W x H.
  void LoadPicture(TBitmap picture, int W, int H);
  // The percentages of the frames to draw: none without a style or a target.
  std::vector<int> Frames() const;
  // Sets the surfaces' formats for the style and keeps the previous picture's frame.
  void BeginTransition();
  // Draws the state at percent into Work.
  void DrawFrame(int percent);
  // The client changed size: the picture is placed again by the same rule.
  void Resize(int W, int H);
  // Empties the three bitmaps and the picture's place (the next picture comes from black).
  void Clear();

  const TBitmap& Picture() const { return picture_; }
  const TBitmap& Target() const { return target_; }
  const TBitmap& Work() const { return work_; }
  TRect PictureRect() const { return pictureRect_; }
  TRect TransitionRect() const { return transitionRect_; }

 private:
  int quality_ = 2;
  int step_ = 10;
  float scale_ = 0.3f;
  TBitmap picture_, target_, work_;
  TBitmap previous_;  // Work as the transition began: the picture it starts from
  TRect pictureRect_, transitionRect_;
};

// One frame of a transition as a show at full quality draws it on a screen the size of the old
// picture: the new picture fitted into it on black. Number 0 (none) gives the new picture's
// frame. Throws std::invalid_argument for a number beyond 150 or a percentage outside 0..100.
TBitmap SlideTransitionFrame(int number, int percent, TBitmap oldPicture, TBitmap newPicture);

}  // namespace pixolet
