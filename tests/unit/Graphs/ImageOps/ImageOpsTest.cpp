// The image operations against literal per-pixel versions of their formulas (real-number
// arithmetic where the formulas use it), on random pictures, with one thread and with several.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Graphs/ImageOps/ImageAdjust.h"
#include "Graphs/ImageOps/ImageEffects.h"
#include "Graphs/ImageOps/ImageRotate.h"
#include "Graphs/ImageOps/ParallelRows.h"
#include "platform/graphics/Bitmap.h"
#include "support/TestPictures.h"

namespace pixolet {
namespace {

// Arguments come in red, green, blue order, but the quad stores blue first and the reserved byte
// last. The casts keep only the low byte, so callers pass values from 0 to 255.
TRGBQuad rgb(int r, int g, int b) {
  return {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
}

// Random colours mixed with grays, extremes and pixels whose largest channels tie, so that
// every branch of the formulas is taken.
TBitmap randomPicture(int w, int h, unsigned seed) {
  // A fixed seed gives the same picture on every run, so a failing pixel reported by
  // expectSamePixels can be reproduced.
  std::mt19937 rng(seed);
  // Keeps the low eight bits of each draw, so channels cover 0..255 evenly.
  auto byte = [&] { return static_cast<int>(rng() & 0xFF); };
  auto extreme = [&] { return (rng() & 1) ? 255 : 0; };
  TBitmap b;
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int r = byte(), g = byte(), bl = byte();
      // Each of the five cases is taken about one time in five. Case 0 gives a gray pixel (zero
      // saturation in refHue). Case 1 puts every channel at 0 or 255. Cases 2 and 3 make two
      // channels equal, so a tie for the largest channel reaches the order of checks in refHue.
      switch (rng() % 5) {
        case 0:
          g = bl = r;
          break;
        case 1:
          r = extreme(), g = extreme(), bl = extreme();
          break;
        case 2:
          g = r;
          break;
        case 3:
          bl = g;
          break;
        default:
          break;
      }
      b.SetPixelColor(x, y, rgb(r, g, bl));
    }
  return b;
}

// The colour without its fourth byte, which 24-bit pixels do not have.
TRGBQuad colorAt(const TBitmap& b, int x, int y) {
  // The reserved byte is cleared so comparisons and the saturation average see only the three
  // colour channels.
  TRGBQuad c = b.PixelColor(x, y);
  c.rgbReserved = 0;
  return c;
}

// The ASSERTs return from this helper only. The first mismatch ends the pixel loop for this
// bitmap, but the calling test goes on. The result must always be 24-bit, whatever format the
// target had before.
void expectSamePixels(const TBitmap& actual, const TBitmap& expected, const std::string& what) {
  ASSERT_EQ(actual.PixelFormat(), TPixelFormat::pf24bit) << what;
  ASSERT_EQ(actual.Width(), expected.Width()) << what;
  ASSERT_EQ(actual.Height(), expected.Height()) << what;
  for (int y = 0; y < actual.Height(); ++y)
    for (int x = 0; x < actual.Width(); ++x)
      ASSERT_EQ(colorAt(actual, x, y), colorAt(expected, x, y))
          << what << " at (" << x << ", " << y << ")";
}

// Applies fn to every pixel of a copy.
TBitmap perPixel(const TBitmap& source, const std::function<TRGBQuad(TRGBQuad)>& fn) {
  // Only the source's size is copied. Every pixel is written by fn, so the format checked later is
  // whatever SetSize gives a new bitmap.
  TBitmap out;
  out.SetSize(source.Width(), source.Height());
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) out.SetPixelColor(x, y, fn(colorAt(source, x, y)));
  return out;
}

// Clamps to the byte range, for example 450 to 255 and -12 to 0.
uint8_t limit(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// ---- literal versions of the formulas ----------------------------------------------------

TRGBQuad refBrightness(TRGBQuad c, int b) {
  // Adds the same amount to each channel before clamping: 200 + 250 gives 450, clamped to 255.
  return {limit(c.rgbBlue + b), limit(c.rgbGreen + b), limit(c.rgbRed + b), 0};
}

TRGBQuad refContrast(TRGBQuad c, int a) {
  // Integer division truncates toward zero. With a = 100 and v = 27, 100 * 100 / 255 is 39, and 27
  // - 39 gives -12, clamped to 0. With v = 227, the product is -10000 / 255 = -39, so the result
  // is 266, clamped to 255. The value 127 never moves.
  auto f = [a](int v) { return limit(v - (a * (127 - v)) / 255); };
  return {f(c.rgbBlue), f(c.rgbGreen), f(c.rgbRed), 0};
}

TRGBQuad refSaturation(TRGBQuad c, int s) {
  const int k = 255 - s;
  // The mean divides by four over four bytes; the reserved byte is zero here after colorAt. For
  // (200, 100, 0), m = 300 / 4 = 75.
  const int m = (c.rgbBlue + c.rgbGreen + c.rgbRed + c.rgbReserved) / 4;
  // With s = 255, k is 0 and every channel becomes m. With s = 1, k is 254, and 200 gives 125 *
  // 254 / 255 = 124, plus 75, so 199. The value 0 gives -74 + 75 = 1.
  auto f = [k, m](int v) { return limit((v - m) * k / 255 + m); };
  return {f(c.rgbBlue), f(c.rgbGreen), f(c.rgbRed), 0};
}

TRGBQuad refHue(TRGBQuad c, int degrees) {
  const double R = c.rgbRed, G = c.rgbGreen, B = c.rgbBlue;
  const double V = std::max(R, std::max(G, B)), m = std::min(R, std::min(G, B));
  double S = 0;
  // V is zero only for black. That case and pure grays keep S at 0 and return the pixel unchanged.
  if (V != 0) S = (V - m) / V;
  if (S == 0) return rgb(static_cast<int>(V), static_cast<int>(V), static_cast<int>(V));
  const double delta = V - m;
  double H;
  // Red is checked before green, so a tie between them takes the red formula.
  if (R == V)
    H = 60 * (G - B) / delta;
  else if (G == V)
    H = 60 * (B - R) / delta + 120;
  else
    H = 60 * (R - G) / delta + 240;
  if (H < 0) H = H + 360;
  // The % keeps the sign of degrees: -359 stays -359 and 725 becomes 5. The two loops then bring
  // H2 into [0, 360).
  double H2 = H + degrees % 360;
  while (H2 >= 360) H2 = H2 - 360;
  while (H2 < 0) H2 = H2 + 360;
  // i is the 60-degree sector and f is the position inside it. Red rotated by 65 gives H2 = 65, i
  // = 1 and f of about 0.083. So q = 255 * (1 - 0.083), which rounds to 234, and row {q, V, p}
  // gives (234, 255, 0).
  const int i = static_cast<int>(std::trunc(H2 / 60));
  const double f = H2 / 60 - i;
  const double p = V * (1 - S), q = V * (1 - S * f), t = V * (1 - S * (1 - f));
  const double out[6][3] = {{V, t, p}, {q, V, p}, {p, V, t}, {p, q, V}, {t, p, V}, {V, p, q}};
  // std::min keeps the row index inside the six-row table.
  const double* o = out[std::min(i, 5)];
  // nearbyint rounds to nearest under the default rounding mode, so halves go to the even integer.
  auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  return rgb(round(o[0]), round(o[1]), round(o[2]));
}

TBitmap refGray(const TBitmap& source) {
  return perPixel(source, [](TRGBQuad c) {
    // The truncating average of (10, 20, 31) is 61 / 3 = 20, the value the GrayScale effect test
    // expects.
    const int g = (c.rgbRed + c.rgbGreen + c.rgbBlue) / 3;
    return rgb(g, g, g);
  });
}

// The engine in real numbers, the divisor found from the entries.
TBitmap refConvolve(const TBitmap& source, const TEffectKernel& kernel) {
  // The divisor is the sum of the nine entries, or 1 when they cancel out. EffectKernels checks
  // the same rule against every stored divisor.
  int sum = 0;
  for (const auto& row : kernel.k)
    for (int v : row) sum += v;
  const double divisor = sum != 0 ? sum : 1;
  TBitmap out;
  // Pictures narrower or shorter than three pixels have no inner pixel and give an empty bitmap.
  if (source.Width() < 3 || source.Height() < 3) return out;
  // Only inner pixels have a full 3x3 neighbourhood, so the output loses one pixel on every edge.
  // A 3x3 source gives 1x1, and output (x-1, y-1) comes from source (x, y).
  out.SetSize(source.Width() - 2, source.Height() - 2);
  for (int y = 1; y <= source.Height() - 2; ++y)
    for (int x = 1; x <= source.Width() - 2; ++x) {
      double s[3] = {0, 0, 0};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          const TRGBQuad in = colorAt(source, x - 1 + c, y - 1 + r);
          s[0] += kernel.k[r][c] * static_cast<double>(in.rgbBlue);
          s[1] += kernel.k[r][c] * static_cast<double>(in.rgbGreen);
          s[2] += kernel.k[r][c] * static_cast<double>(in.rgbRed);
        }
      uint8_t v[3];
      for (int ch = 0; ch < 3; ++ch)
        v[ch] = static_cast<uint8_t>(std::trunc(std::clamp(s[ch] / divisor, 0.0, 255.0)));
      out.SetPixelColor(x - 1, y - 1, {v[0], v[1], v[2], 0});
    }
  return out;
}

TBitmap refEffect(const TBitmap& reference, int index) {
  // Effects are recognised by name because the gray effect has no kernel. EffectKernel returns
  // null for it, so the name must be checked before dereferencing. The emboss gray effect
  // convolves the grayed picture.
  if (std::string(EffectName(index)) == "GrayScale Effect") return refGray(reference);
  if (std::string(EffectName(index)) == "Emboss GrayScale Effect")
    return refConvolve(refGray(reference), *EffectKernel(index));
  return refConvolve(reference, *EffectKernel(index));
}

// Codes 0, 2 and 5 turn by a quarter and swap width and height. Code 0 sends source (0, H-1), the
// bottom-left, to target (0, 0). Codes 2 and 5 send the top-right there. Codes 1 and 6 turn by a
// half, 3 mirrors left to right, and 4 flips top to bottom.
TBitmap refRotate(const TBitmap& s, int code) {
  const int W = s.Width(), H = s.Height();
  const bool quarter = code == 0 || code == 2 || code == 5;
  TBitmap t;
  t.SetSize(quarter ? H : W, quarter ? W : H);
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x) {
      int sx = x, sy = y;
      if (code == 0) sx = y, sy = H - 1 - x;
      if (code == 2 || code == 5) sx = W - 1 - y, sy = x;
      if (code == 1 || code == 6) sx = W - 1 - x, sy = H - 1 - y;
      if (code == 3) sx = W - 1 - x;
      if (code == 4) sy = H - 1 - y;
      t.SetPixelColor(x, y, colorAt(s, sx, sy));
    }
  return t;
}

// ---- the operations as one table ---------------------------------------------------------

using TAdjust = void (*)(const TBitmap&, TBitmap&, int);

// run is the operation under test, and ref is its per-pixel formula. amounts includes values
// beyond the usual range, such as brightness ±300 and hue 725 or -359.
struct TAdjustCase {
  const char* name;
  TAdjust run;
  TRGBQuad (*ref)(TRGBQuad, int);
  std::vector<int> amounts;
};

// The table is built once, on the first call, and shared by every test.
const std::vector<TAdjustCase>& adjustments() {
  static const std::vector<TAdjustCase> cases = {
      {"brightness", AdjustBrightness, refBrightness, {-300, -250, -100, -1, 0, 1, 37, 250, 300}},
      {"contrast", AdjustContrast, refContrast, {-255, -200, -128, -1, 0, 1, 100, 254, 255}},
      {"hue", AdjustHue, refHue, {-65, -64, -30, -1, 0, 1, 5, 17, 60, 65, 180, 359, -359, 725}},
      {"saturation", AdjustSaturation, refSaturation, {-40, 0, 1, 2, 50, 128, 200, 254, 255, 300}},
  };
  return cases;
}

// Every operation of this file on one picture, each result kept, for comparing thread counts.
std::vector<TBitmap> everyOperation(const TBitmap& picture) {
  // The order is fixed: three amounts per adjustment (first listed, 7, last listed), every effect,
  // rotation codes 0..6, then GrayScale. Index i therefore names the same operation in every call.
  std::vector<TBitmap> results;
  for (const TAdjustCase& c : adjustments())
    for (int amount : {c.amounts.front(), 7, c.amounts.back()}) {
      results.emplace_back();
      c.run(picture, results.back(), amount);
    }
  for (int i = 0; i < kEffectCount; ++i) results.push_back(ApplyEffect(picture, i));
  for (int code = 0; code <= 6; ++code) {
    results.push_back(picture);
    RotateFlip(results.back(), code);
  }
  results.push_back(picture);
  GrayScale(results.back());
  return results;
}

class ImageOps : public ::testing::Test {
 protected:
  // Setting 0 after every test keeps a forced thread count from leaking into the next test. Zero
  // is the automatic choice used at the end of ThreadsGiveTheSameResult.
  void TearDown() override { SetParallelRowsThreads(0); }
};

// ---- adjustments -------------------------------------------------------------------------

TEST_F(ImageOps, AdjustmentEdgeCases) {
  // Each case runs a flat 2x2 picture and expects a flat result. For example, contrast -255 moves
  // 0 to 0 + 127 = 127. Hue +120 turns red into sector 2 with f = 0, which gives (0, 255, 0).
  const struct {
    TAdjust run;
    int amount;
    TRGBQuad in, out;
  } cases[] = {
      {AdjustBrightness, 250, rgb(10, 100, 200), rgb(255, 255, 255)},
      {AdjustBrightness, -250, rgb(10, 100, 200), rgb(0, 0, 0)},
      {AdjustContrast, 255, rgb(0, 127, 255), rgb(0, 127, 255)},
      {AdjustContrast, -255, rgb(0, 127, 255), rgb(127, 127, 127)},
      {AdjustContrast, 100, rgb(0, 127, 255), rgb(0, 127, 255)},
      {AdjustContrast, 100, rgb(27, 127, 227), rgb(0, 127, 255)},
      {AdjustSaturation, 255, rgb(200, 100, 0), rgb(75, 75, 75)},
      {AdjustSaturation, 1, rgb(200, 100, 0), rgb(199, 99, 1)},
      {AdjustHue, 65, rgb(255, 0, 0), rgb(234, 255, 0)},
      {AdjustHue, -65, rgb(255, 0, 0), rgb(234, 0, 255)},
      {AdjustHue, 65, rgb(77, 77, 77), rgb(77, 77, 77)},
      {AdjustHue, -33, rgb(0, 0, 0), rgb(0, 0, 0)},
      {AdjustHue, 120, rgb(255, 0, 0), rgb(0, 255, 0)},
  };
  for (const auto& c : cases) {
    TBitmap out;
    c.run(test::FlatPicture(2, 2, c.in), out, c.amount);
    expectSamePixels(out, test::FlatPicture(2, 2, c.out), "amount " + std::to_string(c.amount));
  }
}

TEST_F(ImageOps, ContrastOutOfRangeChangesNothing) {
  // Contrast amounts outside -255..255 must throw before anything is written. The target's size,
  // format and pixels stay as they were.
  const TBitmap source = randomPicture(4, 3, 1);
  TBitmap target = randomPicture(6, 5, 2);
  const TBitmap before = target;
  for (int amount : {-256, 256, 100000}) {
    EXPECT_THROW(AdjustContrast(source, target, amount), ERangeError);
    expectSamePixels(target, before, "target");
  }
  TBitmap inPlace = source;
  // The same holds when source and target are one object.
  EXPECT_THROW(AdjustContrast(inPlace, inPlace, -1000), ERangeError);
  expectSamePixels(inPlace, source, "in place");
}

// Every adjustment at many amounts equals its literal formula, into a fresh target, into a
// target of another size and format, and in place; widths with and without row padding.
TEST_F(ImageOps, AdjustmentsMatchTheFormulas) {
  // Rows of 3, 12 and 69 bytes: only 12 is a multiple of four.
  for (int width : {1, 4, 23}) {
    const TBitmap picture = randomPicture(width, 19, 10 + width);
    for (const TAdjustCase& c : adjustments())
      for (int amount : c.amounts) {
        const std::string what =
            std::string(c.name) + " " + std::to_string(amount) + " w" + std::to_string(width);
        const TBitmap expected = perPixel(picture, [&](TRGBQuad q) { return c.ref(q, amount); });
        TBitmap fresh;
        c.run(picture, fresh, amount);
        expectSamePixels(fresh, expected, what);
        // The 3x2 8-bit target must come back resized and 24-bit, because expectSamePixels
        // requires pf24bit.
        TBitmap other = test::FlatPicture(3, 2, rgb(1, 2, 3));
        other.SetPixelFormat(TPixelFormat::pf8bit);
        c.run(picture, other, amount);
        expectSamePixels(other, expected, what + " other target");
        // Source and target are the same bitmap, so the operation must not read pixels it has
        // already overwritten.
        TBitmap same = picture;
        c.run(same, same, amount);
        expectSamePixels(same, expected, what + " in place");
      }
  }
}

TEST_F(ImageOps, AdjustmentsReadAnyPixelFormat) {
  // Seed 3 is used twice, so as24 holds the same colours that picture had before its conversion to
  // 32 bits.
  TBitmap picture = randomPicture(9, 7, 3);
  picture.SetPixelFormat(TPixelFormat::pf32bit);
  const TBitmap as24 = randomPicture(9, 7, 3);
  for (const TAdjustCase& c : adjustments()) {
    TBitmap expected, out, same = picture;
    c.run(as24, expected, 40);
    c.run(picture, out, 40);
    c.run(same, same, 40);
    expectSamePixels(out, expected, c.name);
    expectSamePixels(same, expected, std::string(c.name) + " in place");
  }
}

// ---- effects -----------------------------------------------------------------------------

TEST_F(ImageOps, EffectNamesInOrder) {
  // Position in this table is the effect index. EffectIndex matches exactly, so the wrongly cased
  // "Blur effect" and the empty string give -1.
  const char* names[kEffectCount] = {"Sharpen Effect 1",
                                     "Sharpen Effect 2",
                                     "Edge Enhance Effect",
                                     "Edge Detection 1 Effect",
                                     "Edge Detection 2 Effect",
                                     "Horizontal Edge Detection Effect",
                                     "Vertical Edge Detection Effect",
                                     "Emboss Effect",
                                     "Blur Effect",
                                     "Gaussian Blur Effect",
                                     "GrayScale Effect",
                                     "Emboss GrayScale Effect",
                                     "Horizontal Sobel Edge Detection Effect",
                                     "Vertical Sobel Edge Detection Effect",
                                     "Top Hat Effect",
                                     "Grease Effect",
                                     "Closest Color Effect",
                                     "Focus Effect",
                                     "Unfocus Effect",
                                     "Graver Up Effect",
                                     "Graver Down Effect",
                                     "Durer Horizontal Effect",
                                     "Durer Vertical Effect",
                                     "MinMax Effect",
                                     "Contour Difference Effect",
                                     "Bevel Horizontal Effect",
                                     "Bevel Vertical Effect",
                                     "Nylon Raster Effect",
                                     "Pencil Scratch Effect",
                                     "Full Multiply Effect",
                                     "Metal Plate Effect",
                                     "Glassy Effect",
                                     "Soft Diagonal Smudge Effect",
                                     "Hard Diagonal Smudge Effect",
                                     "Diagonal Disorder Effect",
                                     "Left Diagonal Edge Effect",
                                     "Right Diagonal Edge Effect",
                                     "Point Detection Effect",
                                     "Embossing North Effect",
                                     "Embossing West Effect",
                                     "Embossing East Effect",
                                     "Embossing South Effect",
                                     "Embossing North East Effect",
                                     "Embossing North West Effect",
                                     "Embossing South East Effect",
                                     "Embossing South West Effect"};
  for (int i = 0; i < kEffectCount; ++i) {
    ASSERT_STREQ(EffectName(i), names[i]);
    EXPECT_EQ(EffectIndex(names[i]), i);
  }
  EXPECT_EQ(EffectName(-1), nullptr);
  EXPECT_EQ(EffectName(kEffectCount), nullptr);
  EXPECT_EQ(EffectIndex("Blur effect"), -1);
  EXPECT_EQ(EffectIndex(""), -1);
  // An index past the end gives null from EffectName but throws from ApplyEffect.
  EXPECT_THROW(ApplyEffect(test::FlatPicture(4, 4, rgb(1, 2, 3)), kEffectCount), std::out_of_range);
}

TEST_F(ImageOps, EffectKernels) {
  // Each divisor here is its entry sum: Glassy 8 + 90 = 98, Graver Down 9 * -2 = -18, and Hard
  // Diagonal 30 - 20 = 10.
  const struct {
    const char* name;
    TEffectKernel kernel;
  } spots[] = {
      {"Sharpen Effect 1", {{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}, 1}},
      {"Edge Enhance Effect", {{{0, 0, 0}, {-1, 1, 0}, {0, 0, 0}}, 1}},
      {"Emboss GrayScale Effect", {{{-2, -1, 0}, {-1, 1, 1}, {0, 1, 2}}, 1}},
      {"Graver Down Effect", {{{-2, -2, -2}, {-2, -2, -2}, {-2, -2, -2}}, -18}},
      {"Contour Difference Effect", {{{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}, -9}},
      {"Glassy Effect", {{{1, 1, 1}, {1, 90, 1}, {1, 1, 1}}, 98}},
      {"Hard Diagonal Smudge Effect", {{{0, -5, 10}, {-5, 10, -5}, {10, -5, 0}}, 10}},
      {"Embossing South West Effect", {{{0, 1, 2}, {-1, 0, 1}, {-2, -1, 0}}, 1}},
  };
  for (const auto& spot : spots) {
    const TEffectKernel* k = EffectKernel(EffectIndex(spot.name));
    ASSERT_NE(k, nullptr) << spot.name;
    // Compares all nine ints as raw bytes.
    EXPECT_EQ(std::memcmp(k->k, spot.kernel.k, sizeof k->k), 0) << spot.name;
    EXPECT_EQ(k->divisor, spot.kernel.divisor) << spot.name;
  }
  EXPECT_EQ(EffectKernel(EffectIndex("GrayScale Effect")), nullptr);
  EXPECT_EQ(EffectKernel(-1), nullptr);
  for (int i = 0; i < kEffectCount; ++i) {
    const TEffectKernel* k = EffectKernel(i);
    // Effects without a kernel, such as GrayScale, are skipped. Kernels summing to zero, such as
    // Embossing South West, must store 1.
    if (!k) continue;
    int sum = 0;
    for (const auto& row : k->k)
      for (int v : row) sum += v;
    EXPECT_EQ(k->divisor, sum != 0 ? sum : 1) << EffectName(i);
  }
}

// Every effect equals the real-number engine on random pictures, among them the smallest one
// that has an inner pixel and the sizes without one.
TEST_F(ImageOps, EffectsMatchTheRealNumberEngine) {
  // 3x3 gives a single output pixel, 2x9 and 9x2 give an empty result, and the other two sizes are
  // ordinary.
  for (auto [w, h] : {std::pair{3, 3}, {2, 9}, {9, 2}, {17, 11}, {6, 5}}) {
    const TBitmap picture = randomPicture(w, h, 100 + w * h);
    // GrayScale keeps the full size while kernel effects shrink by two each way. The reused target
    // therefore changes size between effects and must be resized each time.
    TBitmap reused;  // holds the previous effect's result, of another size or the same
    for (int i = 0; i < kEffectCount; ++i) {
      const std::string what =
          std::string(EffectName(i)) + " " + std::to_string(w) + "x" + std::to_string(h);
      const TBitmap expected = refEffect(picture, i);
      expectSamePixels(ApplyEffect(picture, i), expected, what);
      ApplyEffect(picture, i, reused);
      expectSamePixels(reused, expected, what + " reused");
      TBitmap same = picture;
      ApplyEffect(same, i, same);
      expectSamePixels(same, expected, what + " in place");
    }
  }
}

TEST_F(ImageOps, EffectSizesAndEquivalences) {
  // On a flat picture every weighted sum is the colour times the entry sum. Dividing by that sum
  // gives the colour back.
  TBitmap blur = ApplyEffect(test::FlatPicture(3, 3, rgb(10, 20, 30)), EffectIndex("Blur Effect"));
  EXPECT_EQ(blur.Width(), 1);
  EXPECT_EQ(blur.Height(), 1);
  EXPECT_EQ(colorAt(blur, 0, 0), rgb(10, 20, 30));
  const TBitmap gray =
      ApplyEffect(test::FlatPicture(2, 1, rgb(10, 20, 31)), EffectIndex("GrayScale Effect"));
  expectSamePixels(gray, test::FlatPicture(2, 1, rgb(20, 20, 20)), "gray");

  const TBitmap picture = randomPicture(13, 8, 5);
  // A negative weighted sum divided by a negative divisor comes out positive, so these pairs are
  // expected to match pixel for pixel.
  expectSamePixels(ApplyEffect(picture, EffectIndex("Graver Down Effect")),
                   ApplyEffect(picture, EffectIndex("Graver Up Effect")), "graver");
  expectSamePixels(ApplyEffect(picture, EffectIndex("Contour Difference Effect")),
                   ApplyEffect(picture, EffectIndex("Blur Effect")), "contour");
}

TEST_F(ImageOps, EffectsReadAnyPixelFormat) {
  const TBitmap as24 = randomPicture(8, 6, 6);
  TBitmap as32 = as24;
  as32.SetPixelFormat(TPixelFormat::pf32bit);
  // These indices are Sharpen 1, GrayScale, Emboss GrayScale and Glassy. The gray and kernel paths
  // both read 32-bit pixels.
  for (int i : {0, 10, 11, 31})
    expectSamePixels(ApplyEffect(as32, i), ApplyEffect(as24, i), EffectName(i));

  TBitmap indexed = as24;
  indexed.SetPixelFormat(TPixelFormat::pf8bit);
  // The expected result starts from the 8-bit picture's own colours, converted back to 24 bits,
  // because the conversion to 8 bits may not keep every colour of as24.
  TBitmap expected = indexed;
  expected.SetPixelFormat(TPixelFormat::pf24bit);
  expected = refGray(expected);
  GrayScale(indexed);
  expectSamePixels(indexed, expected, "GrayScale of an 8-bit picture");
}

// ---- rotation ----------------------------------------------------------------------------

TEST_F(ImageOps, RotateClockwiseTurnsTheBottomLeftToTheTopLeft) {
  // A non-square size shows that width and height swap.
  TBitmap picture = randomPicture(640, 480, 7);
  const TRGBQuad bottomLeft = colorAt(picture, 0, 479);
  RotateFlip(picture, 0);
  EXPECT_EQ(picture.Width(), 480);
  EXPECT_EQ(picture.Height(), 640);
  EXPECT_EQ(colorAt(picture, 0, 0), bottomLeft);
}

TEST_F(ImageOps, EveryRotateFlipCode) {
  for (auto [w, h] : {std::pair{5, 3}, {3, 5}, {1, 4}, {70, 67}}) {
    const TBitmap picture = randomPicture(w, h, 200 + w);
    // Codes -1, 7 and 8 are outside 0..6 and must leave the picture unchanged.
    for (int code = -1; code <= 8; ++code) {
      TBitmap turned = picture;
      RotateFlip(turned, code);
      const TBitmap expected = code >= 0 && code <= 6 ? refRotate(picture, code) : picture;
      expectSamePixels(turned, expected, "code " + std::to_string(code));
    }
  }
  // The rotated 8-bit picture must come out 24-bit with the colours it held before turning.
  TBitmap indexed = randomPicture(6, 4, 9);
  indexed.SetPixelFormat(TPixelFormat::pf8bit);
  TBitmap expected = indexed;
  expected.SetPixelFormat(TPixelFormat::pf24bit);
  RotateFlip(indexed, 5);
  expectSamePixels(indexed, refRotate(expected, 5), "8-bit picture");
}

// ---- threads -----------------------------------------------------------------------------

TEST_F(ImageOps, ParallelRowsCoversEveryRowOnce) {
  // Every thread count meets every row count, including zero rows and more threads than rows.
  // Bands run at once, so the counter is locked. Bands are half-open [first, last), and each row
  // must be counted exactly once.
  for (int threads : {1, 2, 3, 8})
    for (int rows : {0, 1, 2, 5, 64}) {
      SetParallelRowsThreads(threads);
      std::vector<int> seen(rows, 0);
      std::mutex lock;
      ParallelRows(rows, 1, [&](int first, int last) {
        std::lock_guard guard(lock);
        for (int y = first; y < last; ++y) ++seen[y];
      });
      EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), rows) << threads << " " << rows;
    }
  SetParallelRowsThreads(3);
  // With 3 threads and 9 rows, a band other than the first throws, and the exception must reach
  // the caller.
  EXPECT_THROW(ParallelRows(9, 1,
                            [](int first, int) {
                              if (first > 0) throw std::runtime_error("band");
                            }),
               std::runtime_error);
}

// Bands of uneven height, forced and automatic, give the single thread's bytes.
TEST_F(ImageOps, ThreadsGiveTheSameResult) {
  // 29 rows do not split evenly over 2, 3 or 7 threads, so band boundaries fall at uneven places.
  const TBitmap small = randomPicture(41, 29, 11);
  SetParallelRowsThreads(1);
  const std::vector<TBitmap> single = everyOperation(small);
  for (int threads : {2, 3, 7}) {
    SetParallelRowsThreads(threads);
    const std::vector<TBitmap> split = everyOperation(small);
    // The fixed order of everyOperation lets index i compare the same operation at both thread
    // counts.
    for (size_t i = 0; i < single.size(); ++i)
      expectSamePixels(split[i], single[i], "result " + std::to_string(i));
  }
  // Large enough for the automatic choice to use every core.
  const TBitmap large = randomPicture(700, 400, 12);
  SetParallelRowsThreads(1);
  TBitmap hueOne, hueAuto;
  AdjustHue(large, hueOne, 33);
  // Effect 7 is the Emboss Effect in the names table.
  const TBitmap embossOne = ApplyEffect(large, 7);
  // Zero lets ParallelRows pick the thread count itself for this larger picture.
  SetParallelRowsThreads(0);
  AdjustHue(large, hueAuto, 33);
  expectSamePixels(hueAuto, hueOne, "hue");
  expectSamePixels(ApplyEffect(large, 7), embossOne, "emboss");
}

}  // namespace
}  // namespace pixolet
