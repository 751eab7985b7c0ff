// The portable passes of ResampleTo: the reference the vector passes must match byte for byte.
#include <algorithm>
#include <vector>

#include "Graphs/ImageOps/ResampleWeights.h"

namespace pixolet::resample {

void HorizontalPlain(const TWeightTable& table, const TBitmap& source, TBitmap& work, int y0,
                     int y1) {
  const int width = static_cast<int>(table.windows.size());
  for (int y = y0; y < y1; ++y) {
    const uint8_t* s = source.ScanLine(y);
    uint8_t* d = work.ScanLine(y);
    for (int i = 0; i < width; ++i) HorizontalPixel(table, table.windows[i], s, d + 3 * i);
  }
}

void VerticalPlain(const TWeightTable& table, const TBitmap& work, TBitmap& destination, int y0,
                   int y1) {
  const int bytes = 3 * work.Width();
  std::vector<int32_t> sum(bytes);
  for (int y = y0; y < y1; ++y) {
    const TWindow& win = table.windows[y];
    std::fill(sum.begin(), sum.end(), 0);
    for (int k = 0; k < win.count; ++k) {
      const int32_t w = table.weights[win.offset + k];
      const uint8_t* row = work.ScanLine(table.sources[win.offset + k]);
      // Whole rows at a time: the compiler widens and multiplies many bytes per instruction.
      for (int x = 0; x < bytes; ++x) sum[x] += w * row[x];
    }
    uint8_t* d = destination.ScanLine(y);
    for (int x = 0; x < bytes; ++x) d[x] = DivideChannel(sum[x], win.total);
  }
}

}  // namespace pixolet::resample
