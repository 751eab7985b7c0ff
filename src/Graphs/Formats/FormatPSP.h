#pragma once
// Paint Shop Pro pictures (TPSPGraphic; .psp), file versions 3 and later: the general image
// attributes, the palette and the first (bottom) layer's image channels, placed at the layer's
// saved rectangle on a canvas of the picture's size (white, or index 0, elsewhere). Channels
// are stored raw, run-length or with zlib. 1-, 4- and 8-bit pictures are indexed (gray when
// the attributes say so), 24-bit ones RGB.
//
// Throws EInvalidGraphic "Invalid PSP Image" for a rejected header, a bit depth other than
// 1, 4, 8 (or 24 as three 8-bit samples), corrupt zlib data, a picture without an image
// layer or a canvas larger than its layer's channels can unpack to, "Unsupported PSP Image" for
// JPEG-compressed channels, EGraphicCompression for corrupt run-length data, EOutOfResources for
// pictures over the pixel limit.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TPSPGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
