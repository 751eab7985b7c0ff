#pragma once
// The decompressors the readers share. Each decodes one unit (a row, a strip, a whole image)
// from a bounded source into a bounded target and never writes past the target: a run or code
// that would throws EGraphicCompression("<decoder name>: <what>"). Only decoding is used.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/graphics/GraphicErrors.h"

namespace pixolet {

// The byte with its bits in the opposite order (for data stored least significant bit first).
inline uint8_t ReverseBits(uint8_t v) {
  v = static_cast<uint8_t>((v & 0xF0) >> 4 | (v & 0x0F) << 4);
  v = static_cast<uint8_t>((v & 0xCC) >> 2 | (v & 0x33) << 2);
  return static_cast<uint8_t>((v & 0xAA) >> 1 | (v & 0x55) << 1);
}

// One byte-oriented run-length packet: count copies of the next source byte (repeat) or the
// next count source bytes. A run past the target throws EGraphicCompression(overflow); a literal
// cut short by the end of the data still yields what is there. False when a repeat packet lacks
// its byte.
inline bool CopyPacket(const uint8_t*& s, const uint8_t* sEnd, uint8_t*& t, uint8_t* tEnd,
                       size_t count, bool repeat, const char* overflow) {
  if (count > static_cast<size_t>(tEnd - t)) throw EGraphicCompression(overflow);
  if (repeat) {
    if (s == sEnd) return false;
    std::memset(t, *s++, count);
    t += count;
    return true;
  }
  const size_t copy = std::min(count, static_cast<size_t>(sEnd - s));
  std::memcpy(t, s, copy);
  s += copy;
  t += copy;
  return true;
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
