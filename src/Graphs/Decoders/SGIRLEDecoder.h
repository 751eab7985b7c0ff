#pragma once
// SGI image run-length decoding of one channel row, 8- or 16-bit (big-endian) items: an item
// whose low seven bits are 0 ends the row; with the high bit set that many literal samples
// follow, else the next sample repeats that many times. A run past the end of the row throws
// EGraphicCompression; source that ends early leaves the rest of the row untouched.

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TSGIRLEDecoder : public TDecoder {
 public:
  explicit TSGIRLEDecoder(unsigned bytesPerSample);  // 1 or 2
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;

 private:
  unsigned size_;
};

}  // namespace pixolet
