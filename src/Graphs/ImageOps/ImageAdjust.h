#pragma once
// The four slider adjustments of the image view: brightness, contrast, hue and saturation.
//
// Each reads a picture (any pixel format; a 24-bit one is read directly) and writes the result
// into target, which becomes a 24-bit picture of the source's size; target may be the source
// itself. A target that already is a 24-bit picture of that size keeps its memory: worth doing,
// as mapping fresh memory for 24 megapixels costs more than the adjustment. The results are exact
// to the formulas below, byte for byte, whatever the number of threads (large pictures are split
// over the cores). Calls on different bitmaps may run at the same time. Besides the errors named
// below, a new target may throw EOutOfResources or std::bad_alloc. No Qt.

#include "platform/graphics/Bitmap.h"

namespace pixolet {

// Every byte v becomes min(255, max(0, v + amount)). The slider gives -250..250.
void AdjustBrightness(const TBitmap& source, TBitmap& target, int amount);

// Blue, green and red: v - (amount * (127 - v)) div 255 (division truncating toward zero),
// limited to 0..255. Throws ERangeError for an amount outside -255..255, before anything
// changes.
void AdjustContrast(const TBitmap& source, TBitmap& target, int amount);

// Adds degrees to each pixel's hue in double-precision HSV; channels round half to even. Gray
// pixels keep their value. Degrees are taken modulo 360.
void AdjustHue(const TBitmap& source, TBitmap& target, int degrees);

// With k = 255 - amount and m = (blue + green + red) div 4 (the fourth byte of the pixel's
// 32-bit form counts as 0), every channel becomes (v - m) * k div 255 + m (truncating toward
// zero). The slider gives 1..255, where 255 leaves a gray of three quarters of the channel
// average; results of other amounts are limited to 0..255.
void AdjustSaturation(const TBitmap& source, TBitmap& target, int amount);

}  // namespace pixolet
