#pragma once
// The 24-bit to 24-bit case of TBitmap::StretchDraw over the rows directly: the same sampling
// and the same arithmetic as the general per-pixel path, so the pixels are identical, at a
// fraction of the time (the image views stretch whole photographs with it).

#include "platform/graphics/Bitmap.h"

namespace pixolet {

void StretchDraw24(const TBitmap& source, TBitmap& target, const TRect& dest, bool smooth);

}  // namespace pixolet
