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
    const size_t count = n > 128 ? n - 128 : n;
    if (count > static_cast<size_t>(tEnd - t))
      throw EGraphicCompression("PSP RLE: run past the end of the channel");
    if (n > 128) {
      if (s == sEnd) break;
      std::memset(t, *s++, count);
      t += count;
    } else {
      // A literal cut short by the end of the data still yields what is there.
      const size_t copy = std::min(count, static_cast<size_t>(sEnd - s));
      std::memcpy(t, s, copy);
      s += copy;
      t += copy;
    }
  }
  produced_ = static_cast<size_t>(t - target.data());
  return static_cast<size_t>(s - source.data());
}

}  // namespace pixolet
