#pragma once
// A picture decoded for a box of device pixels (a printed cell, a contact sheet thumbnail):
// never more pixels than the box needs. A JPEG decodes at the largest reduced scale that still
// leaves twice the fitted size (the DCT scaling is much faster than decoding whole); the rest is
// brought to the fitted size with the filtered resampler. A picture inside the box is kept as it
// is (the printer enlarges it as it draws). Any thread; one call holds one picture. No Qt.

#include <string>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

struct TBoxPicture {
  TBitmap Bitmap;  // 24-bit, at most the fitted size; empty when the file did not load
  int Width = 0;   // the picture's own size
  int Height = 0;
};

enum class TBoxFit {
  Print,      // FitSize: double-precision ratios
  Thumbnail,  // ThumbFitSize: the thumbnail view's single-precision rule
};

// Loads file for a box of boxWidth x boxHeight with filter (TResampleFilter). False, with an
// empty result, when no reader handles the file or it fails to load; never throws for a bad
// file. threads as TResampleOptions::Threads (callers on a pool pass 1).
bool LoadBoxPicture(const std::string& file, int boxWidth, int boxHeight, int filter, TBoxFit fit,
                    TBoxPicture& result, int threads = 1);

}  // namespace pixolet
