#pragma once
// Netpbm reader (.ppm, .pgm, .pbm): P1 to P6, plain (ASCII) and raw (binary), with "#" comments
// wherever a blank may stand. P1 and P4 give a 1-bit picture (1 is black), P2 and P5 an 8-bit
// gray picture, P3 and P6 a 24-bit picture. Any maxval 1..65535 is scaled to 8 bits (rounded);
// raw samples above 255 take two bytes, most significant first. Samples above maxval count as
// maxval.
//
// Throws EInvalidGraphic "Invalid PBM, PGM or PPM Image" for a rejected header and
// "Invalid PPM Image" for data that ends before the picture does (checked before allocating for
// raw files) or holds a character that is no sample.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TPPMGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
