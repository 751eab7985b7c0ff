#pragma once
// Filtered resampling of 24-bit pictures (Schumacher's general rescaling, two separable passes
// with integer weights) and the fitting arithmetic of thumbnails.
//
// ResampleTo gives the same bytes whatever the path (plain loops or AVX2, one thread or
// several): the weights are integers and every path adds the same products. No Qt.

#include "platform/graphics/Bitmap.h"

namespace pixolet {

// The filters by the index callers store and pass.
enum TResampleFilter {
  rfBox,
  rfTriangle,
  rfHermite,
  rfBell,
  rfBSpline,
  rfLanczos3,
  rfMitchell,
};
inline constexpr int kResampleFilterCount = 7;

// The kernel of a filter at x, in single precision; 0 outside its support.
// Throws std::out_of_range for an index outside 0..6.
float ResampleKernel(int filter, float x);
// The filter's own support radius.
float ResampleSupport(int filter);

struct TResampleOptions {
  // 0: automatic (up to two threads for large pictures); callers that already run one job per
  // core pass 1.
  int Threads = 0;
  // false forces the plain loops (for tests and comparisons).
  bool AllowSimd = true;
};

// Resamples source into destination, which becomes width x height, 24 bits. A radius of 0 (or
// any radius that is not positive) means the filter's own support. Nothing happens when the
// source or the requested size is empty. Destination may be the source itself.
// Throws std::out_of_range for a bad filter index, EOutOfResources for impossible sizes.
void ResampleTo(int width, int height, int filter, TBitmap& destination, const TBitmap& source,
                float radius);
void ResampleTo(int width, int height, int filter, TBitmap& destination, const TBitmap& source,
                float radius, const TResampleOptions& options);

struct TFittedSize {
  int Width = 0;
  int Height = 0;
  bool operator==(const TFittedSize&) const = default;
};

// The largest size of the picture's aspect ratio inside the box (may enlarge); halves round to
// even, and a side never rounds below 1. An empty picture or box gives 0 x 0.
TFittedSize FitSize(int width, int height, int maxWidth, int maxHeight);

// The thumbnail rule: a picture that fits the box keeps its size, a larger one is reduced to
// fit (single-precision ratios, halves to even, a side never below 1). An empty picture or box
// gives 0 x 0.
TFittedSize ThumbFitSize(int width, int height, int maxWidth, int maxHeight);

}  // namespace pixolet
