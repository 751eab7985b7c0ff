/*
 * Keeps a picture as one byte vector of unpadded lines and, for 8-bit pictures, a 768-byte
 * blue-green-red palette. New sizes the buffers for ResizeCanvas, AssignFromBitmap and the
 * loaders, and Clear returns to the absent state. Platform bitmaps are copied line by line through
 * each side's ScanLine. Draw reuses AssignToBitmap to get a 24-bit copy before stretching.
 */
#include "Graphs/ImageSource/LinearBitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

constexpr size_t kPaletteBytes = 768;

[[noreturn]] void UnsupportedPixelFormat() {
  throw ELinearBitmap("Unsupported pixel format");
}

}  // namespace

// Built on the first call and shared afterwards; callers only compare against it or copy from it.
const std::vector<uint8_t>& GrayRampPalette() {
  static const std::vector<uint8_t> ramp = [] {
    std::vector<uint8_t> p(kPaletteBytes);
    for (size_t i = 0; i < 256; ++i) p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = uint8_t(i);
    return p;
  }();
  return ramp;
}

void TLinearBitmap::New(int width, int height, TPixelFormat format) {
  // An unchanged size and format keep the old pixels and palette. Every check below runs before
  // any field changes, so a call that throws leaves the bitmap as it was.
  if (present_ && width == width_ && height == height_ && format == format_) return;
  if (format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit) UnsupportedPixelFormat();
  if (width <= 0 || height <= 0) throw ELinearBitmap("Invalid bitmap size");
  // The product is taken in 64 bits: 50000 x 50000 is 2.5 billion, which would overflow int.
  if (int64_t{width} * height > kMaxBitmapPixels)
    throw EOutOfResources("Picture too large: " + std::to_string(width) + " x " +
                          std::to_string(height));
  const int bytesPerPixel = format == TPixelFormat::pf8bit ? 1 : 3;
  map_ = {};
  width_ = width;
  height_ = height;
  bytesPerLine_ = width * bytesPerPixel;
  size_ = int64_t{bytesPerLine_} * height;
  // An existing palette survives a change to 8-bit, and a new one starts all black; 24-bit drops
  // the palette.
  if (format == TPixelFormat::pf8bit && palette_.empty()) palette_.assign(kPaletteBytes, 0);
  if (format == TPixelFormat::pf24bit) palette_ = {};
  format_ = format;
  // The extra byte is the spare after the last line; Fill and the pixel loops stop at size_ and
  // leave it alone.
  map_.resize(static_cast<size_t>(size_) + 1);
  present_ = true;
}

void TLinearBitmap::Clear() {
  map_ = {};
  palette_ = {};
  width_ = height_ = bytesPerLine_ = 0;
  size_ = 0;
  format_ = TPixelFormat::pfCustom;
  present_ = false;
}

void TLinearBitmap::CopyTo(TLinearBitmap& target) const {
  if (&target == this) return;
  target.width_ = width_;
  target.height_ = height_;
  target.format_ = format_;
  target.bytesPerLine_ = bytesPerLine_;
  target.size_ = size_;
  target.present_ = present_;
  target.map_ = map_;
  target.palette_ = palette_;
}

void TLinearBitmap::Fill(uint8_t value) {
  std::fill(map_.begin(), map_.begin() + static_cast<ptrdiff_t>(size_), value);
}

void TLinearBitmap::FillColor(TColor color) {
  const uint8_t red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
  // Pure red (0x0000FF) gives index 510 / 6 = 85 in 8-bit; colour 0 zeroes every byte in either
  // format.
  if (color == 0 || format_ == TPixelFormat::pf8bit) {
    Fill(color == 0 ? 0 : uint8_t((2 * red + 3 * green + blue) / 6));
    return;
  }
  for (int64_t i = 0; i + 2 < size_; i += 3) {
    map_[i] = blue;
    map_[i + 1] = green;
    map_[i + 2] = red;
  }
}

void TLinearBitmap::ResizeCanvas(int width, int height, TColor fill, int xOffset, int yOffset) {
  if (width <= 0 || height <= 0) {
    Clear();
    return;
  }
  if (!present_) {
    New(width, height, TPixelFormat::pf8bit);
    std::copy(GrayRampPalette().begin(), GrayRampPalette().end(), palette_.begin());
    FillColor(fill);
    return;
  }
  // Same size without an offset does nothing; the fill colour is not applied.
  if (width == width_ && height == height_ && xOffset == 0 && yOffset == 0) return;
  TLinearBitmap old;
  CopyTo(old);
  // Marked absent so New rebuilds the buffer even when only the offset changed.
  present_ = false;
  New(width, height, old.format_);
  // Puts the old palette back (empty for 24-bit) so copied indices keep their colours.
  palette_ = old.palette_;
  FillColor(fill);
  const int bpp = format_ == TPixelFormat::pf8bit ? 1 : 3;
  // The part of the old picture that lands inside the new one.
  const int srcX = std::max(0, -xOffset), srcY = std::max(0, -yOffset);
  const int dstX = std::max(0, xOffset), dstY = std::max(0, yOffset);
  // Example: old 100 x 80, new 60 x 60, offset (-10, 20) gives srcX 10, dstY 20, cols min(90, 60)
  // = 60 and rows min(80, 40) = 40. An offset past either edge makes cols or rows non-positive,
  // and nothing is copied.
  const int cols = std::min(old.width_ - srcX, width - dstX);
  const int rows = std::min(old.height_ - srcY, height - dstY);
  for (int y = 0; y < rows && cols > 0; ++y)
    std::memcpy(ScanLine(dstY + y) + dstX * bpp, old.ScanLine(srcY + y) + srcX * bpp,
                static_cast<size_t>(cols) * bpp);
}

bool TLinearBitmap::IsGrayScale() const {
  // An 8-bit picture counts as gray only when its palette equals the ramp entry for entry.
  if (format_ == TPixelFormat::pf8bit)
    return std::equal(palette_.begin(), palette_.end(), GrayRampPalette().begin(),
                      GrayRampPalette().end());
  if (format_ != TPixelFormat::pf24bit) return false;
  for (int64_t i = 0; i + 2 < size_; i += 3)
    if (map_[i] != map_[i + 1] || map_[i] != map_[i + 2]) return false;
  return true;
}

void TLinearBitmap::AssignFromBitmap(const TBitmap& bitmap) {
  const TPixelFormat format = bitmap.PixelFormat();
  if ((format != TPixelFormat::pf8bit && format != TPixelFormat::pf24bit) || bitmap.Width() < 1 ||
      bitmap.Height() < 1) {
    Clear();
    return;
  }
  New(bitmap.Width(), bitmap.Height(), format);
  for (int y = 0; y < height_; ++y)
    std::memcpy(ScanLine(y), bitmap.ScanLine(y), static_cast<size_t>(bytesPerLine_));
  if (format != TPixelFormat::pf8bit) return;
  const auto& source = bitmap.Palette();
  const std::vector<uint8_t>& ramp = GrayRampPalette();
  // An empty source palette becomes the gray ramp; entries past a shorter source palette are
  // black.
  for (size_t i = 0; i < 256; ++i) {
    if (source.empty()) {
      std::copy_n(ramp.begin() + 3 * i, 3, palette_.begin() + 3 * i);
    } else if (i < source.size()) {
      palette_[3 * i] = source[i].rgbBlue;
      palette_[3 * i + 1] = source[i].rgbGreen;
      palette_[3 * i + 2] = source[i].rgbRed;
    } else {
      std::copy_n(ramp.begin(), 3, palette_.begin() + 3 * i);  // black
    }
  }
}

void TLinearBitmap::AssignToBitmap(TBitmap& bitmap) const {
  if (!present_) {
    bitmap.SetSize(0, 0);
    return;
  }
  std::vector<TRGBQuad> palette;
  if (format_ == TPixelFormat::pf8bit) {
    palette.resize(256);
    // Each entry takes the three stored bytes in order plus a zero fourth byte.
    for (size_t i = 0; i < 256; ++i)
      palette[i] = {palette_[3 * i], palette_[3 * i + 1], palette_[3 * i + 2], 0};
  }
  // The target keeps its format when an 8-bit picture goes into a 24-bit bitmap.
  const bool expand =
      format_ == TPixelFormat::pf8bit && bitmap.PixelFormat() == TPixelFormat::pf24bit;
  if (!expand) {
    bitmap.SetPixelFormat(format_);
    if (format_ == TPixelFormat::pf8bit) bitmap.SetPalette(palette);
  }
  bitmap.SetSize(width_, height_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* src = ScanLine(y);
    uint8_t* dst = bitmap.ScanLine(y);
    if (!expand) {
      std::memcpy(dst, src, static_cast<size_t>(bytesPerLine_));
      continue;
    }
    // Each index is looked up in the palette and its three bytes are written, so the target shows
    // the palette's colours.
    for (int x = 0; x < width_; ++x, dst += 3) std::memcpy(dst, &palette_[3 * size_t{src[x]}], 3);
  }
}

void TLinearBitmap::Draw(TBitmap& target, const TRect& rect) const {
  TBitmap picture;
  // Presetting 24-bit makes AssignToBitmap expand an 8-bit picture through its palette.
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  AssignToBitmap(picture);
  // Colour on colour: whole pixels, never blended.
  picture.StretchDraw(target, rect, false);
}

}  // namespace pixolet
