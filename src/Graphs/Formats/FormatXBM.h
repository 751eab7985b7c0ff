#pragma once
// X bitmap reader (.xbm): C text whose tokens containing "width" and "height" are followed by
// the sides, then "{", the data as hexadecimal tokens (0x3c), and "}". Each byte gives 8 pixels
// of a row, least significant bit leftmost, rows padded to whole bytes; X10 files declared
// "short" give 16 pixels per token. A set bit is black on a white 24-bit picture.
//
// Throws EInvalidGraphic "Invalid XBM Image" for missing sides, a token in the data that is no
// hexadecimal number (or too large for its type), and data shorter than the picture (checked
// before allocating).

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TXBMGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
