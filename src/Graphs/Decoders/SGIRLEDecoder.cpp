/*
 * Decodes one SGI channel row of 1- or 2-byte samples, one control item at a time. It stops at an
 * item whose count is 0, or once fewer bytes remain than one item holds.
 */
#include "Graphs/Decoders/SGIRLEDecoder.h"

#include <cstring>

namespace pixolet {

TSGIRLEDecoder::TSGIRLEDecoder(unsigned bytesPerSample) : size_(bytesPerSample) {
  if (size_ != 1 && size_ != 2) throw EGraphicCompression("SGI RLE: bad sample size");
}

size_t TSGIRLEDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  const size_t n = size_;
  size_t s = 0, t = 0;
  while (source.size() - s >= n) {
    const unsigned item = source[s + n - 1];  // the low byte holds count and flag
    s += n;
    const size_t count = item & 0x7Fu;
    if (count == 0) break;
    // Counts are in samples, not bytes: item 0x83 with 2-byte samples is a literal of 3 samples,
    // or 6 bytes.
    const size_t bytes = count * n;
    if (bytes > target.size() - t)
      throw EGraphicCompression("SGI RLE: run past the end of the row");
    if (item & 0x80) {
      // Only whole samples of the remaining data are copied, and a literal cut short ends
      // decoding.
      const size_t available = (source.size() - s) / n * n;
      const size_t copy = bytes < available ? bytes : available;
      std::memcpy(target.data() + t, source.data() + s, copy);
      s += copy;
      t += copy;
      if (copy < bytes) break;
    } else {
      if (source.size() - s < n) break;
      for (size_t i = 0; i < count; ++i)
        std::memcpy(target.data() + t + i * n, source.data() + s, n);
      s += n;
      t += bytes;
    }
  }
  produced_ = t;
  return s;
}

}  // namespace pixolet
