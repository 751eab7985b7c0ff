#pragma once
// Autodesk Animator pictures (TAUDGraphic; .cel, .pic): a 32-byte header with the magic word
// 0x9119, width and height, then 256 palette entries of three 6-bit components and the 8-bit
// pixels, top row first.
//
// Throws EInvalidGraphic "Invalid Autodesk Image" for a header without the magic or a file too
// short for its pixels, EOutOfResources for pictures over the pixel limit.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TAUDGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
