#pragma once
// Windows bitmap files: the header parser that TBitmap::LoadFromStream and the BMP reader's
// properties share. Every function treats the bytes as hostile and throws EInvalidGraphic
// "Invalid BMP Image" at the first inconsistency; nothing is allocated before the header has
// been checked against the data.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

// What the headers of a bitmap file say, checked against the data.
struct TBmpInfo {
  uint32_t HeaderSize = 0;  // 12 (OS/2 v1), 16..64 (OS/2 v2), 40, 52, 56, 108, 124
  int Width = 0;
  int Height = 0;  // always positive; TopDown tells the row order
  bool TopDown = false;
  int BitCount = 0;               // 1, 2, 4, 8, 16, 24, 32
  uint32_t Compression = 0;       // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 6 bit fields with alpha
  uint32_t Masks[4] = {};         // red, green, blue, alpha (bit fields only)
  std::vector<TRGBQuad> Palette;  // as many entries as the file has, at most 2^BitCount
  size_t PixelOffset = 0;         // from the start of the data given to ReadBmpInfo
  TPixelFormat Format = TPixelFormat::pf24bit;  // the pixel format the picture loads into
  bool HasAlpha = false;                        // the bit fields have an alpha mask
};

// Parses a bitmap file (with or without its 14-byte file header, as clipboard .dib dumps come).
TBmpInfo ReadBmpInfo(std::span<const uint8_t> data);

// Decodes the pixels that info describes into target (size, format and palette are set).
// Returns how many bytes of data the pixels used, counted from the start.
size_t DecodeBmpPixels(std::span<const uint8_t> data, const TBmpInfo& info, TBitmap& target);

}  // namespace pixolet
