/*
 * Maps between a position in 0..max and a knob x on a bar of a given width, using integer rounding
 * for drawing and floating point for dragging.
 */
#include "media/player/BarGeometry.h"

#include <algorithm>
#include <cmath>

namespace pixolet {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  // Adds half the divisor before truncating the magnitude, so 15/2 gives 8 and -15/2 gives -8.
  const int64_t half = (c < 0 ? -static_cast<int64_t>(c) : c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -int64_t{c} : c);
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

int32_t KnobLeft(int32_t position, int32_t width, int32_t max) {
  return MulDiv(position, width - 32, max) + 16;
}

int32_t DragPosition(int32_t x, int32_t width, int32_t max) {
  if (max <= 0) return 0;
  const double track = width - 32;
  // A bar too narrow for a track: the left half of the knob means the start.
  if (track <= 0) return x < 24 ? 0 : max;
  const double position = std::nearbyint((x - 24) / track * max);
  return static_cast<int32_t>(std::clamp(position, 0.0, static_cast<double>(max)));
}

}  // namespace pixolet
