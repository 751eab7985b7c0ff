#pragma once
// Windows bitmaps (.bmp, .rle, .dib): the platform bitmap reads them itself (see BmpCodec.h);
// this reader adds the properties record. Properties: scheme BGR (7), no compression (as the
// platform class reports even RLE files), bits per pixel of the resulting pixel format.
// Throws EInvalidGraphic "Invalid BMP Image", EOutOfResources.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TBMPGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
