/*
 * Decodes one Dr. Halo line by reading count bytes and passing each packet to CopyPacket. It stops
 * at a 0 count, at the end of the source, or at a repeat packet without its byte.
 */
#include "Graphs/Decoders/CUTRLEDecoder.h"

#include <cstring>

namespace pixolet {

size_t TCUTRLEDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  const uint8_t* s = source.data();
  const uint8_t* const sEnd = s + source.size();
  uint8_t* t = target.data();
  uint8_t* const tEnd = t + target.size();
  while (s < sEnd) {
    const uint8_t n = *s++;
    if (n == 0) break;  // end of line
    if (!CopyPacket(s, sEnd, t, tEnd, n & 0x7Fu, n & 0x80, "CUT RLE: run past the end of the line"))
      break;
  }
  produced_ = static_cast<size_t>(t - target.data());
  return static_cast<size_t>(s - source.data());
}

}  // namespace pixolet
