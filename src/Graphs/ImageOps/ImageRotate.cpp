#include "Graphs/ImageOps/ImageRotate.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "Graphs/ImageOps/ParallelRows.h"

namespace pixolet {
namespace {

// A quarter turn reads the source down its columns; square tiles keep the rows they touch in
// the cache while a tile of target rows is written.
constexpr int kTile = 64;

inline void SwapPixel(uint8_t* a, uint8_t* b) {
  std::swap(a[0], b[0]);
  std::swap(a[1], b[1]);
  std::swap(a[2], b[2]);
}

// Target (H x W) row y is source column y read upwards (clockwise) or column W - 1 - y read
// downwards (counter-clockwise).
void QuarterTurn(const TBitmap& source, TBitmap& target, bool clockwise) {
  const int width = source.Width(), height = source.Height();
  const ptrdiff_t stride = source.BytesPerLine();
  const ptrdiff_t step = clockwise ? -stride : stride;
  const uint8_t* firstRow = source.ScanLine(clockwise ? height - 1 : 0);
  ParallelRows(width, int64_t{width} * height, [&](int first, int last) {
    for (int ty = first; ty < last; ty += kTile) {
      const int yEnd = std::min(ty + kTile, last);
      for (int tx = 0; tx < height; tx += kTile) {
        const int xEnd = std::min(tx + kTile, height);
        for (int y = ty; y < yEnd; ++y) {
          const int column = clockwise ? y : width - 1 - y;
          const uint8_t* in0 = firstRow + 3 * column;
          uint8_t* out = target.ScanLine(y) + 3 * tx;
          for (int x = tx; x < xEnd; ++x, out += 3) {
            const uint8_t* in = in0 + step * x;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
          }
        }
      }
    }
  });
}

void MirrorLeftRight(TBitmap& image) {
  const int width = image.Width();
  ParallelRows(image.Height(), int64_t{width} * image.Height(), [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uint8_t* row = image.ScanLine(y);
      for (int x = 0; x < width / 2; ++x) SwapPixel(row + 3 * x, row + 3 * (width - 1 - x));
    }
  });
}

void MirrorTopBottom(TBitmap& image) {
  const int height = image.Height();
  const size_t bytes = size_t{3} * image.Width();
  ParallelRows(height / 2, int64_t{image.Width()} * height, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uint8_t* top = image.ScanLine(y);
      std::swap_ranges(top, top + bytes, image.ScanLine(height - 1 - y));
    }
  });
}

// Row y and row H - 1 - y trade places, each reversed; the middle row of an odd height reverses
// in place.
void HalfTurn(TBitmap& image) {
  const int width = image.Width(), height = image.Height();
  ParallelRows((height + 1) / 2, int64_t{width} * height, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      uint8_t* top = image.ScanLine(y);
      uint8_t* bottom = image.ScanLine(height - 1 - y);
      const int count = top == bottom ? width / 2 : width;
      for (int x = 0; x < count; ++x) SwapPixel(top + 3 * x, bottom + 3 * (width - 1 - x));
    }
  });
}

}  // namespace

void RotateFlip(TBitmap& image, int code) {
  if (code < 0 || code > 6) return;
  image.SetPixelFormat(TPixelFormat::pf24bit);
  if (image.Empty()) {
    if (code == 0 || code == 2 || code == 5) image.SetSize(image.Height(), image.Width());
    return;
  }
  switch (code) {
    case 0:
    case 2:
    case 5: {
      TBitmap source(std::move(image));
      try {
        image.SetSize(source.Height(), source.Width());
      } catch (...) {
        image = std::move(source);  // no memory for the turned picture: keep the old one
        throw;
      }
      QuarterTurn(source, image, code == 0);
      break;
    }
    case 1:
    case 6:
      HalfTurn(image);
      break;
    case 3:
      MirrorLeftRight(image);
      break;
    case 4:
      MirrorTopBottom(image);
      break;
  }
}

}  // namespace pixolet
