/*
 * Scales a 24-bit bitmap into a rectangle of another 24-bit bitmap, at three bytes per pixel.
 * StretchDraw24 clips the rectangle to the target and then picks one of four writers. It copies
 * straight when the sizes match and uses nearest neighbour when not smoothing. It interpolates
 * bilinearly when enlarging on both axes and averages areas otherwise. Each writer computes the
 * source columns once and walks only the clipped target rows.
 */
#include "platform/graphics/Stretch24.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pixolet {

namespace {

struct TClip {
  int x0, x1, y0, y1;
};

void CopySameSize(const TBitmap& source, TBitmap& target, const TRect& dest, const TClip& c) {
  const size_t bytes = static_cast<size_t>(c.x1 - c.x0) * 3;
  for (int y = c.y0; y < c.y1; ++y)
    std::memcpy(target.ScanLine(y) + c.x0 * 3,
                source.ScanLine(y - dest.Top) + (c.x0 - dest.Left) * 3, bytes);
}

void Nearest(const TBitmap& source, TBitmap& target, const TRect& dest, const TClip& c, double sx,
             double sy) {
  std::vector<int> column(static_cast<size_t>(c.x1 - c.x0));
  for (int x = c.x0; x < c.x1; ++x)
    column[x - c.x0] = 3 * std::min(source.Width() - 1, static_cast<int>((x - dest.Left) * sx));
  for (int y = c.y0; y < c.y1; ++y) {
    const uint8_t* src =
        source.ScanLine(std::min(source.Height() - 1, static_cast<int>((y - dest.Top) * sy)));
    uint8_t* dst = target.ScanLine(y) + c.x0 * 3;
    for (const int offset : column) {
      dst[0] = src[offset];
      dst[1] = src[offset + 1];
      dst[2] = src[offset + 2];
      dst += 3;
    }
  }
}

void Bilinear(const TBitmap& source, TBitmap& target, const TRect& dest, const TClip& c, double sx,
              double sy) {
  const int w = source.Width(), h = source.Height();
  struct TTap {
    int i, j;
    double a;
  };
  auto tap = [](int pos, double scale, int side) {
    // Pixel centres are aligned: position p maps to (p+0.5)*scale-0.5, clamped to the source. With
    // scale 0.5, p=1 gives 0.25, so 75% of pixel 0 and 25% of pixel 1.
    const double f = std::clamp((pos + 0.5) * scale - 0.5, 0.0, side - 1.0);
    const int i = static_cast<int>(f);
    return TTap{i, std::min(i + 1, side - 1), f - i};
  };
  std::vector<TTap> columns;
  for (int x = c.x0; x < c.x1; ++x) columns.push_back(tap(x - dest.Left, sx, w));
  for (int y = c.y0; y < c.y1; ++y) {
    const TTap row = tap(y - dest.Top, sy, h);
    const uint8_t* upper = source.ScanLine(row.i);
    const uint8_t* lower = source.ScanLine(row.j);
    uint8_t* dst = target.ScanLine(y) + c.x0 * 3;
    for (const TTap& col : columns) {
      for (int k = 0; k < 3; ++k) {
        const double top = upper[3 * col.i + k] * (1 - col.a) + upper[3 * col.j + k] * col.a;
        const double bottom = lower[3 * col.i + k] * (1 - col.a) + lower[3 * col.j + k] * col.a;
        *dst++ = static_cast<uint8_t>(std::lround(top * (1 - row.a) + bottom * row.a));
      }
    }
  }
}

// The source span [first, last) a target position covers when reducing.
struct TSpan {
  int first, last;
};

TSpan Cover(int pos, double scale, int side) {
  const int first = static_cast<int>(pos * scale);
  // The span runs from floor(pos*scale) to ceil((pos+1)*scale), at least one pixel and never past
  // the side; from 10 to 4 (scale 2.5), pos 1 covers [2,5).
  return {first, std::clamp(static_cast<int>(std::ceil((pos + 1) * scale)), first + 1, side)};
}

void AreaAverage(const TBitmap& source, TBitmap& target, const TRect& dest, const TClip& c,
                 double sx, double sy) {
  std::vector<TSpan> columns;
  for (int x = c.x0; x < c.x1; ++x) columns.push_back(Cover(x - dest.Left, sx, source.Width()));
  // Per target row: the column sums of the covered source rows, then the spans of each column.
  std::vector<unsigned> sums(static_cast<size_t>(source.Width()) * 3);
  for (int y = c.y0; y < c.y1; ++y) {
    const TSpan rows = Cover(y - dest.Top, sy, source.Height());
    const int from = columns.front().first, to = columns.back().last;
    // Spans grow with x, so the first and last span bound every column the clipped row touches;
    // only those sums are cleared and filled.
    std::fill(sums.begin() + from * 3, sums.begin() + to * 3, 0u);
    for (int v = rows.first; v < rows.last; ++v) {
      const uint8_t* src = source.ScanLine(v);
      for (int u = from * 3; u < to * 3; ++u) sums[u] += src[u];
    }
    uint8_t* dst = target.ScanLine(y) + c.x0 * 3;
    const unsigned height = static_cast<unsigned>(rows.last - rows.first);
    for (const TSpan& col : columns) {
      const unsigned n = static_cast<unsigned>(col.last - col.first) * height;
      for (int k = 0; k < 3; ++k) {
        unsigned sum = 0;
        for (int u = col.first; u < col.last; ++u) sum += sums[3 * u + k];
        *dst++ = static_cast<uint8_t>((sum + n / 2) / n);
      }
    }
  }
}

}  // namespace

void StretchDraw24(const TBitmap& source, TBitmap& target, const TRect& dest, bool smooth) {
  const TClip c{std::max(dest.Left, 0), std::min(dest.Right, target.Width()), std::max(dest.Top, 0),
                std::min(dest.Bottom, target.Height())};
  if (c.x0 >= c.x1 || c.y0 >= c.y1) return;
  if (dest.Width() == source.Width() && dest.Height() == source.Height())
    return CopySameSize(source, target, dest, c);
  const double sx = static_cast<double>(source.Width()) / dest.Width();
  const double sy = static_cast<double>(source.Height()) / dest.Height();
  if (!smooth) return Nearest(source, target, dest, c, sx, sy);
  // Any reduction on either axis goes to area averaging, whose Cover also handles an axis with a
  // scale below 1.
  if (sx <= 1.0 && sy <= 1.0) return Bilinear(source, target, dest, c, sx, sy);
  AreaAverage(source, target, dest, c, sx, sy);
}

}  // namespace pixolet
