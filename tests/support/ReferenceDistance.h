#pragma once
// Our decoded pictures against reference pictures: the corpus references (8-bit RGBA PNGs) and
// our own written files decoded by libpng or ImageMagick, and the largest difference of a
// channel between one of our pictures (TBitmap, TLinearBitmap) and a reference. Tests that
// include this link PNG::PNG.

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Graphs/ImageSource/LinearBitmap.h"
#include "platform/graphics/Bitmap.h"

namespace pixolet::test {

struct ReferencePicture {
  uint32_t width = 0, height = 0;
  bool gray = false;
  std::vector<uint8_t> pixels;  // R, G, B, A (or one gray byte) per pixel
  std::string error;            // why it could not be read (then it is empty)

  const uint8_t* At(uint32_t x, uint32_t y) const {
    return &pixels[(size_t{y} * width + x) * (gray ? 1 : 4)];
  }
};

namespace detail {

inline ReferencePicture Unreadable(std::string why) {
  ReferencePicture out;
  out.error = std::move(why);
  return out;
}

inline ReferencePicture FinishPngRead(png_image& image, bool gray) {
  ReferencePicture out;
  out.gray = gray;
  image.format = gray ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    out.pixels.clear();
    out.error = image.message;
    return out;
  }
  out.width = image.width;
  out.height = image.height;
  return out;
}

}  // namespace detail

// A PNG file through libpng, as RGBA or gray.
inline ReferencePicture ReadReferencePng(const std::filesystem::path& file, bool gray = false) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str()))
    return detail::Unreadable(image.message);
  return detail::FinishPngRead(image, gray);
}

// PNG bytes (what our writer made) through libpng, as RGBA.
inline ReferencePicture DecodePngBytes(const std::vector<uint8_t>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
    return detail::Unreadable(image.message);
  return detail::FinishPngRead(image, false);
}

// ImageMagick's decoding of a file of the given size, as RGBA; empty when it fails.
inline ReferencePicture DecodeWithImageMagick(const std::filesystem::path& file, uint32_t width,
                                              uint32_t height) {
  const std::string command = "convert '" + file.string() + "' -depth 8 rgba:- 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return detail::Unreadable("convert did not start");
  ReferencePicture out;
  out.pixels.resize(size_t{width} * height * 4);
  const size_t got = fread(out.pixels.data(), 1, out.pixels.size() + 1, pipe);
  if (pclose(pipe) != 0 || got != out.pixels.size()) return detail::Unreadable("convert failed");
  out.width = width;
  out.height = height;
  return out;
}

// A pixel as red, green, blue and alpha.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
  }
};

inline Rgba PixelOf(const TBitmap& picture, int x, int y) {
  const TRGBQuad c = picture.PixelColor(x, y);
  return {c.rgbRed, c.rgbGreen, c.rgbBlue, c.rgbReserved};
}

// Linear bitmaps are 24-bit (blue, green, red) or 8-bit with a blue-green-red palette.
inline Rgba PixelOf(const TLinearBitmap& picture, int x, int y) {
  const uint8_t* row = picture.ScanLine(y);
  const uint8_t* bgr =
      picture.PixelFormat() == TPixelFormat::pf8bit ? picture.Palette() + 3 * row[x] : row + 3 * x;
  return {bgr[2], bgr[1], bgr[0], 255};
}

inline Rgba PixelOf(const ReferencePicture& picture, uint32_t x, uint32_t y) {
  const uint8_t* p = picture.At(x, y);
  if (picture.gray) return {p[0], p[0], p[0], 255};
  return {p[0], p[1], p[2], p[3]};
}

inline bool KeepsAlpha(const TBitmap& picture) {
  return picture.PixelFormat() == TPixelFormat::pf32bit;
}
inline bool KeepsAlpha(const TLinearBitmap&) {
  return false;
}

// Which pixels and channels count. Colour counts where the reference is opaque; alpha counts
// where our picture keeps it, and then colour counts wherever the reference is not fully
// transparent.
struct ReferenceRules {
  bool ignoreAlpha = false;  // the reference made alpha up or dropped it: colour and opaque only
  bool overWhite = false;    // the reference is blended over white first, as icons are drawn
};

// The largest difference of a channel and the first pixel that has it; -1 when the sizes
// differ.
struct Difference {
  int distance = 0;
  int x = 0, y = 0;
};

inline int ChannelDifference(int ours, int reference) {
  return std::abs(ours - reference);
}

// channel measures the distance of two colour channel values; tests whose reader applies a
// curve the reference does not pass their own.
template <typename Picture, typename ChannelMeasure = int (*)(int, int)>
Difference LargestDifference(const Picture& ours, const ReferencePicture& ref,
                             ReferenceRules rules = {},
                             ChannelMeasure channel = &ChannelDifference) {
  if (static_cast<uint32_t>(ours.Width()) != ref.width ||
      static_cast<uint32_t>(ours.Height()) != ref.height)
    return {-1, 0, 0};
  const bool alpha = KeepsAlpha(ours) && !rules.ignoreAlpha;
  Difference worst;
  for (uint32_t y = 0; y < ref.height; ++y)
    for (uint32_t x = 0; x < ref.width; ++x) {
      const Rgba c = PixelOf(ours, static_cast<int>(x), static_cast<int>(y));
      Rgba r = PixelOf(ref, x, y);
      if (rules.overWhite)
        for (int* v : {&r.r, &r.g, &r.b}) *v = (*v * r.a + 255 * (255 - r.a) + 127) / 255;
      int d = 0;
      if (alpha ? r.a != 0 : r.a == 255 || rules.overWhite)
        d = std::max({channel(c.r, r.r), channel(c.g, r.g), channel(c.b, r.b)});
      if (alpha) d = std::max(d, std::abs(c.a - r.a));
      if (d > worst.distance) worst = {d, static_cast<int>(x), static_cast<int>(y)};
    }
  return worst;
}

template <typename Picture>
int ReferenceDistance(const Picture& ours, const ReferencePicture& ref, ReferenceRules rules = {}) {
  return LargestDifference(ours, ref, rules).distance;
}

}  // namespace pixolet::test
