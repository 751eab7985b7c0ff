#pragma once
// Windows icons and cursors in the loader framework.
//
// TIconList holds the images of an icon (type 1) or cursor (type 2) file: per image the size,
// 1, 4, 8 or 24 bits per pixel, a palette of 2^bits entries (up to 8 bits), the colour (XOR)
// bitmap and the 1-bit mask (AND) bitmap, both bottom-up with lines padded to 32 bits, and the
// hot spot (cursors). Reading checks every count, offset and size against the data; the
// decoded images together never exceed the size of the data.
//
// TICOLoader writes one image of a linear bitmap below 256 x 256: pixels of the transparent
// colour get their mask bit. Loading gives the linear bitmap the first image of the file as a
// 24-bit picture whose masked pixels show the transparent colour, so that saving it again
// gives the same mask.
//
// Errors are ELinearBitmap: "Size mismatch in icon %d", "Invalid pixel format", "Pixel format
// not supported: %d bits" (drawing), "Image is too large for icon", "Saving of this type not
// supported", and "Error in bitmap data" for a damaged directory or data that ends early.

#include <cstdint>
#include <vector>

#include "Graphs/ImageSource/LinearBitmap.h"
#include "platform/graphics/Bitmap.h"

namespace pixolet {

class TIconImage {
 public:
  int width = 0;
  int height = 0;
  int bits = 0;  // 1, 4, 8 or 24
  int hotSpotX = 0;
  int hotSpotY = 0;
  std::vector<TRGBQuad> palette;  // 2^bits entries up to 8 bits, else empty
  std::vector<uint8_t> colour;    // XOR bitmap, bottom-up, lines padded to 32 bits
  std::vector<uint8_t> mask;      // AND bitmap, 1 bit per pixel, bottom-up, padded

  int ColourLineBytes() const { return (width * bits + 31) / 32 * 4; }
  int MaskLineBytes() const { return (width + 31) / 32 * 4; }
  // Pixel (x, y) counted from the top.
  bool Masked(int x, int y) const;
  void SetMasked(int x, int y);
  // Draws the image with its top-left corner at (left, top), skipping masked pixels. The
  // target must have 15, 16, 24 or 32 bits per pixel.
  void Draw(TBitmap& target, int left, int top) const;
};

class TIconList {
 public:
  static constexpr int kIcons = 1;
  static constexpr int kCursors = 2;

  int type = kIcons;
  std::vector<TIconImage> images;

  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
};

class TICOLoader : public TBitmapLoader {
 public:
  TColor transparentColor = 0xFF00FF;  // magenta
  int hotSpotX = 0;
  int hotSpotY = 0;

  bool CanLoad(std::string_view extension) const override;
  bool CanSave(std::string_view extension) const override { return CanLoad(extension); }
  std::string LoadFilter() const override {
    return "Windows icon (*.ico)|*.ico|Windows cursor (*.cur)|*.cur";
  }
  void LoadFromStream(TStream& stream, std::string_view extension, TLinearBitmap& bitmap) override;
  void SaveToStream(TStream& stream, std::string_view extension,
                    const TLinearBitmap& bitmap) override;
};

}  // namespace pixolet
