#pragma once
// Kodak Photo CD pictures (TPCDGraphic; .pcd). Always the Base resolution of an image pack
// (768 x 512, sector 96) or the picture of an overview pack (192 x 128, sector 5): luma lines
// in pairs, each pair followed by its two half-resolution chroma lines, enlarged 2x by
// averaging neighbours and converted from Photo YCC by the colour manager. An image pack's
// rotation field turns the picture while it is stored: 1 a quarter turn counter-clockwise,
// 3 clockwise (both swap width and height), 2 a half turn.
//
// ReadProperties reports the resolution decoded (Base for an image pack, 0 for an overview
// pack) whatever the image index. Throws EInvalidGraphic "Invalid PCD Image" for a file
// without the signature or too short for its picture.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TPCDGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
