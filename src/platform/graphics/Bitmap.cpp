/*
 * Implements the in-memory bitmap: pixel storage sized by a per-format stride, colour reads and
 * writes for every format, conversion between formats, and scaled drawing into another bitmap.
 * Indexed formats go through the palette. Reads look up the entry, writes pick the nearest entry
 * by a weighted squared distance, and conversion keeps raw indices only when the old palette fits
 * the new depth. StretchDraw hands 24-bit to 24-bit drawing to StretchDraw24; every other pair is
 * sampled pixel by pixel through PixelColor and SetPixelColor.
 */
#include "platform/graphics/Bitmap.h"

#include "platform/graphics/Stretch24.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pixolet {

namespace {

// Bits a pixel takes in memory: 15-bit pixels fill a 16-bit word; the device format is kept as
// 24 bits and custom ones as 32.
int StorageBits(TPixelFormat pf) {
  switch (pf) {
    case TPixelFormat::pf15bit:
      return 16;
    case TPixelFormat::pfDevice:
      return 24;
    case TPixelFormat::pfCustom:
      return 32;
    default:
      return BitsPerPixelOf(pf);
  }
}

bool IsIndexed(TPixelFormat pf) {
  return pf == TPixelFormat::pf1bit || pf == TPixelFormat::pf4bit || pf == TPixelFormat::pf8bit;
}

int StrideOf(int width, TPixelFormat pf) {
  // Rows are padded to whole 32-bit words. A width of 10 at 24 bits gives (240 + 31) / 32 = 8
  // words, which is 32 bytes; the 64-bit product keeps large widths from overflowing.
  return static_cast<int>(((static_cast<int64_t>(width) * StorageBits(pf) + 31) / 32) * 4);
}

// Scales a 5-bit channel to 0..255 by truncating division: 31 maps to 255 and 16 to 131.
uint8_t Expand5(unsigned v) {
  return static_cast<uint8_t>(v * 255 / 31);
}
// Same scaling for six bits: 63 maps to 255 and 32 to 129.
uint8_t Expand6(unsigned v) {
  return static_cast<uint8_t>(v * 255 / 63);
}

// The palette a direct-colour picture gets when it is reduced to an indexed format.
std::vector<TRGBQuad> StandardPalette(TPixelFormat pf) {
  std::vector<TRGBQuad> p;
  // Black and white, stored in TRGBQuad order: blue, green, red, reserved.
  if (pf == TPixelFormat::pf1bit) return {{0, 0, 0, 0}, {255, 255, 255, 0}};
  if (pf == TPixelFormat::pf4bit) {
    static const uint8_t vga[16][3] = {
        {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
        {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    // The table lists red, green, blue, so each entry is reversed into the blue-first order.
    for (const auto& c : vga) p.push_back({c[2], c[1], c[0], 0});
    return p;
  }
  // 6 x 6 x 6 colour cube and 40 grays.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        p.push_back({static_cast<uint8_t>(b * 51), static_cast<uint8_t>(g * 51),
                     static_cast<uint8_t>(r * 51), 0});
  // The 216 cube entries plus 40 grays make 256. Gray i is (i * 255 + 20) / 39, so i = 0 gives 0
  // and i = 39 gives 9965 / 39 = 255.
  for (int i = 0; i < 40; ++i) {
    const auto v = static_cast<uint8_t>((i * 255 + 20) / 39);
    p.push_back({v, v, v, 0});
  }
  return p;
}

int NearestEntry(const std::vector<TRGBQuad>& palette, TRGBQuad c) {
  int best = 0;
  // Larger than any possible distance (at most 9 * 255 * 255), so the first entry always becomes
  // the best so far.
  int bestDistance = 1 << 30;
  for (size_t i = 0; i < palette.size(); ++i) {
    const int dr = palette[i].rgbRed - c.rgbRed, dg = palette[i].rgbGreen - c.rgbGreen,
              db = palette[i].rgbBlue - c.rgbBlue;
    // Green weighs most, then red, then blue. Only a strictly smaller distance replaces best, so
    // ties keep the earliest entry, and an empty palette yields index 0.
    const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void PutIndex(uint8_t* row, int x, TPixelFormat pf, int index) {
  switch (pf) {
    case TPixelFormat::pf1bit: {
      // The leftmost pixel sits in the most significant bit: x = 10 uses byte 1 with mask 0x20.
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
      // Any non-zero index sets the bit.
      row[x >> 3] = index ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
      break;
    }
    case TPixelFormat::pf4bit: {
      uint8_t& b = row[x >> 1];
      // Even x takes the high nibble and odd x the low one; the other nibble is kept.
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (index & 15))
                  : static_cast<uint8_t>((b & 0x0F) | (index & 15) << 4);
      break;
    }
    default:
      row[x] = static_cast<uint8_t>(index);
  }
}

int GetIndex(const uint8_t* row, int x, TPixelFormat pf) {
  switch (pf) {
    case TPixelFormat::pf1bit:
      // Reads back the same bit and nibble layout that PutIndex writes.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case TPixelFormat::pf4bit:
      return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
    default:
      return row[x];
  }
}

}  // namespace

int BitsPerPixelOf(TPixelFormat pf) {
  switch (pf) {
    case TPixelFormat::pf1bit:
      return 1;
    case TPixelFormat::pf4bit:
      return 4;
    case TPixelFormat::pf8bit:
      return 8;
    case TPixelFormat::pf15bit:
      return 15;
    case TPixelFormat::pf16bit:
      return 16;
    case TPixelFormat::pf24bit:
      return 24;
    case TPixelFormat::pf32bit:
      return 32;
    default:
      // pfDevice and pfCustom have no fixed depth here and give 0.
      return 0;
  }
}

void TBitmap::Assign(const TBitmap& source) {
  // Self-assignment is skipped; the defaulted copy assignment copies size, format, palette and
  // pixels.
  if (this != &source) TBitmap::operator=(source);
}

void TBitmap::SetSize(int width, int height) {
  // Negative sizes, and more pixels than kMaxBitmapPixels, are refused before anything is
  // allocated; the product is taken in 64 bits.
  if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > kMaxBitmapPixels)
    throw EOutOfResources("Out of system resources");
  const int stride = StrideOf(width, format_);
  // The new buffer replaces the old one. The size members are set only after allocation succeeded,
  // so a failure leaves the bitmap as it was.
  pixels_ = PixelBuffer(static_cast<size_t>(stride) * static_cast<size_t>(height));
  width_ = width;
  height_ = height;
  stride_ = stride;
}

void TBitmap::SetPalette(std::vector<TRGBQuad> palette) {
  // Entries beyond 256 are dropped, since an 8-bit index can address no more.
  if (palette.size() > 256) palette.resize(256);
  palette_ = std::move(palette);
}

TRGBQuad TBitmap::PixelColor(int x, int y) const {
  const uint8_t* row = ScanLine(y);
  switch (format_) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit: {
      const int i = GetIndex(row, x, format_);
      // An index past the end of the palette reads as black, and indexed pixels always come back
      // with alpha 255.
      TRGBQuad c = i < static_cast<int>(palette_.size()) ? palette_[i] : TRGBQuad{};
      c.rgbReserved = 255;
      return c;
    }
    case TPixelFormat::pf15bit: {
      // A little-endian word with blue in the low five bits; 0x7FFF gives 31 in each channel,
      // which expands to 255.
      const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
      return {Expand5(v & 31), Expand5(v >> 5 & 31), Expand5(v >> 10 & 31), 255};
    }
    case TPixelFormat::pf16bit: {
      const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
      // In 5-6-5, red takes the top five bits and green the middle six.
      return {Expand5(v & 31), Expand6(v >> 5 & 63), Expand5(v >> 11 & 31), 255};
    }
    case TPixelFormat::pf24bit:
    case TPixelFormat::pfDevice:
      // Bytes are stored blue first, the same order as TRGBQuad.
      return {row[3 * x], row[3 * x + 1], row[3 * x + 2], 255};
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfCustom:
      // The fourth stored byte is returned as alpha unchanged.
      return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
  }
  // Reached only for a value outside the enumeration.
  return {};
}

void TBitmap::SetPixelColor(int x, int y, TRGBQuad c) {
  uint8_t* row = ScanLine(y);
  switch (format_) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit:
      // Indexed formats store the nearest palette entry; with an empty palette that is index 0.
      PutIndex(row, x, format_, NearestEntry(palette_, c));
      break;
    case TPixelFormat::pf15bit: {
      // Each channel keeps its top five bits: red 200 (binary 11001000) becomes 25.
      const unsigned v = (c.rgbRed >> 3) << 10 | (c.rgbGreen >> 3) << 5 | c.rgbBlue >> 3;
      row[2 * x] = static_cast<uint8_t>(v);
      row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case TPixelFormat::pf16bit: {
      // Green keeps six bits here, so 200 becomes 50.
      const unsigned v = (c.rgbRed >> 3) << 11 | (c.rgbGreen >> 2) << 5 | c.rgbBlue >> 3;
      row[2 * x] = static_cast<uint8_t>(v);
      row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      break;
    }
    case TPixelFormat::pf24bit:
    case TPixelFormat::pfDevice:
      row[3 * x] = c.rgbBlue;
      row[3 * x + 1] = c.rgbGreen;
      row[3 * x + 2] = c.rgbRed;
      break;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfCustom:
      row[4 * x] = c.rgbBlue;
      row[4 * x + 1] = c.rgbGreen;
      row[4 * x + 2] = c.rgbRed;
      row[4 * x + 3] = c.rgbReserved;
      break;
  }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  // pfDevice is always stored as pf24bit, so asking for it on a 24-bit bitmap changes nothing.
  if (format == TPixelFormat::pfDevice) format = TPixelFormat::pf24bit;
  if (format == format_) return;
  // With no pixels, only the format and stride change; an indexed format gets the standard palette
  // when it has none.
  if (Empty()) {
    format_ = format;
    stride_ = StrideOf(width_, format_);
    if (IsIndexed(format_) && palette_.empty()) palette_ = StandardPalette(format_);
    return;
  }
  TBitmap converted;
  converted.format_ = format;
  // Indices carry over when the palette fits the new depth; anything else goes by colour.
  const bool fits = IsIndexed(format_) && palette_.size() <= (size_t{1} << StorageBits(format));
  const bool keepIndices = fits && IsIndexed(format);
  // Only indexed targets get a palette, and converted.SetPixelColor matches against it.
  if (IsIndexed(format)) converted.palette_ = fits ? palette_ : StandardPalette(format);
  // Format and palette are set before SetSize, so the stride is computed for the new format.
  converted.SetSize(width_, height_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* src = ScanLine(y);
    uint8_t* dst = converted.ScanLine(y);
    for (int x = 0; x < width_; ++x) {
      if (keepIndices)
        PutIndex(dst, x, format, GetIndex(src, x, format_));
      else
        converted.SetPixelColor(x, y, PixelColor(x, y));
    }
  }
  *this = std::move(converted);
}

void TBitmap::StretchDraw(TBitmap& target, const TRect& dest, bool smooth) const {
  // Nothing is drawn for an empty source or for a destination with no width or height.
  if (Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
  if (format_ == TPixelFormat::pf24bit && target.format_ == TPixelFormat::pf24bit)
    return StretchDraw24(*this, target, dest, smooth);
  // Only the part of dest inside the target is visited. sx and sy still come from the whole dest,
  // so clipping does not change the scale or the sampling offsets.
  const int x0 = std::max(dest.Left, 0), x1 = std::min(dest.Right, target.Width());
  const int y0 = std::max(dest.Top, 0), y1 = std::min(dest.Bottom, target.Height());
  // sx counts source pixels per target pixel: 100 columns into 25 gives 4, and 25 into 100 gives
  // 0.25.
  const double sx = static_cast<double>(width_) / dest.Width();
  const double sy = static_cast<double>(height_) / dest.Height();
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      TRGBQuad c;
      if (!smooth) {
        // Nearest pixel: 5 pixels into dest with sx = 4 reads source column 20; min stops rounding
        // from passing the last column.
        const int px = std::min(width_ - 1, static_cast<int>((x - dest.Left) * sx));
        const int py = std::min(height_ - 1, static_cast<int>((y - dest.Top) * sy));
        c = PixelColor(px, py);
      } else if (sx <= 1.0 && sy <= 1.0) {
        // Enlarging: bilinear between the four nearest source pixels.
        const double fx = std::clamp((x - dest.Left + 0.5) * sx - 0.5, 0.0, width_ - 1.0);
        const double fy = std::clamp((y - dest.Top + 0.5) * sy - 0.5, 0.0, height_ - 1.0);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        // At the last row or column the neighbour is the pixel itself, which keeps the edge from
        // reading outside the bitmap.
        const int jx = std::min(ix + 1, width_ - 1), jy = std::min(iy + 1, height_ - 1);
        // The ax and ay values weight the right and lower neighbours. The +0.5 and -0.5 shifts
        // align pixel centres, and the clamp holds the border pixels at the edge.
        const double ax = fx - ix, ay = fy - iy;
        const TRGBQuad q[4] = {PixelColor(ix, iy), PixelColor(jx, iy), PixelColor(ix, jy),
                               PixelColor(jx, jy)};
        // Blends one channel, chosen by a pointer to member; alpha is blended like the colours.
        auto mix = [&](auto member) {
          const double top = q[0].*member * (1 - ax) + q[1].*member * ax;
          const double bottom = q[2].*member * (1 - ax) + q[3].*member * ax;
          return static_cast<uint8_t>(std::lround(top * (1 - ay) + bottom * ay));
        };
        c = {mix(&TRGBQuad::rgbBlue), mix(&TRGBQuad::rgbGreen), mix(&TRGBQuad::rgbRed),
             mix(&TRGBQuad::rgbReserved)};
      } else {
        // Reducing: the average of the source pixels the target pixel covers.
        const int ax0 = static_cast<int>((x - dest.Left) * sx);
        const int ay0 = static_cast<int>((y - dest.Top) * sy);
        // At sx = 4, 5 pixels into dest covers columns 20..23. The clamp gives at least one column
        // when this axis enlarges while the other reduces, and never passes the edge.
        const int ax1 =
            std::clamp(static_cast<int>(std::ceil((x - dest.Left + 1) * sx)), ax0 + 1, width_);
        const int ay1 =
            std::clamp(static_cast<int>(std::ceil((y - dest.Top + 1) * sy)), ay0 + 1, height_);
        std::array<unsigned, 4> sum{};
        for (int v = ay0; v < ay1; ++v)
          for (int u = ax0; u < ax1; ++u) {
            const TRGBQuad p = PixelColor(u, v);
            sum[0] += p.rgbBlue;
            sum[1] += p.rgbGreen;
            sum[2] += p.rgbRed;
            sum[3] += p.rgbReserved;
          }
        // n is at least 1 because each span was clamped to at least one pixel.
        const unsigned n = static_cast<unsigned>((ax1 - ax0) * (ay1 - ay0));
        // Adding n / 2 rounds to the nearest value: a sum of 10 over 4 pixels gives 3.
        c = {static_cast<uint8_t>((sum[0] + n / 2) / n), static_cast<uint8_t>((sum[1] + n / 2) / n),
             static_cast<uint8_t>((sum[2] + n / 2) / n),
             static_cast<uint8_t>((sum[3] + n / 2) / n)};
      }
      // The target keeps its format, so an indexed target stores the nearest entry of its own
      // palette.
      target.SetPixelColor(x, y, c);
    }
  }
}

}  // namespace pixolet
