#pragma once
// Dr. Halo run-length decoding of one scan line. A count byte n with the high bit set repeats
// the next byte (n & 0x7F) times; without it the next n bytes are copied; a count of 0 ends the
// line. A packet that would pass the end of the target throws EGraphicCompression; a line that
// ends early leaves the rest of the target untouched.

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TCUTRLEDecoder : public TDecoder {
 public:
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;
};

}  // namespace pixolet
