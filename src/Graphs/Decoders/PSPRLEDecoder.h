#pragma once
// Paint Shop Pro run-length decoding of one channel. A count byte n above 128 repeats the next
// byte n - 128 times; 1..128 copies the next n bytes; 0 is skipped. A run or literal that would
// pass the end of the target throws EGraphicCompression; data that ends early leaves the rest
// of the target untouched.

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TPSPRLEDecoder : public TDecoder {
 public:
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;
};

}  // namespace pixolet
