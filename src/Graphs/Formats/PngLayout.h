#pragma once
// What both PNG readers (the registry's and the loader framework's) and the writer share of the
// format: the signature, chunk tags, colour types and their depths, and the row layout of plain
// and Adam7-interlaced pictures. Pure layout: no reading, no messages.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/DecodeLimits.h"

namespace pixolet::png {

inline constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

constexpr uint32_t Tag(const char (&s)[5]) {
  return uint32_t{static_cast<uint8_t>(s[0])} << 24 | uint32_t{static_cast<uint8_t>(s[1])} << 16 |
         uint32_t{static_cast<uint8_t>(s[2])} << 8 | uint32_t{static_cast<uint8_t>(s[3])};
}
inline constexpr uint32_t kIHDR = Tag("IHDR"), kPLTE = Tag("PLTE"), kIDAT = Tag("IDAT"),
                          kIEND = Tag("IEND");

enum ColorType : uint8_t { kGray = 0, kRGB = 2, kPalette = 3, kGrayAlpha = 4, kRGBAlpha = 6 };

// The bit depths the format allows for a colour type.
constexpr bool DepthValid(uint8_t colorType, uint8_t depth) {
  switch (colorType) {
    case kGray:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case kPalette:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case kRGB:
    case kGrayAlpha:
    case kRGBAlpha:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// One pass of the picture: pixels x0, x0 + dx, ... of rows y0, y0 + dy, ...
struct Pass {
  uint32_t x0, y0, dx, dy;
};
inline constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
inline constexpr Pass kWhole = {0, 0, 1, 1};

// Pixels (or rows) of a pass along a side of `size`.
constexpr uint32_t PassSize(uint32_t size, uint32_t start, uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

// The header fields that decide how the rows are laid out.
struct Layout {
  uint32_t width = 0, height = 0;
  uint8_t depth = 0, colorType = 0, interlace = 0;

  unsigned Samples() const {
    return colorType == kRGB ? 3 : colorType == kGrayAlpha ? 2 : colorType == kRGBAlpha ? 4 : 1;
  }
  unsigned BitsPerPixel() const { return depth * Samples(); }
  // Bytes of a row of `pixels` pixels, without its filter byte.
  size_t RowBytes(uint32_t pixels) const {
    return static_cast<size_t>((uint64_t{pixels} * BitsPerPixel() + 7) / 8);
  }
  std::span<const Pass> Passes() const {
    return interlace == 1 ? std::span<const Pass>(kAdam7) : std::span<const Pass>(&kWhole, 1);
  }
  // The inflated size of all rows with their filter bytes.
  uint64_t RawSize() const {
    uint64_t total = 0;
    for (const Pass& p : Passes()) {
      const uint32_t w = PassSize(width, p.x0, p.dx), rows = PassSize(height, p.y0, p.dy);
      if (w != 0) total += (uint64_t{RowBytes(w)} + 1) * rows;
    }
    return total;
  }
  // Whether `compressedBytes` of image data can inflate to the whole picture: checked before
  // the picture is allocated, so a few bytes cannot claim gigabytes.
  bool FitsCompressedSize(uint64_t compressedBytes) const {
    return RawSize() <= compressedBytes * kMaxInflateRatio + 1024;
  }
};

}  // namespace pixolet::png
