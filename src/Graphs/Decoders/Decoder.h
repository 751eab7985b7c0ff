#pragma once
// The decompressors the readers share. Each decodes one unit (a row, a strip, a whole image)
// from a bounded source into a bounded target and never writes past the target: a run or code
// that would throws EGraphicCompression("<decoder name>: <what>"). Only decoding is used.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/graphics/GraphicErrors.h"

namespace pixolet {

// The byte with its bits in the opposite order (for data stored least significant bit first).
inline uint8_t ReverseBits(uint8_t v) {
  v = static_cast<uint8_t>((v & 0xF0) >> 4 | (v & 0x0F) << 4);
  v = static_cast<uint8_t>((v & 0xCC) >> 2 | (v & 0x33) << 2);
  return static_cast<uint8_t>((v & 0xAA) >> 1 | (v & 0x55) << 1);
}

class TDecoder {
 public:
  virtual ~TDecoder() = default;
  virtual void DecodeInit() {}
  // Decodes from source into target; returns how many source bytes were consumed. Produces
  // exactly target.size() bytes unless the data ends early (then the rest of target is left
  // as it was and the count of bytes produced is available from Produced()).
  virtual size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) = 0;
  virtual void DecodeEnd() {}
  size_t Produced() const { return produced_; }

 protected:
  size_t produced_ = 0;
};

}  // namespace pixolet
