#pragma once
// The loader framework's PNG writer and reader behind TPNGLoader (see PNGLoader.h for the
// formats and messages). Internal to the loaders.

#include <cstdint>

#include "Graphs/Formats/PngLayout.h"
#include "Graphs/ImageSource/LinearBitmap.h"

namespace pixolet::pngcodec {

using png::kSignature;

// Writes the picture at bit depth 8; paletteBits 1, 2 or 4 (for 8-bit pictures) raise "Pixel
// format not supported yet".
void WritePng(TStream& stream, const TLinearBitmap& bitmap, int paletteBits);

// Reads a PNG from the stream's position; leaves the position after IEND.
void ReadPng(TStream& stream, TLinearBitmap& bitmap);

}  // namespace pixolet::pngcodec
