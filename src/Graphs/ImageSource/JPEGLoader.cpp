/*
 * Decoding goes through the JPEG picture class and is copied into the linear bitmap. Encoding
 * copies the linear bitmap into a platform bitmap of its own pixel format and hands that to the
 * encoder at kQuality.
 */
#include "Graphs/ImageSource/JPEGLoader.h"

#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/Formats/JPEGEncoder.h"
#include "Graphs/ImageSource/BMPLoader.h"

namespace pixolet {

bool TJPEGLoader::CanLoad(std::string_view extension) const {
  const std::string ext = UpperExtension(extension);
  return ext == "JPG" || ext == "JPEG" || ext == "JPE";
}

bool TJPEGLoader::CanSave(std::string_view extension) const {
  const std::string ext = UpperExtension(extension);
  return ext == "JPG" || ext == "JPEG";
}

void TJPEGLoader::LoadFromStream(TStream& stream, std::string_view, TLinearBitmap& bitmap) {
  TJPEGGraphic picture;
  picture.LoadFromStream(stream);
  LinearFromBitmap(picture, bitmap);
}

void TJPEGLoader::SaveToStream(TStream& stream, std::string_view, const TLinearBitmap& bitmap) {
  TBitmap picture;
  // Matching the target's format first keeps an 8-bit picture from being expanded through its
  // palette.
  picture.SetPixelFormat(bitmap.PixelFormat());
  bitmap.AssignToBitmap(picture);
  SaveJpeg(picture, stream, kQuality);
}

}  // namespace pixolet
