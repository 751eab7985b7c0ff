#pragma once
// Truevision Targa reader: image types 1, 2, 3 (uncompressed) and 9, 10, 11 (run-length) at
// 8, 15, 16, 24 and 32 bits per pixel. Other image types load no pixels and leave an empty
// picture without an error. Rows are bottom-up unless bit 5 of the descriptor is set; bit 4
// mirrors the columns. Colour maps with 15-, 16-, 24- or 32-bit entries become the palette of
// an 8-bit bitmap; gray types get a gray ramp (16-bit gray pixels are gray with alpha, the alpha
// is dropped). 15/16-bit pixels give a 24-bit bitmap, 32-bit pixels a 32-bit one with alpha.
//
// Throws EInvalidGraphic "Invalid TGA Image" for a rejected header or pixel data that ends
// early, EOutOfResources for a picture above the pixel limit.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TTargaGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
