/*
 * Reads and writes BMP through TBitmap, bringing loaded pictures to 8 or 24 bits before copying
 * them into a TLinearBitmap.
 */
#include "Graphs/ImageSource/BMPLoader.h"

namespace pixolet {

void LinearFromBitmap(TBitmap& picture, TLinearBitmap& bitmap) {
  const int bits = BitsPerPixelOf(picture.PixelFormat());
  // Depths from 1 to 7 widen to 8 bits; any other, such as 16, 32 or 0, becomes 24.
  if (bits != 8 && bits != 24)
    picture.SetPixelFormat(bits > 0 && bits < 8 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
  bitmap.AssignFromBitmap(picture);
}

bool TBMPLoader::CanLoad(std::string_view extension) const {
  return UpperExtension(extension) == "BMP";
}

void TBMPLoader::LoadFromStream(TStream& stream, std::string_view, TLinearBitmap& bitmap) {
  TBitmap picture;
  picture.LoadFromStream(stream);
  LinearFromBitmap(picture, bitmap);
}

void TBMPLoader::SaveToStream(TStream& stream, std::string_view, const TLinearBitmap& bitmap) {
  TBitmap picture;
  picture.SetPixelFormat(bitmap.PixelFormat());
  bitmap.AssignToBitmap(picture);
  picture.SaveToStream(stream);
}

}  // namespace pixolet
