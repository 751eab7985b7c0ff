#pragma once
// ZSoft PCX run-length decoding: a byte of 0xC0 or more repeats the next byte (its low six bits)
// times; any other byte is itself. A run that would pass the end of the target throws
// EGraphicCompression; source that ends early leaves the rest of the target untouched.

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TPCXRLEDecoder : public TDecoder {
 public:
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;
};

}  // namespace pixolet
