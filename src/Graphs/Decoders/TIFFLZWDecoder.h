#pragma once
// TIFF LZW decoding: codes of 9 to 12 bits, most significant bit first, with the "early change"
// of the code width (one code before the table fills the current width), clear code 256 and
// end-of-information code 257. Decodes one strip or tile per call. A code outside the table
// throws EGraphicCompression; so does a string that would pass the end of the target. Decoding
// stops at the end code, at the end of the source, or when the target is exactly full.

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TTIFFLZWDecoder : public TDecoder {
 public:
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;

 private:
  static constexpr unsigned kTableSize = 4096;
  // Every string of the table is already written once in the target: code c is the length_[c]
  // bytes at offset_[c], so a code is copied from there instead of walking a prefix chain.
  uint32_t offset_[kTableSize];
  uint16_t length_[kTableSize];
};

}  // namespace pixolet
