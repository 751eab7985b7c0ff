#pragma once
// The named effects of the image view: 3 x 3 convolutions and a gray conversion.
//
// The results are exact to a convolution in real numbers: per channel s = the sum of kernel x
// input over the 3 x 3 neighbourhood, v = s / divisor, limited to 0..255 and truncated toward
// zero. They are identical whatever the number of threads (large pictures are split over the
// cores). No Qt.

#include <string_view>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

inline constexpr int kEffectCount = 46;

// The effect's name by 0-based index in list order ("Sharpen Effect 1" first); nullptr outside
// 0..kEffectCount - 1.
const char* EffectName(int index);
// The index of the effect with exactly this name; -1 when there is none.
int EffectIndex(std::string_view name);

// k[row][column]; row 0 multiplies the row above the pixel, column 0 the pixel to its left. The
// divisor is the sum of the entries, or 1 when they add up to 0.
struct TEffectKernel {
  int k[3][3];
  int divisor;
};
// The kernel of an effect; nullptr for "GrayScale Effect" and for an index outside the list.
// "Emboss GrayScale Effect" gives the emboss kernel it applies after the gray conversion.
const TEffectKernel* EffectKernel(int index);

// The filtered picture for an effect applied to a reference picture of any pixel format (a
// 24-bit copy is filtered when it is not 24-bit): (W - 2) x (H - 2) for the convolutions, whose
// border pixels have no full neighbourhood (empty when W or H is below 3), W x H for
// "GrayScale Effect". 24 bits. The caller stretches it over the reference rectangle.
// Throws std::out_of_range for an index outside the list.
TBitmap ApplyEffect(const TBitmap& reference, int index);
// The same into result (which may be the reference), keeping result's memory when it already
// has the size and format: a fresh picture of 24 megapixels costs more to map than to filter.
void ApplyEffect(const TBitmap& reference, int index, TBitmap& result);

// Every pixel becomes gray (red + green + blue) div 3 in all three channels; converts image to
// 24 bits first.
void GrayScale(TBitmap& image);

}  // namespace pixolet
