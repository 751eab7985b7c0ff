/*
 * Turns a picture into the histogram page's numbers and image. EachPixel yields each pixel's red,
 * green and blue, PlaneValue maps them to one plane's 0..255 value, and ComputeHistogram counts
 * those values in 256 bins, which DrawHistogram scales into bars. CountUniqueColors walks the same
 * pixels into a bit set of all 24-bit colours. The functions share no state; the plane code given
 * to DrawHistogram only picks the bar colour.
 */
#include "tools/properties/Histogram.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace pixolet {

namespace {

// Hue in 0..255 from the largest and smallest channel.
uint8_t Hue(int r, int g, int b, int max, int min) {
  // Hue is worked out in sixths of the circle from the largest channel, then in degrees; a tie
  // goes to red before green. For pure blue (0, 0, 255): 4 * 60 = 240 degrees, 240 * 256 / 360 =
  // 170.67, stored as 170. A gray, where delta is 0, reads 0.
  const int delta = max - min;
  if (delta == 0) return 0;
  double h;
  if (max == r)
    h = double(g - b) / delta;
  else if (max == g)
    h = 2.0 + double(b - r) / delta;
  else
    h = 4.0 + double(r - g) / delta;
  h *= 60.0;
  if (h < 0) h += 360.0;
  return static_cast<uint8_t>(std::min(255.0, h * 256.0 / 360.0));
}

// Calls f(red, green, blue) for every pixel, reading 24- and 32-bit rows directly.
template <typename F>
void EachPixel(const TBitmap& picture, F&& f) {
  // 24- and 32-bit rows hold blue, green, red per pixel, and the step of 4 skips a 32-bit pixel's
  // fourth byte, so p[2] is red. Every other format goes through PixelColor one pixel at a time.
  const TPixelFormat pf = picture.PixelFormat();
  if (pf == TPixelFormat::pf24bit || pf == TPixelFormat::pf32bit) {
    const int step = pf == TPixelFormat::pf24bit ? 3 : 4;
    for (int y = 0; y < picture.Height(); ++y) {
      const uint8_t* p = picture.ScanLine(y);
      for (int x = 0; x < picture.Width(); ++x, p += step) f(p[2], p[1], p[0]);
    }
    return;
  }
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const TRGBQuad c = picture.PixelColor(x, y);
      f(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
}

TRGBQuad BarColour(int plane) {
  switch (plane) {
    case 1:
      return {0, 0, 255, 0};
    case 2:
      return {0, 160, 0, 0};
    case 3:
      return {255, 0, 0, 0};
    case 10:
      return {255, 255, 0, 0};
    case 11:
      return {255, 0, 255, 0};
    case 12:
      return {0, 255, 255, 0};
    default:
      return {64, 64, 64, 0};
  }
}

}  // namespace

uint8_t PlaneValue(int plane, uint8_t red, uint8_t green, uint8_t blue) {
  const int r = red, g = green, b = blue;
  const int max = std::max({r, g, b}), min = std::min({r, g, b});
  const int k = 255 - max;
  // Cyan, magenta and yellow are relative to black: (max - c) * 255 / max, and 0 for pure black,
  // where the divisor would be zero. For (200, 100, 50): black 55, cyan 0, magenta 127, yellow
  // 191.
  auto ink = [k](int c) { return k == 255 ? 0 : (255 - c - k) * 255 / (255 - k); };
  switch (plane) {
    case 0:
      return uint8_t((r + g + b) / 3);
    case 1:
      return red;
    case 2:
      return green;
    case 3:
      return blue;
    case 4:
    case 7:
      return Hue(r, g, b, max, min);
    case 5:
      return max == 0 ? 0 : uint8_t((max - min) * 255 / max);
    case 6:
      return uint8_t(max);
    case 8:
      return uint8_t((max + min) / 2);
    case 9: {
      if (max == min) return 0;
      const int sum = max + min;
      // HLS saturation divides by max + min in the dark half and by 510 - (max + min) in the light
      // half. For (200, 100, 50) the sum is 250, giving 150 * 255 / 250 = 153.
      const int divisor = sum <= 255 ? sum : 510 - sum;
      return uint8_t(std::min(255, (max - min) * 255 / divisor));
    }
    case 10:
      return uint8_t(ink(r));
    case 11:
      return uint8_t(ink(g));
    case 12:
      return uint8_t(ink(b));
    case 13:
      return uint8_t(k);
    default:
      return 0;
  }
}

THistogramCounts ComputeHistogram(const TBitmap& picture, int plane) {
  THistogramCounts counts{};
  if (plane < 0 || plane >= kHistogramPlanes) return counts;
  // Red, green and blue count the channel directly, without calling PlaneValue for each pixel.
  if (plane >= 1 && plane <= 3) {
    EachPixel(picture, [&](uint8_t r, uint8_t g, uint8_t b) {
      ++counts[plane == 1 ? r : plane == 2 ? g : b];
    });
    return counts;
  }
  EachPixel(picture,
            [&](uint8_t r, uint8_t g, uint8_t b) { ++counts[PlaneValue(plane, r, g, b)]; });
  return counts;
}

TBitmap DrawHistogram(const THistogramCounts& counts, int plane) {
  TBitmap out;
  out.SetSize(kHistogramWidth, kHistogramHeight);
  for (int y = 0; y < kHistogramHeight; ++y)
    std::memset(out.ScanLine(y), 0xC0, static_cast<size_t>(out.BytesPerLine()));
  const uint64_t tallest = *std::max_element(counts.begin(), counts.end());
  if (tallest == 0) return out;
  const TRGBQuad colour = BarColour(plane);
  for (int x = 0; x < kHistogramWidth; ++x) {
    // Bar heights are rounded up, so any non-empty bin shows at least one pixel and the tallest
    // fills all 140. A count of 1 beside a tallest of 1000 gives (140 + 999) / 1000 = 1.
    const int bar = static_cast<int>((counts[x] * kHistogramHeight + tallest - 1) / tallest);
    for (int y = kHistogramHeight - bar; y < kHistogramHeight; ++y) {
      uint8_t* p = out.ScanLine(y) + x * 3;
      p[0] = colour.rgbBlue, p[1] = colour.rgbGreen, p[2] = colour.rgbRed;
    }
  }
  return out;
}

uint64_t CountUniqueColors(const TBitmap& picture) {
  // The 65536 sets of 256 bits side by side (2 MiB, made at once: one memory access per pixel
  // instead of a look-up and then the set, which matters over 24 megapixels).
  std::vector<uint64_t> sets(size_t{65536} * 4, 0);
  EachPixel(picture, [&](uint8_t r, uint8_t g, uint8_t b) {
    // Each red-green pair owns four consecutive words; blue's top two bits choose the word and its
    // low six bits choose the bit. For (1, 2, 200): word 1024 + 8 + 3 = 1035, bit 8.
    sets[(size_t(r) << 10 | size_t(g) << 2 | b >> 6)] |= uint64_t{1} << (b & 63);
  });
  uint64_t count = 0;
  for (uint64_t word : sets) count += static_cast<uint64_t>(std::popcount(word));
  return count;
}

}  // namespace pixolet
