/*
 * Connects the PNG codec to the loader framework. TPNGLoader accepts only the PNG extension, then
 * hands the stream to pngcodec's reader or writer along with its palette depth. TPNGGraphic sends
 * a picture's stream through a fresh TPNGLoader under that same extension.
 */
#include "Graphs/ImageSource/PNGLoader.h"

#include "Graphs/ImageSource/PNGCodec.h"

namespace pixolet {

bool TPNGLoader::CanLoad(std::string_view extension) const {
  return UpperExtension(extension) == "PNG";
}

void TPNGLoader::LoadFromStream(TStream& stream, std::string_view extension,
                                TLinearBitmap& bitmap) {
  if (!CanLoad(extension)) throw EUnsupportedFileFormat("Unsupported file format");
  pngcodec::ReadPng(stream, bitmap);
}

void TPNGLoader::SaveToStream(TStream& stream, std::string_view extension,
                              const TLinearBitmap& bitmap) {
  if (!CanSave(extension)) throw EUnsupportedFileFormat("Unsupported file format");
  pngcodec::WritePng(stream, bitmap, PaletteBits);
}

namespace loaders {

// Each call uses a default-built loader, so PaletteBits is 0 and the writer keeps depth 8.
void TPNGGraphic::LoadFromStream(TStream& stream) {
  TPNGLoader().LoadFromStream(stream, "PNG", bitmap_);
}

void TPNGGraphic::SaveToStream(TStream& stream) const {
  TPNGLoader().SaveToStream(stream, "PNG", bitmap_);
}

}  // namespace loaders

}  // namespace pixolet
