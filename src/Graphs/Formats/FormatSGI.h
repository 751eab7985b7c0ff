#pragma once
// SGI image reader: magic 474, verbatim or run-length storage (offset and length tables, each
// row checked against the file), 1 or 2 bytes per sample (16-bit reduced to 8), dimension 1, 2
// or 3, 1 to 4 channels (gray, gray with alpha (alpha dropped), RGB, RGBA). Rows are stored
// bottom-up.
//
// Throws EInvalidGraphic "Invalid SGI Image" for a rejected header or table or data that ends
// early, EGraphicCompression for a run past its row, EOutOfResources above the pixel limit.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TSGIGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
