#pragma once
// The zooming view's image operations as data, so that a picture decoded again with more
// pixels can be given the same adjustments, effects and rotations the user applied to the
// first decode.
//
// A slider or an effect computes its result from the view's reference picture; when another
// slider moves, that result (and the rotations since) becomes the new reference. A TViewStep
// records one such change of reference; replaying the steps in order on a fresh decode gives
// the reference at the fresh decode's resolution. Any thread.

#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

enum class TViewOpKind { None, Brightness, Contrast, Hue, Saturation, Effect };

struct TViewOp {
  TViewOpKind Kind = TViewOpKind::None;
  int Value = 0;  // the slider's value, or the effect's index
};

// The operation's result from base into out, base's size, 24-bit (None copies base). An effect
// is stretched back over base's size; a picture too small for its kernel is copied. filtered is
// scratch memory kept between calls.
void ApplyViewOp(const TBitmap& base, const TViewOp& op, TBitmap& out, TBitmap& filtered);

struct TViewStep {
  TViewOp Op;
  std::vector<int> Codes;  // rotate-or-flip codes applied after the operation
};

// Replays the steps on picture, in order.
void ReplayViewSteps(TBitmap& picture, const std::vector<TViewStep>& steps);

// Whether the steps turn the picture a quarter turn in all (its width and height swapped).
bool StepsSwapSides(const std::vector<TViewStep>& steps);

// Copies the pixels of a 24-bit picture into target, reusing target's memory when it has the
// size already (a slider step over tens of megapixels allocates nothing).
void CopyPicture(const TBitmap& source, TBitmap& target);

// Stretches a 24-bit picture into target at width x height (area-averaged or bilinear),
// reusing target's memory when it has the size already; a picture of that size is copied.
void ResizePicture(const TBitmap& source, int width, int height, TBitmap& target);

}  // namespace pixolet
