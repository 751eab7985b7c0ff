#pragma once
// Wireless bitmaps (WBMP type 0 of the Wireless Application Protocol): the type and fixed
// header fields, width and height as multi-byte integers (7 bits per byte, most significant
// group first, the high bit set on every byte but the last), then 1-bit rows padded to whole
// bytes, 1 meaning white. The picture is a 1-bit platform bitmap (index 0 black, 1 white)
// whose rows are copied byte for byte.
//
// Loading throws EInvalidGraphic "Invalid WBMP Image" for another type, extension headers, a
// size of zero or more rows than the data holds, EOutOfResources above the bitmap limit.
// Changing the size throws EInvalidGraphicOperation "Invalid operation: Change size.".
// The clipboard operations are not here: the program has no clipboard layer for pictures.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicErrors.h"

namespace pixolet {

class TWBMPImage : public TGraphic {
 public:
  TWBMPImage();

  bool Empty() const override { return bitmap_.Empty(); }
  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  void SetWidth(int width) override;
  void SetHeight(int height) override;

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void AssignTo(TBitmap& target) const override { target.Assign(bitmap_); }
  // Takes a picture of any format, reduced to black and white.
  void Assign(const TBitmap& source);

  const TBitmap& Bitmap() const { return bitmap_; }

 private:
  TBitmap bitmap_;
};

// Registers "WBMP" with the picture class.
void RegisterWBMPFormat();

}  // namespace pixolet
