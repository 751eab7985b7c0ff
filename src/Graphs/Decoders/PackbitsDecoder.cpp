/*
 * Decodes PackBits packets until the target is full or the source ends. produced_ holds the bytes
 * written, and the return value holds the source bytes consumed.
 */
#include "Graphs/Decoders/PackbitsDecoder.h"

#include <cstring>

namespace pixolet {

size_t TPackbitsRLEDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  const uint8_t* s = source.data();
  const uint8_t* const sEnd = s + source.size();
  uint8_t* t = target.data();
  uint8_t* const tEnd = t + target.size();
  while (t < tEnd && s < sEnd) {
    // The header is read as signed, so 0xFD becomes -3, which is a repeat of 4 bytes.
    const int n = static_cast<int8_t>(*s++);
    if (n >= 0) {
      size_t count = static_cast<size_t>(n) + 1;
      // The bound is checked against the full literal before the literal is shortened to the data
      // that remains, so a literal too long for the row throws even when the data is short.
      if (count > static_cast<size_t>(tEnd - t))
        throw EGraphicCompression("PackBits: literal run past the end of the row");
      // A literal cut short by the end of the data still yields what is there.
      const size_t available = static_cast<size_t>(sEnd - s);
      if (count > available) count = available;
      std::memcpy(t, s, count);
      s += count;
      t += count;
    } else if (n != -128) {
      const size_t count = static_cast<size_t>(1 - n);
      if (count > static_cast<size_t>(tEnd - t))
        throw EGraphicCompression("PackBits: repeat run past the end of the row");
      // A repeat header at the very end of the data has no byte to repeat, so decoding stops with
      // the rest of the target untouched.
      if (s == sEnd) break;
      std::memset(t, *s++, count);
      t += count;
    }
  }
  produced_ = static_cast<size_t>(t - target.data());
  return static_cast<size_t>(s - source.data());
}

}  // namespace pixolet
