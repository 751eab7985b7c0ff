#pragma once
// The palette and the pixel indices a picture is written with in a GIF (and in an 8-bit icon):
// the picture's own palette for indexed pictures, its exact colours when it has at most as many
// as allowed, else a palette reduced by libimagequant with dithering. Any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

struct TIndexedPicture {
  int Width = 0;
  int Height = 0;
  std::vector<TRGBQuad> Palette;       // at most maxColours entries (one more for transparency)
  std::vector<uint8_t> Indices;        // Width * Height, top-down
  std::optional<uint8_t> Transparent;  // the index of transparent pixels, if any
};

// Whether a 32-bit picture carries alpha (not every alpha byte zero).
bool UsesAlpha(const TBitmap& bitmap);

// The picture reduced to at most 256 colours; with keepAlpha, pixels of a 32-bit picture with
// alpha under 128 take an index of their own. Throws EOutOfResources when the quantiser fails.
TIndexedPicture IndexPicture(const TBitmap& bitmap, bool keepAlpha);

}  // namespace pixolet
