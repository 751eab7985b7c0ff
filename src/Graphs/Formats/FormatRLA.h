#pragma once
// Wavefront RLA / RPF reader: the 740-byte big-endian header (revision 0xFFFE, colour channels
// "rgb" or "xyz"), the table of scan-line offsets (bottom row first), and per scan line each
// channel run-length coded behind its 16-bit length. One or three colour channels of 8 or 16
// bits (16 reduced to 8; the high byte plane of a sample is stored first); a matte channel
// gives RGBA. Auxiliary channels are skipped.
//
// Throws EInvalidGraphic "Invalid RLA Image" for a rejected header, an offset or length outside
// the file or a channel that ends early, "Unsupported RLA Image" for other channel depths,
// EGraphicCompression for a run past its row, EOutOfResources above the pixel limit.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TRLAGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
