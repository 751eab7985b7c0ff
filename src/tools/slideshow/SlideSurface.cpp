/*
 * Keeps the slideshow's picture and the small bitmaps its transitions are drawn on. LoadPicture
 * places the picture in the client, turns the old target into work_, and draws the new picture
 * into a fresh target_; both bitmaps are at the quality's scale. BeginTransition fixes their
 * format and copies work_ into previous_, and each DrawFrame renders from previous_ to target_
 * into work_. SlideTransitionFrame runs that same sequence once at full scale.
 */
#include "tools/slideshow/SlideSurface.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "Graphs/ImageOps/Resample.h"
#include "tools/slideshow/SlideChoice.h"
#include "tools/slideshow/transitions/TransitionNames.h"
#include "tools/slideshow/transitions/Transitions.h"

namespace pixolet {

namespace {

// Rounded to nearest, ties to even (the default rounding mode).
int ScaleCoordinate(int value, float scale) {
  return static_cast<int>(std::lrint(static_cast<float>(value) * scale));
}

void MakeBlack(TBitmap& bitmap, int w, int h, TPixelFormat format) {
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(w, h);  // cleared to zero
}

}  // namespace

TRect SlidePictureRect(int w, int h, int W, int H, bool shrink, bool stretch) {
  // Zero or negative picture sizes give an empty place, which the widget paints as plain black.
  if (w <= 0 || h <= 0) return {};
  const bool larger = w > W || h > H;
  // Which flag applies depends on the case: shrink for a picture larger in either direction,
  // stretch otherwise.
  if (larger ? shrink : stretch) {
    const TFittedSize fitted = FitSize(w, h, W, H);
    w = fitted.Width, h = fitted.Height;
  }
  // An 800 x 600 picture left unfitted in 1920 x 1080 gets left 560 and top 240, so its place is
  // {560, 240, 1360, 840}.
  const int left = (W - w) / 2, top = (H - h) / 2;
  return {left, top, left + w, top + h};
}

void TSlideSurface::SetQuality(int quality) {
  const TSlideQuality level = SlideQualityLevel(quality);
  // The clamped value is stored, so Quality() reports the level actually used.
  quality_ = std::clamp(quality, 1, 5);
  step_ = level.Step;
  scale_ = level.Scale;
}

void TSlideSurface::LoadPicture(TBitmap picture, int W, int H) {
  picture_ = std::move(picture);
  picture_.SetPixelFormat(TPixelFormat::pf24bit);
  pictureRect_ =
      SlidePictureRect(picture_.Width(), picture_.Height(), W, H, ShrinkIfLarger, StretchIfSmaller);
  // At scale 0.3, a 1920 x 1080 client gives a 576 x 324 transition surface.
  const int sw = ScaleCoordinate(W, scale_), sh = ScaleCoordinate(H, scale_);
  transitionRect_ = {0, 0, sw, sh};
  // Work starts as the previous picture's target, unscaled in its centre.
  TBitmap previous = std::move(target_);
  MakeBlack(work_, sw, sh, TPixelFormat::pf24bit);
  if (!previous.Empty()) {
    previous.SetPixelFormat(TPixelFormat::pf24bit);
    // A previous target of another size, left from before a resize or a quality change, is centred
    // at its own size.
    const int x = (sw - previous.Width()) / 2, y = (sh - previous.Height()) / 2;
    previous.StretchDraw(work_, {x, y, x + previous.Width(), y + previous.Height()}, false);
  }
  MakeBlack(target_, sw, sh, TPixelFormat::pf24bit);
  if (!picture_.Empty() && sw > 0 && sh > 0) {
    const TRect& r = pictureRect_;
    const TRect scaled{ScaleCoordinate(r.Left, scale_), ScaleCoordinate(r.Top, scale_),
                       ScaleCoordinate(r.Right, scale_), ScaleCoordinate(r.Bottom, scale_)};
    // A picture that scales down to nothing leaves the target black.
    if (scaled.Width() > 0 && scaled.Height() > 0) picture_.StretchDraw(target_, scaled, true);
  }
}

std::vector<int> TSlideSurface::Frames() const {
  // Style 0 gives no frames, so the picture appears without a transition.
  if (Style < 1 || Style > kTransitionCount || target_.Empty()) return {};
  return TransitionProgress(step_);
}

void TSlideSurface::BeginTransition() {
  const TPixelFormat format =
      TransitionNeeds32Bits(Style) ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
  work_.SetPixelFormat(format);
  target_.SetPixelFormat(format);
  // previous_ is a copy, so the transition reads its starting picture unchanged while each frame
  // overwrites work_.
  previous_ = work_;
}

void TSlideSurface::DrawFrame(int percent) {
  RenderTransition(Style, previous_, target_, work_, percent);
}

void TSlideSurface::Resize(int W, int H) {
  // Without a picture there is nothing to place.
  if (picture_.Empty()) return;
  pictureRect_ =
      SlidePictureRect(picture_.Width(), picture_.Height(), W, H, ShrinkIfLarger, StretchIfSmaller);
}

void TSlideSurface::Clear() {
  picture_ = TBitmap();
  target_ = TBitmap();
  work_ = TBitmap();
  previous_ = TBitmap();
  // With target_ empty, the next LoadPicture starts its work bitmap from black.
  pictureRect_ = {};
}

TBitmap SlideTransitionFrame(int number, int percent, TBitmap oldPicture, TBitmap newPicture) {
  if (number < 0 || number > kTransitionCount)
    throw std::invalid_argument("no transition " + std::to_string(number));
  if (percent < 0 || percent > 100) throw std::invalid_argument("percent outside 0..100");
  // The size is read before the moves below hand the bitmaps to the surface.
  const int W = oldPicture.Width(), H = oldPicture.Height();
  TSlideSurface surface;
  // Level 5 has a scale of 1, which makes the surfaces the old picture's size.
  surface.SetQuality(5);
  surface.StretchIfSmaller = true;
  surface.LoadPicture(std::move(oldPicture), W, H);
  // The second load turns the first picture's target into the transition's starting picture.
  surface.LoadPicture(std::move(newPicture), W, H);
  surface.Style = number;
  if (number == 0) return surface.Target();
  surface.BeginTransition();
  surface.DrawFrame(percent);
  TBitmap frame = surface.Work();
  // BeginTransition may have made the frame 32 bits, so it is returned in 24 bits, like the target
  // given for number 0.
  frame.SetPixelFormat(TPixelFormat::pf24bit);
  return frame;
}

}  // namespace pixolet
