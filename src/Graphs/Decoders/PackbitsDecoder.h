#pragma once
// Apple PackBits run-length decoding (TIFF compression 32773, Photoshop channel rows).
// A header byte n of 0..127 copies n + 1 literal bytes, -1..-127 repeats the next byte 1 - n
// times, -128 is a no-op. A run or literal that would pass the end of the target throws
// EGraphicCompression; source that ends early leaves the rest of the target untouched.

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TPackbitsRLEDecoder : public TDecoder {
 public:
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;
};

}  // namespace pixolet
