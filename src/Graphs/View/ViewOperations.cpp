/*
 * Turns recorded view operations into pixels. ApplyViewOp sends one operation from a base picture
 * into an output. ReplayViewSteps runs a list of steps over a picture, each step's operation and
 * then its rotate-or-flip codes. StepsSwapSides tells whether those codes leave width and height
 * exchanged. Targets are sized through Prepare, which keeps a target's memory when size and 24-bit
 * format already match, so repeated steps reuse the same buffers.
 */
#include "Graphs/View/ViewOperations.h"

#include <cstring>

#include "Graphs/ImageOps/ImageAdjust.h"
#include "Graphs/ImageOps/ImageEffects.h"
#include "Graphs/ImageOps/ImageRotate.h"

namespace pixolet {

namespace {

// Codes 0, 2 and 5 are single quarter turns; half turns and mirrors leave the sides in place.
bool QuarterTurn(int code) {
  return code == 0 || code == 2 || code == 5;
}

// Gives target the size and 24-bit format, keeping its memory when it has them already.
void Prepare(TBitmap& target, int width, int height) {
  if (target.Width() == width && target.Height() == height &&
      target.PixelFormat() == TPixelFormat::pf24bit)
    return;
  // Emptied first so the format change has no old pixels to convert before the new size is
  // allocated.
  target.SetSize(0, 0);
  target.SetPixelFormat(TPixelFormat::pf24bit);
  target.SetSize(width, height);
}

void ApplyEffectOp(const TBitmap& base, int index, TBitmap& out, TBitmap& filtered) {
  ApplyEffect(base, index, filtered);
  // An empty result means the effect did not apply, so out is a plain copy of base.
  if (filtered.Empty()) {
    CopyPicture(base, out);
  } else if (filtered.Width() == base.Width() && filtered.Height() == base.Height()) {
    // Same size: swapped in rather than copied, and out's old memory becomes the next call's
    // scratch.
    std::swap(out, filtered);
  } else {
    // The border the kernel cannot reach is stretched over, so the picture keeps its size.
    Prepare(out, base.Width(), base.Height());
    filtered.StretchDraw(out, {0, 0, out.Width(), out.Height()}, false);
  }
}

}  // namespace

void ApplyViewOp(const TBitmap& base, const TViewOp& op, TBitmap& out, TBitmap& filtered) {
  switch (op.Kind) {
    case TViewOpKind::None:
      CopyPicture(base, out);
      break;
    case TViewOpKind::Brightness:
      AdjustBrightness(base, out, op.Value);
      break;
    case TViewOpKind::Contrast:
      AdjustContrast(base, out, op.Value);
      break;
    case TViewOpKind::Hue:
      AdjustHue(base, out, op.Value);
      break;
    case TViewOpKind::Saturation:
      AdjustSaturation(base, out, op.Value);
      break;
    case TViewOpKind::Effect:
      ApplyEffectOp(base, op.Value, out, filtered);
      break;
  }
}

// Each step writes into out and swaps it in, so out then holds the previous picture and is reused
// as the next step's target; a None step only applies its codes.
void ReplayViewSteps(TBitmap& picture, const std::vector<TViewStep>& steps) {
  TBitmap out, filtered;
  for (const TViewStep& step : steps) {
    if (step.Op.Kind != TViewOpKind::None) {
      ApplyViewOp(picture, step.Op, out, filtered);
      std::swap(picture, out);
    }
    for (int code : step.Codes) RotateFlip(picture, code);
  }
}

bool StepsSwapSides(const std::vector<TViewStep>& steps) {
  bool swapped = false;
  for (const TViewStep& step : steps)
    for (int code : step.Codes) swapped ^= QuarterTurn(code);
  return swapped;
}

void CopyPicture(const TBitmap& source, TBitmap& target) {
  // A picture copied onto itself already holds its pixels.
  if (&source == &target) return;
  Prepare(target, source.Width(), source.Height());
  // Three bytes a pixel, copied row by row through ScanLine so rows need not be contiguous.
  const size_t bytes = static_cast<size_t>(source.Width()) * 3;
  for (int y = 0; y < source.Height(); ++y)
    std::memcpy(target.ScanLine(y), source.ScanLine(y), bytes);
}

void ResizePicture(const TBitmap& source, int width, int height, TBitmap& target) {
  // Equal size needs no stretch, and the copy keeps the pixels exact.
  if (width == source.Width() && height == source.Height()) return CopyPicture(source, target);
  Prepare(target, width, height);
  source.StretchDraw(target, {0, 0, width, height}, true);
}

}  // namespace pixolet
