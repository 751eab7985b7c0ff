#pragma once
// ThunderScan 4-bit decoding (TIFF compression 32809). Each row is coded on its own, starting
// from a last pixel of 0; the top two bits of each code byte select a run of the last pixel
// (count in the low six bits), three 2-bit deltas, two 3-bit deltas, or a raw 4-bit value.
// Rows of `width` pixels are written two pixels per byte, high nibble first. A row whose codes
// run past its end throws EGraphicCompression.

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TThunderDecoder : public TDecoder {
 public:
  explicit TThunderDecoder(unsigned width);
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;

 private:
  unsigned width_;
};

}  // namespace pixolet
