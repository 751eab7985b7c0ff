#pragma once
// GIF reader (GIF87a and GIF89a): the first image only, into an 8-bit bitmap whose palette is
// the image's local colour table, else the global one (a gray ramp when the file has neither).
// Extension blocks before the first image are skipped; transparency is not applied.
// Interlaced pictures are placed in their four passes.
//
// Image data that ends early (or without its end code) is decoded as far as it goes; the rows
// after it keep colour index 0. Throws EInvalidGraphic "Invalid GIF Image" (bad signature or
// header, no image, more pixels than the limit, more pixels than the image data can code at
// LZW's largest expansion) and EGraphicCompression for corrupt LZW codes.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TGIFGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
