#pragma once
// The inside of ResampleTo: per-axis tables of integer weights and the two passes over rows.
// Every pass function handles a range of rows so that threads can share a pass; the plain and
// AVX2 versions give identical bytes.

#include <cstdint>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet::resample {

// The contributors of one destination column (or row): a window of consecutive source
// positions, before reflection, whose first and last weights are not 0.
struct TWindow {
  int first = 0;   // source position of the first weight (may lie outside the source)
  int count = 0;   // weights in the window, at least 1
  int offset = 0;  // of the first weight in TWeightTable::weights and ::sources
  int total = 0;   // sum of the weights, always > 0
};

struct TWeightTable {
  int sourceSize = 0;
  std::vector<TWindow> windows;    // one per destination position
  std::vector<int16_t> weights;    // round(f * 256), zeros kept inside a window
  std::vector<int32_t> sources;    // each weight's source position after reflection
  bool floatDivisionExact = true;  // every sum fits the single-precision division (see .cpp)
};

// The kernel of a filter index (checked by the caller).
using TKernel = float (*)(float);
TKernel KernelOf(int filter);

// The weights of one axis for a filter and radius (radius > 0, already resolved).
TWeightTable BuildWeights(int sourceSize, int destinationSize, int filter, float radius);

// The rounded, clamped channel value: sum / total to the nearest integer, halves up.
inline uint8_t DivideChannel(int32_t sum, int32_t total) {
  const int32_t q = (2 * sum + total) / (2 * total);
  return static_cast<uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
}

// One destination pixel of the horizontal pass from the 24-bit source row s: the scalar loop
// of the plain pass, and of the vector pass where a window cannot be read directly.
inline void HorizontalPixel(const TWeightTable& table, const TWindow& win, const uint8_t* s,
                            uint8_t* d) {
  const int16_t* w = table.weights.data() + win.offset;
  const int32_t* at = table.sources.data() + win.offset;
  int32_t b = 0, g = 0, r = 0;
  for (int k = 0; k < win.count; ++k) {
    const uint8_t* p = s + 3 * at[k];
    b += w[k] * p[0];
    g += w[k] * p[1];
    r += w[k] * p[2];
  }
  d[0] = DivideChannel(b, win.total);
  d[1] = DivideChannel(g, win.total);
  d[2] = DivideChannel(r, win.total);
}

// Horizontal pass: rows [y0, y1) of the 24-bit source into the same rows of work.
void HorizontalPlain(const TWeightTable& table, const TBitmap& source, TBitmap& work, int y0,
                     int y1);
// Vertical pass: rows [y0, y1) of the destination from the 24-bit work bitmap.
void VerticalPlain(const TWeightTable& table, const TBitmap& work, TBitmap& destination, int y0,
                   int y1);

// AVX2 versions, available when the processor has AVX2 (HasAvx2) and the table's sums allow
// the exact float division. The horizontal one needs its weights laid out first.
bool HasAvx2();
struct THorizontalAvx2 {
  std::vector<int16_t> lanes;   // per window and step of 4 taps: 16 weights in pmaddwd order
  std::vector<int> laneOffset;  // per window, of its first step in lanes; -1: plain
};
THorizontalAvx2 PrepareHorizontalAvx2(const TWeightTable& table);
void HorizontalAvx2(const TWeightTable& table, const THorizontalAvx2& prepared,
                    const TBitmap& source, TBitmap& work, int y0, int y1);
void VerticalAvx2(const TWeightTable& table, const TBitmap& work, TBitmap& destination, int y0,
                  int y1);

}  // namespace pixolet::resample
