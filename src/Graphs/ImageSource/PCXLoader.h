#pragma once
// PCX in the loader framework. Writes 8-bit pictures as one plane with the 256-colour palette
// behind the byte 12 at the end, and 24-bit pictures as three planes per line (red, green,
// blue); runs of at most 63 bytes that never cross a line. Reads the same two layouts back.
//
// Loading throws ELinearBitmap "Error in bitmap data" for a damaged header or run-length data
// that ends early, and "Unsupported pixel format" for other bit depths and plane counts.
// Saving throws EUnsupportedFileFormat for an extension other than PCX.

#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/LinearGraphic.h"

namespace pixolet {

class TPCXLoader : public TBitmapLoader {
 public:
  bool CanLoad(std::string_view extension) const override;
  bool CanSave(std::string_view extension) const override { return CanLoad(extension); }
  std::string LoadFilter() const override { return "PCX image (*.pcx)|*.pcx"; }
  void LoadFromStream(TStream& stream, std::string_view extension, TLinearBitmap& bitmap) override;
  void SaveToStream(TStream& stream, std::string_view extension,
                    const TLinearBitmap& bitmap) override;
};

namespace loaders {

// The picture class's PCX format: loads and saves through TPCXLoader.
class TPCXGraphic : public TLinearGraphic {
 public:
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
};

}  // namespace loaders

}  // namespace pixolet
