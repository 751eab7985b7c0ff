#pragma once
// A device-independent bitmap, as the platform bitmap class of the original program:
// 1, 4, 8, 15, 16, 24 or 32 bits per pixel, a palette of up to 256 entries for the indexed
// formats, top-down rows padded to 4 bytes, 24-bit pixels stored blue-green-red, 32-bit as
// blue-green-red-alpha, 15-bit as x-5-5-5 and 16-bit as 5-6-5 (little-endian words).
//
// Changing the pixel format converts the pixels (to a lower depth through the palette or by
// matching the nearest palette entry). The bitmap reads and writes Windows bitmap files itself
// (LoadFromStream / SaveToStream), which is what a TBMPGraphic is.
//
// Sizes are bounded: SetSize refuses more than kMaxBitmapPixels pixels (EOutOfResources) so that
// no header can make the program allocate without limit. Not thread-safe; a bitmap may be built
// on a worker thread and then handed over.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/graphics/PixelBuffer.h"
#include "platform/graphics/Stream.h"

namespace pixolet {

enum class TPixelFormat {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit,
  pfCustom
};

struct TRGBQuad {
  uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
  bool operator==(const TRGBQuad&) const = default;
};

int BitsPerPixelOf(TPixelFormat pf);  // 0 for pfDevice and pfCustom

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(const TBitmap&) = default;
  TBitmap& operator=(const TBitmap&) = default;
  // Takes the pixels without copying; the source is left empty.
  TBitmap(TBitmap&& other) noexcept { MoveFrom(other); }
  TBitmap& operator=(TBitmap&& other) noexcept {
    if (this != &other) MoveFrom(other);
    return *this;
  }
  virtual ~TBitmap() = default;

  // Copies size, pixel format, palette and pixels.
  virtual void Assign(const TBitmap& source);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  // New size; the pixels are cleared to zero. Throws EOutOfResources beyond the pixel limit.
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels to the new format (pfDevice means 24 bits; pfCustom keeps the bytes).
  void SetPixelFormat(TPixelFormat format);

  int BytesPerLine() const { return stride_; }
  uint8_t* ScanLine(int row) { return pixels_.data() + static_cast<size_t>(row) * stride_; }
  const uint8_t* ScanLine(int row) const {
    return pixels_.data() + static_cast<size_t>(row) * stride_;
  }

  const std::vector<TRGBQuad>& Palette() const { return palette_; }
  void SetPalette(std::vector<TRGBQuad> palette);

  // The colour of a pixel whatever the format (alpha 255 unless the format is 32-bit).
  TRGBQuad PixelColor(int x, int y) const;
  void SetPixelColor(int x, int y, TRGBQuad color);  // 15, 16, 24 and 32 bits only

  // Windows bitmap files (every variant a user meets: 1, 4, 8, 16, 24, 32 bits, RLE4, RLE8,
  // bit-field masks, OS/2 headers, top-down rows). Throw EInvalidGraphic.
  virtual void LoadFromStream(TStream& stream);
  void LoadFromFile(const std::filesystem::path& file);
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::filesystem::path& file) const;

  // Draws the whole bitmap into the target rectangle of target (which keeps its format):
  // nearest pixel when smooth is false, else area-averaged (down) or bilinear (up).
  void StretchDraw(TBitmap& target, const TRect& dest, bool smooth) const;

 private:
  void MoveFrom(TBitmap& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    stride_ = std::exchange(other.stride_, 0);
    format_ = other.format_;
    pixels_ = std::move(other.pixels_);
    palette_ = std::move(other.palette_);
  }

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  PixelBuffer pixels_;
  std::vector<TRGBQuad> palette_;
};

}  // namespace pixolet
