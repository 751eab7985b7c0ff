#pragma once
// Wavefront RLA run-length decoding of one channel of a scan line: a signed count byte of 0 or
// more repeats the next byte count + 1 times, a negative one copies -count literal bytes. A run
// or literal past the end of the target throws EGraphicCompression; source that ends early
// leaves the rest of the target untouched.

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TRLADecoder : public TDecoder {
 public:
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;
};

}  // namespace pixolet
