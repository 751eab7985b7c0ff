#include "Graphs/ImageOps/ResampleWeights.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Graphs/ImageOps/Resample.h"

namespace pixolet::resample {

namespace {

// Mirror positions outside the source back into it: j < 0 uses -j, j >= size uses
// 2 * size - 1 - j. A source narrower than the filter can still land outside after the
// reflection (it would be read out of bounds); the nearest edge pixel is used then.
int32_t Reflect(int j, int size) {
  const int mirrored = j < 0 ? -j : j >= size ? 2 * size - 1 - j : j;
  return std::clamp(mirrored, 0, size - 1);
}

// The single-precision division in the AVX2 passes equals the integer one while the numerator
// 2 * sum + total stays below 2^24 (exact in a float) and the divisor 2 * total below 2^17 (a
// quotient under 256 then never rounds across an integer).
bool FitsFloatDivision(const int16_t* w, int count, int total) {
  int64_t magnitude = 0;
  for (int k = 0; k < count; ++k) magnitude += std::abs(int{w[k]});
  return 2 * 255 * magnitude + total < (int64_t{1} << 24) && 2 * int64_t{total} < (1 << 17);
}

}  // namespace

TWeightTable BuildWeights(int sourceSize, int destinationSize, int filter, float radius) {
  const TKernel f = KernelOf(filter);
  const float support = ResampleSupport(filter);
  const float scale =
      sourceSize == 1 || destinationSize == 1
          ? static_cast<float>(destinationSize) / static_cast<float>(sourceSize)
          : static_cast<float>(destinationSize - 1) / static_cast<float>(sourceSize - 1);
  const bool widen = scale < 1.0f;
  // Positions beyond the kernel's support weigh 0, so a radius larger than it only adds zeros:
  // the span is capped there, which bounds the work whatever radius the caller passes.
  const float reach = widen ? radius / scale : radius;
  const float cap = widen ? (support + 1.0f) / scale : support + 1.0f;
  const float span = std::min(reach, cap);

  TWeightTable table;
  table.sourceSize = sourceSize;
  table.windows.resize(destinationSize);
  std::vector<int16_t> raw;
  for (int i = 0; i < destinationSize; ++i) {
    const float c = static_cast<float>(i) / scale;
    const int lo = static_cast<int>(std::floor(c - span));
    const int hi = static_cast<int>(std::ceil(c + span));
    raw.clear();
    for (int j = lo; j <= hi; ++j) {
      const float d = c - static_cast<float>(j);
      const float w = widen ? f(d * scale) * scale * 256.0f : f(d) * 256.0f;
      raw.push_back(static_cast<int16_t>(std::nearbyint(w)));
    }
    auto nonZero = [](int16_t w) { return w != 0; };
    const auto firstIt = std::find_if(raw.begin(), raw.end(), nonZero);
    const auto lastIt = std::find_if(raw.rbegin(), raw.rend(), nonZero);
    TWindow& win = table.windows[i];
    win.offset = static_cast<int>(table.weights.size());
    int total = 0;
    if (firstIt != raw.end()) {
      win.first = lo + static_cast<int>(firstIt - raw.begin());
      win.count = static_cast<int>(raw.rend() - lastIt) - static_cast<int>(firstIt - raw.begin());
      for (int k = 0; k < win.count; ++k) total += firstIt[k];
    }
    if (total > 0) {
      table.weights.insert(table.weights.end(), firstIt, firstIt + win.count);
    } else {
      // Every weight rounded to 0 (a reduction far below 1/256) or they cancel: a sum of 0 or
      // less would give black or negative colours, so the nearest source pixel is used.
      win.first = std::clamp(static_cast<int>(std::nearbyint(c)), 0, sourceSize - 1);
      win.count = 1;
      total = 256;
      table.weights.push_back(256);
    }
    win.total = total;
    for (int k = 0; k < win.count; ++k) table.sources.push_back(Reflect(win.first + k, sourceSize));
    if (!FitsFloatDivision(table.weights.data() + win.offset, win.count, total))
      table.floatDivisionExact = false;
  }
  return table;
}

}  // namespace pixolet::resample
