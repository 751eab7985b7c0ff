#pragma once
// The transport bar's arithmetic: where the knob is drawn and which position a mouse point on
// the track means. The bar is a 16-pixel button, the track, and 16 pixels of right end; the
// knob is 16 pixels wide.

#include <cstdint>

namespace pixolet {

// a x b / c rounded to the nearest integer (halves away from zero) in 64 bits; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The knob's left edge for a position: MulDiv(position, width - 32, max) + 16.
int32_t KnobLeft(int32_t position, int32_t width, int32_t max);

// The position under a mouse x: (x - 24) / (width - 32) x max in floating point, rounded to
// the nearest (ties to even), clamped to 0..max (24 is the button and half the knob).
int32_t DragPosition(int32_t x, int32_t width, int32_t max);

}  // namespace pixolet
