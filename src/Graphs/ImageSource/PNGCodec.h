#pragma once
// The loader framework's PNG writer and reader behind TPNGLoader (see PNGLoader.h for the
// formats and messages). Internal to the loaders.

#include <cstdint>

#include "Graphs/ImageSource/LinearBitmap.h"

namespace pixolet::pngcodec {

inline constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

// Writes the picture at bit depth 8; paletteBits 1, 2 or 4 (for 8-bit pictures) raise "Pixel
// format not supported yet".
void WritePng(TStream& stream, const TLinearBitmap& bitmap, int paletteBits);

// Reads a PNG from the stream's position; leaves the position after IEND.
void ReadPng(TStream& stream, TLinearBitmap& bitmap);

inline uint8_t Paeth(int a, int b, int c) {
  const int pa = b > c ? b - c : c - b;
  const int pb = a > c ? a - c : c - a;
  const int pc = a + b - 2 * c > 0 ? a + b - 2 * c : 2 * c - a - b;
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace pixolet::pngcodec
