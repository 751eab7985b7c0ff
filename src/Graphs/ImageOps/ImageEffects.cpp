#include "Graphs/ImageOps/ImageEffects.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "Graphs/ImageOps/PixelRows.h"

namespace pixolet {
namespace {

struct TEffect {
  const char* name;
  bool gray;  // the gray conversion comes first
  bool convolve;
  TEffectKernel kernel;
};

constexpr TEffectKernel K3x3(int a, int b, int c, int d, int e, int f, int g, int h, int i,
                             int divisor) {
  return {{{a, b, c}, {d, e, f}, {g, h, i}}, divisor};
}
// A plain convolution.
constexpr TEffect Conv(const char* name, TEffectKernel kernel) {
  return {name, false, true, kernel};
}

constexpr TEffect kEffects[kEffectCount] = {
    Conv("Sharpen Effect 1", K3x3(0, -1, 0, -1, 5, -1, 0, -1, 0, 1)),
    Conv("Sharpen Effect 2", K3x3(-1, -1, -1, -1, 9, -1, -1, -1, -1, 1)),
    Conv("Edge Enhance Effect", K3x3(0, 0, 0, -1, 1, 0, 0, 0, 0, 1)),
    Conv("Edge Detection 1 Effect", K3x3(0, 1, 0, 1, -4, 1, 0, 1, 0, 1)),
    Conv("Edge Detection 2 Effect", K3x3(-1, -1, -1, -1, 8, -1, -1, -1, -1, 1)),
    Conv("Horizontal Edge Detection Effect", K3x3(1, 2, 1, 0, 0, 0, -1, -2, -1, 1)),
    Conv("Vertical Edge Detection Effect", K3x3(1, 0, -1, 2, 0, -2, 1, 0, -1, 1)),
    Conv("Emboss Effect", K3x3(-2, -1, 0, -1, 1, 1, 0, 1, 2, 1)),
    Conv("Blur Effect", K3x3(1, 1, 1, 1, 1, 1, 1, 1, 1, 9)),
    Conv("Gaussian Blur Effect", K3x3(1, 2, 1, 2, 4, 2, 1, 2, 1, 16)),
    {"GrayScale Effect", true, false, {}},
    {"Emboss GrayScale Effect", true, true, K3x3(-2, -1, 0, -1, 1, 1, 0, 1, 2, 1)},
    Conv("Horizontal Sobel Edge Detection Effect", K3x3(-1, -2, -1, 0, 0, 0, 1, 2, 1, 1)),
    Conv("Vertical Sobel Edge Detection Effect", K3x3(1, 0, -1, 2, 0, -2, 1, 0, -1, 1)),
    Conv("Top Hat Effect", K3x3(-1, -2, -1, -2, 12, -2, -1, -2, -1, 1)),
    Conv("Grease Effect", K3x3(1, 1, 1, 1, -7, 1, 1, 1, 1, 1)),
    Conv("Closest Color Effect", K3x3(1, 1, 1, 1, 1, 1, 1, 1, 1, 9)),
    Conv("Focus Effect", K3x3(-1, 1, -1, 1, 1, 1, -1, 1, -1, 1)),
    Conv("Unfocus Effect", K3x3(1, -1, 1, -1, 1, -1, 1, -1, 1, 1)),
    Conv("Graver Up Effect", K3x3(2, 2, 2, 2, 2, 2, 2, 2, 2, 18)),
    Conv("Graver Down Effect", K3x3(-2, -2, -2, -2, -2, -2, -2, -2, -2, -18)),
    Conv("Durer Horizontal Effect", K3x3(2, 2, 2, -2, 1, -2, 2, 2, 2, 9)),
    Conv("Durer Vertical Effect", K3x3(2, -2, 2, 2, 1, 2, 2, -2, 2, 9)),
    Conv("MinMax Effect", K3x3(1, 1, 1, 1, 1, 1, 1, 1, 1, 9)),
    Conv("Contour Difference Effect", K3x3(-1, -1, -1, -1, -1, -1, -1, -1, -1, -9)),
    Conv("Bevel Horizontal Effect", K3x3(1, 1, 1, 0, 0, 0, -1, -1, -1, 1)),
    Conv("Bevel Vertical Effect", K3x3(1, 0, -1, 1, 0, -1, 1, 0, -1, 1)),
    Conv("Nylon Raster Effect", K3x3(3, -3, 3, -3, 4, -3, 3, -3, 3, 4)),
    Conv("Pencil Scratch Effect", K3x3(5, 5, 5, 5, 2, 5, 5, 5, 5, 42)),
    Conv("Full Multiply Effect", K3x3(10, 10, 10, 10, 10, 10, 10, 10, 10, 90)),
    Conv("Metal Plate Effect", K3x3(7, 7, 7, 7, 7, 7, 7, 7, 7, 63)),
    Conv("Glassy Effect", K3x3(1, 1, 1, 1, 90, 1, 1, 1, 1, 98)),
    Conv("Soft Diagonal Smudge Effect", K3x3(0, -1, 2, -1, 4, -1, 2, -1, 0, 4)),
    Conv("Hard Diagonal Smudge Effect", K3x3(0, -5, 10, -5, 10, -5, 10, -5, 0, 10)),
    Conv("Diagonal Disorder Effect", K3x3(-10, 0, 10, 0, 0, 0, 10, 0, -10, 1)),
    Conv("Left Diagonal Edge Effect", K3x3(2, -1, -1, -1, 2, -1, -1, -1, 2, 1)),
    Conv("Right Diagonal Edge Effect", K3x3(-1, -1, 2, -1, 2, -1, 2, -1, -1, 1)),
    Conv("Point Detection Effect", K3x3(-1, 2, -1, -1, 2, -1, -1, 2, -1, 1)),
    Conv("Embossing North Effect", K3x3(-1, -2, -1, 0, 0, 0, 1, 2, 1, 1)),
    Conv("Embossing West Effect", K3x3(-1, 0, 1, -2, 0, 2, -1, 0, 1, 1)),
    Conv("Embossing East Effect", K3x3(1, 0, -1, 2, 0, -2, 1, 0, -1, 1)),
    Conv("Embossing South Effect", K3x3(1, 2, 1, 0, 0, 0, -1, -2, -1, 1)),
    Conv("Embossing North East Effect", K3x3(0, -1, -2, 1, 0, -1, 2, 1, 0, 1)),
    Conv("Embossing North West Effect", K3x3(-2, -1, 0, -1, 0, 1, 0, 1, 2, 1)),
    Conv("Embossing South East Effect", K3x3(2, 1, 0, 1, 0, -1, 0, -1, -2, 1)),
    Conv("Embossing South West Effect", K3x3(0, 1, 2, -1, 0, 1, -2, -1, 0, 1)),
};

// The range of s over inputs 0..255, with every entry multiplied by sign.
struct TSumRange {
  int lowest = 0, highest = 0;
};
constexpr TSumRange SumRange(const TEffectKernel& kernel, int sign) {
  TSumRange range;
  for (const auto& row : kernel.k)
    for (int v : row) (sign * v < 0 ? range.lowest : range.highest) += 255 * sign * v;
  return range;
}
// Turning every sign of a kernel with a negative divisor leaves s / divisor as it is.
constexpr int SignOf(const TEffectKernel& kernel) {
  return kernel.divisor < 0 ? -1 : 1;
}

// The row pass sums in 16 bits, which holds every s of every kernel of the list.
constexpr bool SumsFit16Bits() {
  for (const TEffect& effect : kEffects) {
    const TSumRange range = SumRange(effect.kernel, SignOf(effect.kernel));
    if (range.lowest < INT16_MIN || range.highest > INT16_MAX) return false;
  }
  return true;
}
static_assert(SumsFit16Bits());

const TEffect& EffectAt(int index) {
  if (index < 0 || index >= kEffectCount) throw std::out_of_range("effect index");
  return kEffects[index];
}

// A kernel with a positive divisor and the clamped result of every possible sum.
//
// For integers s and d > 0 the real quotient s / d truncated toward zero is the integer
// quotient, and limiting to 0..255 before or after truncating gives the same byte, so a table
// of integer quotients reproduces the real-number engine exactly.
struct TPreparedKernel {
  int k[3][3];
  int lowest;                   // the smallest possible s
  std::vector<uint8_t> result;  // result[s - lowest]
};

TPreparedKernel Prepare(const TEffectKernel& kernel) {
  const int sign = SignOf(kernel);
  const int divisor = sign * kernel.divisor;
  const TSumRange range = SumRange(kernel, sign);
  TPreparedKernel prepared;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) prepared.k[r][c] = sign * kernel.k[r][c];
  prepared.lowest = range.lowest;
  prepared.result.resize(range.highest - range.lowest + 1);
  for (int s = range.lowest; s <= range.highest; ++s)
    prepared.result[s - range.lowest] =
        static_cast<uint8_t>(s <= 0 ? 0 : std::min(s / divisor, 255));
  return prepared;
}

// One output row from three input rows, bytes interleaved: output byte j sums input bytes j,
// j + 3 and j + 6 of each row (the same channel of three neighbouring pixels).
void ConvolveRow(const TPreparedKernel& kernel, const uint8_t* above, const uint8_t* middle,
                 const uint8_t* below, int16_t* sums, uint8_t* out, int bytes) {
  const int a0 = kernel.k[0][0], a1 = kernel.k[0][1], a2 = kernel.k[0][2];
  const int b0 = kernel.k[1][0], b1 = kernel.k[1][1], b2 = kernel.k[1][2];
  const int c0 = kernel.k[2][0], c1 = kernel.k[2][1], c2 = kernel.k[2][2];
  // Two passes: the sums vectorise, the table look-up does not.
  for (int j = 0; j < bytes; ++j)
    sums[j] = static_cast<int16_t>(a0 * above[j] + a1 * above[j + 3] + a2 * above[j + 6] +
                                   b0 * middle[j] + b1 * middle[j + 3] + b2 * middle[j + 6] +
                                   c0 * below[j] + c1 * below[j + 3] + c2 * below[j + 6]);
  const uint8_t* result = kernel.result.data();
  const int lowest = kernel.lowest;
  for (int j = 0; j < bytes; ++j) out[j] = result[sums[j] - lowest];
}

void GrayRow(const uint8_t* in, uint8_t* out, int width) {
  for (int x = 0; x < width; ++x, in += 3, out += 3)
    out[0] = out[1] = out[2] = static_cast<uint8_t>((in[0] + in[1] + in[2]) / 3);
}

// Filters source (24-bit, at least 3 x 3) into out, which has the right size. With gray set,
// the input rows are converted to gray first, a few at a time, so that no gray copy of the
// whole picture is needed.
void Convolve(const TBitmap& source, const TEffectKernel& kernel, bool gray, TBitmap& out) {
  const TPreparedKernel prepared = Prepare(kernel);
  const int width = source.Width(), bytes = 3 * out.Width();
  ParallelRows(out.Height(), int64_t{width} * source.Height(), [&](int first, int last) {
    std::vector<int16_t> sums(bytes);
    std::vector<uint8_t> grayRows(gray ? 3 * 3 * static_cast<size_t>(width) : 0);
    auto input = [&](int y) -> const uint8_t* {
      if (!gray) return source.ScanLine(y);
      uint8_t* row = grayRows.data() + 3 * static_cast<size_t>(width) * (y % 3);
      GrayRow(source.ScanLine(y), row, width);
      return row;
    };
    const uint8_t* rows[3] = {nullptr, input(first), input(first + 1)};
    for (int y = first; y < last; ++y) {
      rows[0] = rows[1], rows[1] = rows[2], rows[2] = input(y + 2);
      ConvolveRow(prepared, rows[0], rows[1], rows[2], sums.data(), out.ScanLine(y), bytes);
    }
  });
}

// Makes result a 24-bit picture of the given size, keeping its memory when it already is one.
void Resize24(TBitmap& result, int width, int height) {
  if (result.PixelFormat() == TPixelFormat::pf24bit && result.Width() == width &&
      result.Height() == height)
    return;
  result = TBitmap();
  result.SetSize(width, height);
}

}  // namespace

const char* EffectName(int index) {
  return index >= 0 && index < kEffectCount ? kEffects[index].name : nullptr;
}

int EffectIndex(std::string_view name) {
  for (int i = 0; i < kEffectCount; ++i)
    if (name == kEffects[i].name) return i;
  return -1;
}

const TEffectKernel* EffectKernel(int index) {
  if (index < 0 || index >= kEffectCount || !kEffects[index].convolve) return nullptr;
  return &kEffects[index].kernel;
}

TBitmap ApplyEffect(const TBitmap& reference, int index) {
  TBitmap result;
  ApplyEffect(reference, index, result);
  return result;
}

void ApplyEffect(const TBitmap& reference, int index, TBitmap& result) {
  const TEffect& effect = EffectAt(index);
  if (!effect.convolve) {
    TransformRows(reference, result, GrayRow);
    return;
  }
  if (&result == &reference) {
    TBitmap filtered;
    ApplyEffect(reference, index, filtered);
    result = std::move(filtered);
    return;
  }
  TBitmap converted;
  const TBitmap* source = &reference;
  if (reference.PixelFormat() != TPixelFormat::pf24bit) {
    converted = reference;
    converted.SetPixelFormat(TPixelFormat::pf24bit);
    source = &converted;
  }
  if (source->Width() < 3 || source->Height() < 3) {
    result = TBitmap();
    return;
  }
  Resize24(result, source->Width() - 2, source->Height() - 2);
  Convolve(*source, effect.kernel, effect.gray, result);
}

void GrayScale(TBitmap& image) {
  TransformRows(image, image, GrayRow);
}

}  // namespace pixolet
