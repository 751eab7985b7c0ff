// The AVX2 passes of ResampleTo, chosen at run time. They add exactly the products the plain
// passes add (16-bit pixels times 16-bit weights, summed in 32 bits, never overflowing) and
// divide in single precision where that equals the integer division (see ResampleWeights.cpp),
// so the bytes are the same.
#include <algorithm>
#include <vector>

#include "Graphs/ImageOps/ResampleWeights.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PIXOLET_AVX2 __attribute__((target("avx2")))
#endif

namespace pixolet::resample {

namespace {

// Each step covers 4 taps, the 12 bytes of 4 pixels read in one 16-byte load.
constexpr int kTaps = 4;

int StepsOf(int count) {
  return (count + kTaps - 1) / kTaps;
}

// A window the vector loop may read directly: no reflection, and its last 16-byte load stays
// inside the row's pixels.
bool DirectWindow(const TWindow& win, int sourceSize) {
  const int lastLoad = win.first + kTaps * (StepsOf(win.count) - 1);
  return win.first >= 0 && win.first + win.count <= sourceSize &&
         3 * int64_t{lastLoad} + 16 <= 3 * int64_t{sourceSize};
}

}  // namespace

THorizontalAvx2 PrepareHorizontalAvx2(const TWeightTable& table) {
  THorizontalAvx2 prepared;
  prepared.laneOffset.assign(table.windows.size(), -1);
  for (size_t i = 0; i < table.windows.size(); ++i) {
    const TWindow& win = table.windows[i];
    if (!DirectWindow(win, table.sourceSize)) continue;
    prepared.laneOffset[i] = static_cast<int>(prepared.lanes.size());
    const int16_t* w = table.weights.data() + win.offset;
    auto at = [&](int k) -> int16_t { return k < win.count ? w[k] : 0; };
    for (int step = 0; step < StepsOf(win.count); ++step) {
      // Lane 0 pairs taps 0 and 1 per channel, lane 1 taps 2 and 3; the fourth pair is unused.
      const int k = kTaps * step;
      const int16_t lane[16] = {at(k),     at(k + 1), at(k),     at(k + 1), at(k),     at(k + 1),
                                0,         0,         at(k + 2), at(k + 3), at(k + 2), at(k + 3),
                                at(k + 2), at(k + 3), 0,         0};
      prepared.lanes.insert(prepared.lanes.end(), lane, lane + 16);
    }
  }
  return prepared;
}

#ifdef PIXOLET_AVX2

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

namespace {

// round(sum / total) clamped to 0..255, as DivideChannel, for four sums of one total.
PIXOLET_AVX2 __m128i Divide4(__m128i sum, __m128 twiceTotal, __m128i total) {
  const __m128i num = _mm_add_epi32(_mm_slli_epi32(sum, 1), total);
  return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(num), twiceTotal));
}

PIXOLET_AVX2 __m256i Divide8(__m256i sum, __m256 twiceTotal, __m256i total) {
  const __m256i num = _mm256_add_epi32(_mm256_slli_epi32(sum, 1), total);
  return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), twiceTotal));
}

PIXOLET_AVX2 void DirectPixel(const TWindow& win, const int16_t* lanes, const uint8_t* s,
                              uint8_t* d) {
  // Both lanes get the 4 pixels; each lane spreads its pair to 16-bit B0 B1 G0 G1 R0 R1 0 0.
  const __m256i spread =
      _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1, 6, -1, 9, -1, 7,
                       -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
  const uint8_t* p = s + 3 * win.first;
  __m256i acc = _mm256_setzero_si256();
  const int steps = StepsOf(win.count);
  for (int step = 0; step < steps; ++step, p += 3 * kTaps, lanes += 16) {
    const __m256i px =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_shuffle_epi8(px, spread), w));
  }
  const __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
  const __m128i q =
      Divide4(sum, _mm_set1_ps(2.0f * static_cast<float>(win.total)), _mm_set1_epi32(win.total));
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q, q), q);
  const uint32_t bgr = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
  d[0] = static_cast<uint8_t>(bgr);
  d[1] = static_cast<uint8_t>(bgr >> 8);
  d[2] = static_cast<uint8_t>(bgr >> 16);
}

}  // namespace

PIXOLET_AVX2 void HorizontalAvx2(const TWeightTable& table, const THorizontalAvx2& prepared,
                                 const TBitmap& source, TBitmap& work, int y0, int y1) {
  const int width = static_cast<int>(table.windows.size());
  for (int y = y0; y < y1; ++y) {
    const uint8_t* s = source.ScanLine(y);
    uint8_t* d = work.ScanLine(y);
    for (int i = 0; i < width; ++i) {
      const TWindow& win = table.windows[i];
      const int lane = prepared.laneOffset[i];
      if (lane < 0)
        HorizontalPixel(table, win, s, d + 3 * i);
      else
        DirectPixel(win, prepared.lanes.data() + lane, s, d + 3 * i);
    }
  }
}

namespace {

// 16 bytes of one output row: the contributing rows two at a time, interleaved so that one
// pmaddwd multiplies both rows by their weights.
PIXOLET_AVX2 __m128i VerticalChunk(const uint8_t* const* rows, const int32_t* pairs, int count,
                                   int x, __m256 twiceTotal, __m256i total) {
  __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
  int k = 0;
  for (; k + 1 < count; k += 2) {
    const __m256i a =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x)));
    const __m256i b =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + x)));
    const __m256i w = _mm256_set1_epi32(pairs[k / 2]);
    lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), w));
    hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), w));
  }
  if (k < count) {
    const __m256i a =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + x)));
    const __m256i z = _mm256_setzero_si256();
    const __m256i w = _mm256_set1_epi32(pairs[k / 2]);
    lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, z), w));
    hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, z), w));
  }
  // lo holds bytes 0-3 and 8-11, hi 4-7 and 12-15: packing lane by lane restores the order.
  const __m256i words =
      _mm256_packs_epi32(Divide8(lo, twiceTotal, total), Divide8(hi, twiceTotal, total));
  return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

}  // namespace

PIXOLET_AVX2 void VerticalAvx2(const TWeightTable& table, const TBitmap& work, TBitmap& destination,
                               int y0, int y1) {
  const int bytes = 3 * work.Width();
  std::vector<const uint8_t*> rows;
  std::vector<int32_t> pairs;
  for (int y = y0; y < y1; ++y) {
    const TWindow& win = table.windows[y];
    const int16_t* w = table.weights.data() + win.offset;
    rows.clear();
    pairs.clear();
    for (int k = 0; k < win.count; ++k)
      rows.push_back(work.ScanLine(table.sources[win.offset + k]));
    for (int k = 0; k < win.count; k += 2) {
      const uint16_t second = k + 1 < win.count ? static_cast<uint16_t>(w[k + 1]) : 0;
      pairs.push_back(static_cast<int32_t>(static_cast<uint16_t>(w[k]) | (uint32_t{second} << 16)));
    }
    const __m256 twiceTotal = _mm256_set1_ps(2.0f * static_cast<float>(win.total));
    const __m256i total = _mm256_set1_epi32(win.total);
    uint8_t* d = destination.ScanLine(y);
    int x = 0;
    for (; x + 16 <= bytes; x += 16) {
      const __m128i out = VerticalChunk(rows.data(), pairs.data(), win.count, x, twiceTotal, total);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
    }
    for (; x < bytes; ++x) {
      int32_t sum = 0;
      for (int k = 0; k < win.count; ++k) sum += w[k] * rows[k][x];
      d[x] = DivideChannel(sum, win.total);
    }
  }
}

#else  // no x86: the plain passes serve

bool HasAvx2() {
  return false;
}

void HorizontalAvx2(const TWeightTable& table, const THorizontalAvx2&, const TBitmap& source,
                    TBitmap& work, int y0, int y1) {
  HorizontalPlain(table, source, work, y0, y1);
}

void VerticalAvx2(const TWeightTable& table, const TBitmap& work, TBitmap& destination, int y0,
                  int y1) {
  VerticalPlain(table, work, destination, y0, y1);
}

#endif

}  // namespace pixolet::resample
