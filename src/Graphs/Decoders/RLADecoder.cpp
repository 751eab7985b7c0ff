/*
 * Decodes one RLA channel run by run into the target. It reports bytes written in produced_ and
 * returns the source bytes consumed.
 */
#include "Graphs/Decoders/RLADecoder.h"

#include <cstring>

namespace pixolet {

size_t TRLADecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  size_t s = 0, t = 0;
  while (t < target.size() && s < source.size()) {
    const int count = static_cast<int8_t>(source[s++]);
    if (count >= 0) {
      // A count of 0 repeats the next byte once, and 127 repeats it 128 times.
      const size_t n = static_cast<size_t>(count) + 1;
      if (n > target.size() - t) throw EGraphicCompression("RLA: run past the end of the row");
      if (s == source.size()) break;
      std::memset(target.data() + t, source[s++], n);
      t += n;
    } else {
      // A count of -5 copies the next 5 bytes. A literal cut short by the end of the data copies
      // only what is there.
      size_t n = static_cast<size_t>(-count);
      if (n > target.size() - t) throw EGraphicCompression("RLA: literal past the end of the row");
      if (n > source.size() - s) n = source.size() - s;
      std::memcpy(target.data() + t, source.data() + s, n);
      s += n;
      t += n;
    }
  }
  produced_ = t;
  return s;
}

}  // namespace pixolet
