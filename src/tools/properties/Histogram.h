#pragma once
// The histogram page's engine: the counts of one colour plane of a 24-bit picture in 256 bins,
// drawn as bars into a 256 x 140 picture, and the number of distinct colours. No Qt.
//
// Plane codes: 0 RGB composite (the mean of red, green and blue), 1 red, 2 green, 3 blue;
// 4 hue, 5 saturation, 6 value (HSV); 7 hue, 8 lightness, 9 saturation (HLS); 10 cyan,
// 11 magenta, 12 yellow, 13 black (CMYK). Hues run 0..255 for 0..360 degrees.

#include <array>
#include <cstdint>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

constexpr int kHistogramPlanes = 14;
constexpr int kNoPlane = 14;  // before a plane is chosen
constexpr int kHistogramWidth = 256;
constexpr int kHistogramHeight = 140;

using THistogramCounts = std::array<uint64_t, 256>;

// The plane's value of a colour, 0..255.
uint8_t PlaneValue(int plane, uint8_t red, uint8_t green, uint8_t blue);

// The counts of a plane over a picture (any pixel format); all zero for kNoPlane.
THistogramCounts ComputeHistogram(const TBitmap& picture, int plane);

// Bars on silver, the tallest bin reaching the top, in the plane's own colour (gray for the
// composite and the non-RGB planes); a 24-bit picture of 256 x 140.
TBitmap DrawHistogram(const THistogramCounts& counts, int plane);

// The number of distinct 24-bit colours: one 256-bit set per red-green pair, the blue value
// choosing the bit; the count is the number of bits set.
uint64_t CountUniqueColors(const TBitmap& picture);

}  // namespace pixolet
