#pragma once
// ZSoft PCX reader: 1, 2, 4 or 8 bits in one plane, 1 bit in 4 planes (merged into 16-colour
// pixels) and 8 bits in 3 planes (24-bit colour). Palettes: version 3 pictures other than 1-bit
// get the system's 16 colours; 8-bit pictures take the 256 colours behind the byte 12 at 769
// bytes before the end of the file (a gray ramp without it when the palette type is 2, else the
// bitmap's standard palette); 2- and 4-bit pictures the header palette (a gray ramp for palette
// type 2); 1-bit pictures black and white. Run-length data is decoded at once; data that ends
// early leaves the remaining pixels at index 0.
//
// Throws EInvalidGraphic "Invalid PCX Image" for a rejected header or another plane layout,
// EGraphicCompression for a run past the end of the picture, EOutOfResources above the limit.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TPCXGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
