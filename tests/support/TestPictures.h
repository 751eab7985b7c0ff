#pragma once
// Small pictures for the tests of the pixel code.

#include <algorithm>

#include "Graphs/ImageSource/LinearBitmap.h"
#include "platform/graphics/Bitmap.h"

namespace pixolet::test {

// A 24-bit picture of one colour.
inline TBitmap FlatPicture(int width, int height, TRGBQuad colour) {
  TBitmap b;
  b.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetPixelColor(x, y, colour);
  return b;
}

// Same size and the same colour at every pixel, whatever the two formats.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelColor(x, y) != b.PixelColor(x, y)) return false;
  return true;
}

// Same size, format, pixel bytes and palette.
inline bool SamePixels(const TLinearBitmap& a, const TLinearBitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.PixelFormat() == b.PixelFormat() &&
         std::equal(a.Map(), a.Map() + a.Size(), b.Map()) &&
         (!a.HasPalette() || std::equal(a.Palette(), a.Palette() + 768, b.Palette()));
}

}  // namespace pixolet::test
