#pragma once
// Icon libraries (.icl, .exe, .dll): a 24-bit sheet of all the file's icons in 40 x 40 cells,
// 10 to a row (400 wide and 40 per started row for more than 10 icons, else 40 * N by 40).
// Icon i is drawn over white at (i mod 10 * 40 + 4, i div 10 * 40 + 4): the large (32 x 32)
// image, else the nearest size, larger ones reduced to 32 x 32. Properties: indexed (2),
// 8 bits per pixel.
// Throws EInvalidGraphic "no icons found." for a file without icons, EOutOfResources.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TICLGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
