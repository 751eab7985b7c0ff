/*
 * Decodes PCX run-length data until the target is full or the source ends. produced_ holds the
 * bytes written, and the return value holds the source bytes consumed.
 */
#include "Graphs/Decoders/PCXRLEDecoder.h"

#include <cstring>

namespace pixolet {

size_t TPCXRLEDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  size_t s = 0, t = 0;
  while (t < target.size() && s < source.size()) {
    const uint8_t b = source[s++];
    if (b < 0xC0) {
      target[t++] = b;
      continue;
    }
    // The low six bits give the length: 0xC3 repeats the next byte 3 times, and 0xC0 writes
    // nothing but still consumes that byte.
    const size_t count = b & 0x3Fu;
    if (count > target.size() - t) throw EGraphicCompression("PCX RLE: run past the end");
    if (s == source.size()) break;
    std::memset(target.data() + t, source[s++], count);
    t += count;
  }
  produced_ = t;
  return s;
}

}  // namespace pixolet
