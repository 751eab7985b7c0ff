/*
 * Decodes one Paint Shop Pro channel packet by packet. It stops when the target is full, the
 * source ends or CopyPacket returns false, and reports bytes written and bytes consumed.
 */
#include "Graphs/Decoders/PSPRLEDecoder.h"

#include <algorithm>
#include <cstring>

namespace pixolet {

size_t TPSPRLEDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  const uint8_t* s = source.data();
  const uint8_t* const sEnd = s + source.size();
  uint8_t* t = target.data();
  uint8_t* const tEnd = t + target.size();
  while (t < tEnd && s < sEnd) {
    const unsigned n = *s++;
    // A count of 130 asks for a run of 2, and a count of 5 asks for 5 literal bytes.
    if (!CopyPacket(s, sEnd, t, tEnd, n > 128 ? n - 128 : n, n > 128,
                    "PSP RLE: run past the end of the channel"))
      break;
  }
  produced_ = static_cast<size_t>(t - target.data());
  return static_cast<size_t>(s - source.data());
}

}  // namespace pixolet
