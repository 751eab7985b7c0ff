/*
 * Unit tests for the resampler: kernel values at chosen points, the integer weight windows from
 * resample::BuildWeights, hand-computed output pixels, and the fit-size helpers. randomPicture,
 * samePixels and resampled build three-byte-per-pixel inputs and compare raw row bytes.
 * referenceResample re-derives every weight from ResampleKernel and applies the horizontal pass,
 * then the vertical pass, one channel at a time. Any change to rounding, edge reflection or window
 * scaling in the library has to be mirrored there, or MatchesTheLiteralRules fails. The SIMD and
 * threaded paths are then held byte-equal to the plain path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "Graphs/ImageOps/Resample.h"
#include "Graphs/ImageOps/ResampleWeights.h"
#include "platform/graphics/Bitmap.h"
#include "support/TestPictures.h"

namespace pixolet {
namespace {

// Fills 3 * w bytes per row from a seeded engine, so a failing case always reproduces with the
// same picture.
TBitmap randomPicture(int w, int h, unsigned seed) {
  TBitmap b;
  b.SetSize(w, h);
  std::mt19937 rng(seed);
  // Mostly extremes, so that negative lobes overshoot and the clamping is exercised.
  std::uniform_int_distribution<int> pick(0, 5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) {
      const int v = pick(rng);
      // Each byte is 0 or 255 with chance one in six each, otherwise any byte. The extra rng()
      // call draws from the same engine, so the byte sequence depends on both draws.
      b.ScanLine(y)[x] = static_cast<uint8_t>(v == 0 ? 0 : v == 1 ? 255 : rng() & 0xFF);
    }
  return b;
}

// Compares sizes, then only the first 3 * Width bytes of each row. Padding and pixel format are
// not compared.
bool samePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), 3 * a.Width()) != 0) return false;
  return true;
}

// A radius of 0 stands for the filter's own support, as MatchesTheLiteralRules passes
// ResampleSupport(f) to the reference in that case.
TBitmap resampled(const TBitmap& src, int w, int h, int filter, float radius = 0,
                  TResampleOptions options = {}) {
  TBitmap out;
  ResampleTo(w, h, filter, out, src, radius, options);
  return out;
}

// ---- kernels -----------------------------------------------------------------------------

struct KernelPoint {
  int filter;
  float x;
  double expected;
};

TEST(ResampleKernel, TableOfPoints) {
  const KernelPoint points[] = {
      {rfBox, 0, 1},
      {rfBox, 0.49f, 1},
      {rfBox, 0.5f, 1},
      {rfBox, -0.5f, 0},
      {rfBox, -0.49f, 1},
      {rfBox, 0.51f, 0},
      {rfTriangle, 0, 1},
      {rfTriangle, 0.25f, 0.75},
      {rfTriangle, -0.5f, 0.5},
      {rfTriangle, 1, 0},
      {rfTriangle, 1.5f, 0},
      {rfHermite, 0, 1},
      {rfHermite, 0.25f, 0.84375},
      {rfHermite, -0.5f, 0.5},
      {rfHermite, 1, 0},
      {rfBell, 0, 0.75},
      {rfBell, 0.25f, 0.6875},
      {rfBell, 0.5f, 0.5},
      {rfBell, -1, 0.125},
      {rfBell, 1.5f, 0},
      {rfBSpline, 0, 2.0 / 3},
      {rfBSpline, 0.5f, 0.0625 - 0.25 + 2.0 / 3},
      {rfBSpline, 1, 1.0 / 6},
      {rfBSpline, -1.5f, 0.125 / 6},
      {rfBSpline, 2, 0},
      {rfLanczos3, 0, 1},
      {rfLanczos3, 0.5f, 0.6079271},
      {rfLanczos3, -1, 0},
      {rfLanczos3, 1.5f, -0.1350949},
      {rfLanczos3, 2.5f, 0.0243171},
      {rfLanczos3, 3, 0},
      {rfLanczos3, -3.5f, 0},
      {rfMitchell, 0, 8.0 / 9},
      {rfMitchell, 0.5f, 3.2083333 / 6},
      {rfMitchell, 1, 1.0 / 18},
      {rfMitchell, -1.5f, -0.2083333 / 6},
      {rfMitchell, 2, 0},
      {rfMitchell, 2.5f, 0},
  };
  // The 2e-6 tolerance allows for float evaluation against the double expectations.
  for (const KernelPoint& p : points)
    EXPECT_NEAR(ResampleKernel(p.filter, p.x), p.expected, 2e-6)
        << "filter " << p.filter << " at " << p.x;
}

TEST(ResampleKernel, SupportsAndBadIndex) {
  // Supports in filter index order; the kernel must be exactly zero just past each one.
  const float supports[] = {0.5f, 1, 1, 1.5f, 2, 3, 2};
  for (int f = 0; f < kResampleFilterCount; ++f) {
    EXPECT_EQ(ResampleSupport(f), supports[f]);
    EXPECT_EQ(ResampleKernel(f, supports[f] + 0.01f), 0.0f);
  }
  // An index past the last filter and a negative filter index passed to ResampleTo both throw
  // std::out_of_range.
  EXPECT_THROW(ResampleKernel(7, 0), std::out_of_range);
  TBitmap out;
  EXPECT_THROW(ResampleTo(2, 2, -1, out, test::FlatPicture(4, 4, {}), 0), std::out_of_range);
}

// ---- weights -----------------------------------------------------------------------------

struct WindowCase {
  int from, to, index, first;
  std::vector<int16_t> weights;
  std::vector<int32_t> sources;
};

TEST(ResampleWeights, HandComputedTriangle) {
  // 4 -> 2: scale 1/3 widens the radius to 3; weights round((1 - |d|/3) / 3 * 256), reflected
  // at both edges. 2 -> 4: scale 3, weights round((1 - |c - j|) * 256) at c = i / 3.
  const WindowCase cases[] = {
      {4, 2, 0, -2, {28, 57, 85, 57, 28}, {2, 1, 0, 1, 2}},
      {4, 2, 1, 1, {28, 57, 85, 57, 28}, {1, 2, 3, 3, 2}},
      {2, 4, 0, 0, {256}, {0}},
      {2, 4, 1, 0, {171, 85}, {0, 1}},
      {2, 4, 2, 0, {85, 171}, {0, 1}},
      {2, 4, 3, 1, {256}, {1}},
  };
  for (const WindowCase& c : cases) {
    // The radius 1.0 equals the triangle's own support.
    const auto table = resample::BuildWeights(c.from, c.to, rfTriangle, 1.0f);
    // Windows are indexed by destination pixel. offset and count slice the parallel weights and
    // sources arrays. Zero-weight taps are dropped, so at 4 -> 2 the taps at distance 3 do not
    // appear and count is 5.
    const resample::TWindow& w = table.windows[c.index];
    SCOPED_TRACE(testing::Message() << c.from << "->" << c.to << " #" << c.index);
    EXPECT_EQ(w.first, c.first);
    ASSERT_EQ(w.count, static_cast<int>(c.weights.size()));
    std::vector<int16_t> weights(table.weights.begin() + w.offset,
                                 table.weights.begin() + w.offset + w.count);
    std::vector<int32_t> sources(table.sources.begin() + w.offset,
                                 table.sources.begin() + w.offset + w.count);
    EXPECT_EQ(weights, c.weights);
    EXPECT_EQ(sources, c.sources);
  }
}

// With 1 to 3 source pixels a window can be wider than the source, so reflected indices must still
// be clamped into range. A positive total keeps the later division defined.
TEST(ResampleWeights, TinySourcesStayInside) {
  for (int f = 0; f < kResampleFilterCount; ++f)
    for (int from = 1; from <= 3; ++from)
      for (int to = 1; to <= 9; ++to) {
        const auto table = resample::BuildWeights(from, to, f, ResampleSupport(f));
        for (int32_t s : table.sources) EXPECT_TRUE(s >= 0 && s < from) << f << " " << from;
        for (const auto& w : table.windows) EXPECT_GT(w.total, 0);
      }
}

TEST(Resample, HandComputedPixels) {
  // One row, channels blue/green/red = 0,60,120,240 / 0,128 to show halves rounding up.
  TBitmap four;
  four.SetSize(4, 1);
  const uint8_t values[4] = {0, 60, 120, 240};
  for (int x = 0; x < 4; ++x) four.SetPixelColor(x, 0, {values[x], values[x], values[x], 0});
  // At 4 -> 2 the window total is 255, not 256. Reflected taps add onto one source: 114 = 57 + 57
  // for pixel 1 and 56 = 28 + 28 for pixel 2.
  TBitmap two = resampled(four, 2, 1, rfTriangle);
  // (85*0 + 114*60 + 56*120) / 255 = 53.2 and (28*60 + 85*120 + 142*240) / 255 = 180.2
  EXPECT_EQ(two.PixelColor(0, 0).rgbBlue, 53);
  EXPECT_EQ(two.PixelColor(1, 0).rgbRed, 180);

  TBitmap pair;
  pair.SetSize(2, 1);
  pair.SetPixelColor(0, 0, {0, 0, 0, 0});
  pair.SetPixelColor(1, 0, {128, 200, 0, 0});
  TBitmap up = resampled(pair, 4, 1, rfTriangle);
  // 85 * 128 / 256 = 42.5 -> 43; 171 * 128 / 256 = 85.5 -> 86; 85 * 200 / 256 = 66.4 -> 66
  const uint8_t blue[4] = {0, 43, 86, 128}, green[4] = {0, 66, 134, 200};
  // Green follows the same weights: 171 * 200 / 256 = 133.6 -> 134.
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(up.PixelColor(x, 0).rgbBlue, blue[x]) << x;
    EXPECT_EQ(up.PixelColor(x, 0).rgbGreen, green[x]) << x;
  }

  // The vertical pass follows the same rules: a column gives the transposed result.
  TBitmap column;
  column.SetSize(1, 4);
  for (int y = 0; y < 4; ++y) column.SetPixelColor(0, y, {values[y], values[y], values[y], 0});
  // The same 4 -> 2 triangle weights must apply down a column, so pixel 0 gets 53 and pixel 1 gets
  // 180.
  TBitmap half = resampled(column, 1, 2, rfTriangle);
  EXPECT_EQ(half.PixelColor(0, 0).rgbGreen, 53);
  EXPECT_EQ(half.PixelColor(0, 1).rgbGreen, 180);
}

// ---- whole pictures ----------------------------------------------------------------------

// The rules applied literally, one pixel and one channel at a time.
TBitmap referenceResample(const TBitmap& src, int w, int h, int filter, float radius) {
  // Builds, for each destination index, a list of (source index, integer weight) pairs for one
  // axis.
  auto axis = [&](int from, int to) {
    // (to - 1) / (from - 1) lines up the first and last pixel centres. When either side is 1 that
    // would divide by zero or give 0, so to / from is used instead.
    const float scale = from == 1 || to == 1 ? float(to) / float(from) : float(to - 1) / (from - 1);
    // When shrinking, the kernel is stretched by 1 / scale. Its values are multiplied by scale so
    // a window still sums to about 256.
    const float r = scale < 1 ? radius / scale : radius;
    std::vector<std::vector<std::pair<int, int>>> lists(to);
    for (int i = 0; i < to; ++i) {
      const float c = float(i) / scale;
      int total = 0;
      for (int j = int(std::floor(c - r)); j <= int(std::ceil(c + r)); ++j) {
        const float d = c - float(j);
        const float f = scale < 1 ? ResampleKernel(filter, d * scale) * scale * 256.0f
                                  : ResampleKernel(filter, d) * 256.0f;
        // Weights round to nearest, and zero weights are skipped entirely.
        const int weight = int(std::nearbyint(f));
        if (weight == 0) continue;
        // Left overflow mirrors as -j, so -2 -> 2. Right overflow maps j to 2 * from - 1 - j, so
        // with from = 4, 4 -> 3 and 5 -> 2. The clamp catches windows wider than the source.
        int at = j < 0 ? -j : j >= from ? 2 * from - 1 - j : j;
        at = std::clamp(at, 0, from - 1);
        lists[i].push_back({at, weight});
        total += weight;
      }
      // If negative lobes or rounding leave no positive total, the nearest source pixel gets the
      // full weight 256.
      if (total <= 0) lists[i] = {{std::clamp(int(std::nearbyint(c)), 0, from - 1), 256}};
    }
    return lists;
  };
  // Rounds half up, as floor((sum + total / 2) / total), which also holds for negative sums. The
  // clamp is needed because negative lobes can push results below 0 or above 255.
  auto divide = [](int sum, int total) {
    return uint8_t(std::clamp(int(std::floor((sum + total / 2.0) / total)), 0, 255));
  };
  // The horizontal pass writes into a w by source-height bitmap, and the vertical pass reads its
  // rows. Each pass rounds to bytes, so the library must use the same order and the same
  // intermediate rounding.
  const auto across = axis(src.Width(), w), down = axis(src.Height(), h);
  TBitmap work, out;
  work.SetSize(w, src.Height());
  out.SetSize(w, h);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < w; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        int sum = 0, total = 0;
        for (auto [at, weight] : across[x]) {
          sum += weight * src.ScanLine(y)[3 * at + ch];
          total += weight;
        }
        work.ScanLine(y)[3 * x + ch] = divide(sum, total);
      }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 3 * w; ++x) {
      int sum = 0, total = 0;
      for (auto [at, weight] : down[y]) {
        sum += weight * work.ScanLine(at)[x];
        total += weight;
      }
      out.ScanLine(y)[x] = divide(sum, total);
    }
  return out;
}

struct SizeCase {
  int sw, sh, dw, dh;
  // A radius of 0 means the filter's support; other values override it.
  float radius;
};

// Covers shrinking, enlarging, mixed directions per axis, one-pixel sources and destinations, and
// radius overrides including one far beyond every support.
const SizeCase kSizes[] = {
    {37, 23, 11, 40, 0}, {64, 48, 8, 6, 0},     {5, 7, 19, 3, 0},      {1, 1, 5, 3, 0},
    {9, 1, 1, 4, 0},     {50, 30, 13, 7, 1.7f}, {20, 20, 7, 9, 10.0f}, {3, 2, 40, 33, 0},
};

TEST(Resample, MatchesTheLiteralRules) {
  // The seed advances per size and filter, so each combination gets its own picture.
  unsigned seed = 1;
  for (const SizeCase& s : kSizes)
    for (int f = 0; f < kResampleFilterCount; ++f) {
      const TBitmap src = randomPicture(s.sw, s.sh, seed++);
      const float r = s.radius > 0 ? s.radius : ResampleSupport(f);
      EXPECT_TRUE(samePixels(resampled(src, s.dw, s.dh, f, s.radius),
                             referenceResample(src, s.dw, s.dh, f, r)))
          << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << " filter " << f;
    }
}

TEST(Resample, EveryPathGivesTheSameBytes) {
  // Without AVX2 there is no second path to compare, so the test is skipped rather than passed.
  if (!resample::HasAvx2()) GTEST_SKIP() << "no AVX2: only the plain path runs";
  const SizeCase sizes[] = {{400, 300, 50, 37, 0},
                            {123, 77, 240, 99, 0},
                            {31, 17, 29, 16, 0},
                            {640, 9, 7, 300, 0},
                            {97, 61, 13, 11, 2.3f}};
  unsigned seed = 100;
  for (const SizeCase& s : sizes)
    for (int f = 0; f < kResampleFilterCount; ++f) {
      const TBitmap src = randomPicture(s.sw, s.sh, seed++);
      // The plain single-threaded result is the baseline that the SIMD path with 1, 2 and 3
      // threads must match.
      const TBitmap plain = resampled(src, s.dw, s.dh, f, s.radius, {1, false});
      for (int threads : {1, 2, 3})
        EXPECT_TRUE(samePixels(resampled(src, s.dw, s.dh, f, s.radius, {threads, true}), plain))
            << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << " filter " << f
            << " threads " << threads;
    }
}

TEST(Resample, ThreadsGiveTheSameBytesOnThePlainPath) {
  // Splitting work across threads must not change any byte, even without SIMD.
  const TBitmap src = randomPicture(90, 70, 7);
  for (int f = 0; f < kResampleFilterCount; ++f)
    EXPECT_TRUE(samePixels(resampled(src, 33, 41, f, 0, {2, false}),
                           resampled(src, 33, 41, f, 0, {1, false})));
}

// At identical size the scale is 1 and taps fall on integer offsets. These four kernels are 1 at 0
// and 0 at other integers, so each pixel copies its source. The B-spline is 1/6 at ±1, so it
// blurs.
TEST(Resample, IdentitySizeKeepsThePictureForInterpolatingFilters) {
  const TBitmap src = randomPicture(29, 13, 3);
  for (int f : {rfBox, rfTriangle, rfHermite, rfLanczos3})
    EXPECT_TRUE(samePixels(resampled(src, 29, 13, f), src)) << "filter " << f;
  EXPECT_FALSE(samePixels(resampled(src, 29, 13, rfBSpline), src));
}

// Weights are divided by the window's own total, so a uniform input stays uniform whatever the
// lobes or window widths. 1200 -> 2 gives very wide windows.
TEST(Resample, FlatColourStaysFlat) {
  const TRGBQuad colour{17, 200, 255, 0};
  const SizeCase sizes[] = {
      {37, 23, 11, 40, 0}, {1, 1, 6, 2, 0}, {8, 3, 1, 1, 0}, {1200, 2, 2, 1, 0}, {6, 5, 80, 5, 0}};
  for (const SizeCase& s : sizes)
    for (int f = 0; f < kResampleFilterCount; ++f)
      for (bool simd : {false, true}) {
        const TBitmap out =
            resampled(test::FlatPicture(s.sw, s.sh, colour), s.dw, s.dh, f, 0, {1, simd});
        ASSERT_EQ(out.Width(), s.dw);
        for (int y = 0; y < s.dh; ++y)
          for (int x = 0; x < s.dw; ++x)
            ASSERT_EQ(out.PixelColor(x, y), (TRGBQuad{17, 200, 255, 255}))
                << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << " filter " << f;
      }
}

TEST(Resample, OnePixelSourceFillsTheDestination) {
  // Every tap of a one-pixel source clamps to pixel 0, so each output equals it.
  const TBitmap dot = test::FlatPicture(1, 1, {9, 99, 199, 0});
  for (int f = 0; f < kResampleFilterCount; ++f)
    EXPECT_TRUE(samePixels(resampled(dot, 4, 3, f), test::FlatPicture(4, 3, {9, 99, 199, 0})));
}

TEST(Resample, FormatsAliasingAndEmptySizes) {
  TBitmap indexed;
  indexed.SetPixelFormat(TPixelFormat::pf8bit);
  indexed.SetSize(6, 4);
  // An 8-bit source still yields a 24-bit destination.
  TBitmap out = resampled(indexed, 3, 2, rfMitchell);
  EXPECT_EQ(out.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(out.Width(), 3);

  TBitmap self = randomPicture(20, 10, 9);
  const TBitmap expected = resampled(self, 7, 5, rfLanczos3);
  // Using the same bitmap as source and destination must give the same bytes as resampling into a
  // separate one.
  ResampleTo(7, 5, rfLanczos3, self, self, 0);
  EXPECT_TRUE(samePixels(self, expected));

  TBitmap untouched = randomPicture(3, 3, 4);
  const TBitmap before = untouched;
  // A zero destination side or an empty source leaves the destination untouched.
  ResampleTo(0, 5, rfBox, untouched, self, 0);
  ResampleTo(5, 5, rfBox, untouched, TBitmap{}, 0);
  EXPECT_TRUE(samePixels(untouched, before));
}

// ---- fitting -----------------------------------------------------------------------------

struct FitCase {
  int w, h, maxW, maxH;
  // fit scales the picture to fit the box keeping its aspect, while thumb never enlarges. Halves
  // round to even, and a side never drops below 1 unless an input is 0.
  TFittedSize fit, thumb;
};

TEST(Resample, FitSizes) {
  const FitCase cases[] = {
      {40, 30, 100, 100, {100, 75}, {40, 30}},  // a thumbnail is never enlarged
      {400, 300, 100, 100, {100, 75}, {100, 75}},
      {4, 1, 10, 10, {10, 2}, {4, 1}},  // 2.5 rounds to even
      {4, 1, 14, 14, {14, 4}, {4, 1}},  // 3.5 rounds to even
      {1, 4, 10, 10, {2, 10}, {1, 4}},
      {200, 5, 100, 100, {100, 2}, {100, 2}},  // 2.5 -> 2
      {200, 7, 100, 100, {100, 4}, {100, 4}},  // 3.5 -> 4
      {5, 200, 100, 100, {2, 100}, {2, 100}},
      {10000, 1, 100, 100, {100, 1}, {100, 1}},  // never an empty side
      {0, 30, 100, 100, {0, 0}, {0, 0}},
      {40, 30, 0, 100, {0, 0}, {0, 0}},
  };
  for (const FitCase& c : cases) {
    // For example, 200x5 into 100x100 scales by 0.5, giving a height of 2.5 that rounds to even as
    // 2.
    EXPECT_EQ(FitSize(c.w, c.h, c.maxW, c.maxH), c.fit) << c.w << "x" << c.h;
    EXPECT_EQ(ThumbFitSize(c.w, c.h, c.maxW, c.maxH), c.thumb) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace pixolet
