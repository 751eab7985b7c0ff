/*
 * Maps filter indices to single-precision kernels and support radii, and resamples 24-bit bitmaps
 * in two separable passes. ResampleTo resolves the radius and converts or copies the source to 24
 * bits when needed. It builds one weight table per axis with BuildWeights, then runs a horizontal
 * pass into a work bitmap and a vertical pass from it into the destination. Each pass is split
 * into row bands over ThreadCount threads, and uses the AVX2 routines only when the processor has
 * them and that axis's table allows the exact float division. FitSize and ThumbFitSize compute
 * aspect-preserving box sizes.
 */
#include "Graphs/ImageOps/Resample.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Graphs/ImageOps/ParallelRows.h"
#include "Graphs/ImageOps/ResampleWeights.h"

namespace pixolet {

namespace {

// The kernels, in single precision, term by term as the filter table writes them.
float Box(float x) {
  // The interval is half-open, so a point exactly midway between two samples counts for one of
  // them only: Box(0.5) is 1 and Box(-0.5) is 0.
  return x > -0.5f && x <= 0.5f ? 1.0f : 0.0f;
}

float Triangle(float x) {
  const float t = std::fabs(x);
  return t < 1.0f ? 1.0f - t : 0.0f;
}

float Hermite(float x) {
  const float t = std::fabs(x);
  return t < 1.0f ? (2.0f * t - 3.0f) * (t * t) + 1.0f : 0.0f;
}

float Bell(float x) {
  const float t = std::fabs(x);
  if (t < 0.5f) return 0.75f - t * t;
  if (t < 1.5f) return 0.5f * ((t - 1.5f) * (t - 1.5f));
  return 0.0f;
}

float BSpline(float x) {
  const float t = std::fabs(x);
  if (t < 1.0f) return 0.5f * (t * t * t) - t * t + 2.0f / 3.0f;
  if (t < 2.0f) {
    const float u = 2.0f - t;
    return u * u * u / 6.0f;
  }
  return 0.0f;
}

float Sinc(float x) {
  // sin(0) / 0 would give NaN; the limit at 0 is 1.
  if (x == 0.0f) return 1.0f;
  const float px = 3.14159265358979f * x;
  return std::sin(px) / px;
}

float Lanczos3(float x) {
  return std::fabs(x) < 3.0f ? Sinc(x) * Sinc(x / 3.0f) : 0.0f;
}

float Mitchell(float x) {
  const float t = std::fabs(x);
  const float tt = t * t;
  if (t < 1.0f) return (7.0f * tt * t - 12.0f * tt + 16.0f / 3.0f) / 6.0f;
  if (t < 2.0f) return (-(7.0f / 3.0f) * tt * t + 12.0f * tt - 20.0f * t + 32.0f / 3.0f) / 6.0f;
  return 0.0f;
}

struct TFilterEntry {
  resample::TKernel kernel;
  float support;
};

// Indexed by TResampleFilter, so the order must follow the enum; each support is how far from the
// centre the kernel can be non-zero.
constexpr TFilterEntry kFilters[kResampleFilterCount] = {
    {Box, 0.5f},     {Triangle, 1.0f}, {Hermite, 1.0f},  {Bell, 1.5f},
    {BSpline, 2.0f}, {Lanczos3, 3.0f}, {Mitchell, 2.0f},
};

const TFilterEntry& FilterAt(int filter) {
  if (filter < 0 || filter >= kResampleFilterCount)
    throw std::out_of_range("resampling filter index");
  return kFilters[filter];
}

// Splitting below this many source pixels costs more in thread start-up than it saves.
constexpr int64_t kThreadedPixels = int64_t{1} << 20;

int ThreadCount(const TResampleOptions& options, const TBitmap& source) {
  if (options.Threads > 0) return options.Threads;
  // The product is widened to 64 bits so large sides cannot overflow. For example, 1000 x 1000 is
  // 1,000,000 pixels, below 2^20 = 1,048,576, so it gets one thread, while 1024 x 1024 reaches the
  // limit.
  if (int64_t{source.Width()} * source.Height() < kThreadedPixels) return 1;
  // hardware_concurrency may report 0 when unknown; the clamp turns that into 1 and caps larger
  // counts at 2.
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 2);
}

}  // namespace

namespace resample {
TKernel KernelOf(int filter) {
  return FilterAt(filter).kernel;
}
}  // namespace resample

float ResampleKernel(int filter, float x) {
  return FilterAt(filter).kernel(x);
}
float ResampleSupport(int filter) {
  return FilterAt(filter).support;
}

void ResampleTo(int width, int height, int filter, TBitmap& destination, const TBitmap& source,
                float radius) {
  ResampleTo(width, height, filter, destination, source, radius, TResampleOptions{});
}

void ResampleTo(int width, int height, int filter, TBitmap& destination, const TBitmap& source,
                float radius, const TResampleOptions& options) {
  // Looked up before the empty checks, so a bad filter index throws even when nothing would be
  // drawn.
  const float support = FilterAt(filter).support;
  if (width <= 0 || height <= 0 || source.Empty()) return;
  // A negative or NaN radius would give empty windows; it means the filter's own, as 0 does.
  if (!(radius > 0.0f)) radius = support;

  // The passes read 24-bit rows; a copy also keeps the source intact when it is the
  // destination.
  std::optional<TBitmap> copy;
  if (source.PixelFormat() != TPixelFormat::pf24bit || &source == &destination) {
    copy.emplace(source);
    copy->SetPixelFormat(TPixelFormat::pf24bit);
  }
  const TBitmap& src = copy ? *copy : source;

  const resample::TWeightTable across = resample::BuildWeights(src.Width(), width, filter, radius);
  const resample::TWeightTable down = resample::BuildWeights(src.Height(), height, filter, radius);
  TBitmap work;
  // The horizontal pass changes only the width, so this holds width x source-height pixels for the
  // vertical pass to read.
  work.SetSize(width, src.Height());

  const int threads = ThreadCount(options, src);
  const bool simd = options.AllowSimd && resample::HasAvx2();
  // Each axis is checked on its own table, so the horizontal pass may take AVX2 while the vertical
  // stays plain, or the reverse.
  if (simd && across.floatDivisionExact) {
    const resample::THorizontalAvx2 prepared = resample::PrepareHorizontalAvx2(across);
    ParallelRowsInBands(src.Height(), threads, [&](int y0, int y1) {
      resample::HorizontalAvx2(across, prepared, src, work, y0, y1);
    });
  } else {
    ParallelRowsInBands(src.Height(), threads, [&](int y0, int y1) {
      resample::HorizontalPlain(across, src, work, y0, y1);
    });
  }

  destination.SetSize(0, 0);  // nothing left to convert
  destination.SetPixelFormat(TPixelFormat::pf24bit);
  destination.SetSize(width, height);
  const bool simdDown = simd && down.floatDivisionExact;
  ParallelRowsInBands(height, threads, [&](int y0, int y1) {
    if (simdDown)
      resample::VerticalAvx2(down, work, destination, y0, y1);
    else
      resample::VerticalPlain(down, work, destination, y0, y1);
  });
}

namespace {
// A very long or very tall picture keeps at least one pixel on its short side, instead of
// rounding to an empty thumbnail.
int RoundSide(double v) {
  return std::max(1, static_cast<int>(std::nearbyint(v)));
}
}  // namespace

TFittedSize FitSize(int width, int height, int maxWidth, int maxHeight) {
  if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0) return {};
  const double a = static_cast<double>(width) / height;
  // A picture wider than the box fills its width. For example, 400 x 300 in 200 x 200 has a =
  // 1.333 > 1, giving 200 x 150; 10000 x 1 gives 100 x RoundSide(0.01) = 100 x 1.
  if (a > static_cast<double>(maxWidth) / maxHeight) return {maxWidth, RoundSide(maxWidth / a)};
  return {RoundSide(a * maxHeight), maxHeight};
}

TFittedSize ThumbFitSize(int width, int height, int maxWidth, int maxHeight) {
  if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0) return {};
  // Unlike FitSize, a picture already inside the box is never enlarged.
  if (width <= maxWidth && height <= maxHeight) return {width, height};
  const float rx = static_cast<float>(maxWidth) / static_cast<float>(width);
  const float ry = static_cast<float>(maxHeight) / static_cast<float>(height);
  // The products are rounded in single precision first, as the ratios are.
  if (rx > ry) return {RoundSide(ry * static_cast<float>(width)), maxHeight};
  // The smaller ratio decides. For example, 800 x 600 into 160 x 160 has rx = 0.2 and ry ≈ 0.267;
  // rx is not larger, so the result is 160 x round(0.2 * 600) = 160 x 120.
  return {maxWidth, RoundSide(rx * static_cast<float>(height))};
}

}  // namespace pixolet
