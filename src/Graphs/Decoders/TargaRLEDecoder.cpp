/*
 * Decodes Targa RLE packets one row per Decode call. An unfinished packet stays in pendingPixels_,
 * pendingRun_ and runPixel_ so the next call resumes it, and DecodeInit clears that state before a
 * new image.
 */
#include "Graphs/Decoders/TargaRLEDecoder.h"

#include <algorithm>
#include <cstring>

namespace pixolet {

TTargaRLEDecoder::TTargaRLEDecoder(unsigned pixelSize) : pixelSize_(pixelSize) {
  if (pixelSize < 1 || pixelSize > 4) throw EGraphicCompression("Targa RLE: bad pixel size");
}

void TTargaRLEDecoder::DecodeInit() {
  pendingPixels_ = 0;
  pendingRun_ = false;
}

size_t TTargaRLEDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  if (target.size() % pixelSize_ != 0)
    throw EGraphicCompression("Targa RLE: row is not a whole number of pixels");
  const size_t ps = pixelSize_;
  size_t s = 0, t = 0;
  const size_t rowPixels = target.size() / ps;
  size_t done = 0;
  while (done < rowPixels) {
    if (pendingPixels_ == 0) {
      if (s >= source.size()) break;
      const uint8_t count = source[s++];
      // Count byte 0x85 means a run of 6 pixels, and 0x05 means 6 literal pixels.
      pendingPixels_ = (count & 0x7Fu) + 1;
      pendingRun_ = count & 0x80;
      if (pendingRun_) {
        if (source.size() - s < ps) {
          pendingPixels_ = 0;  // the data ends inside the packet
          s = source.size();
          break;
        }
        std::memcpy(runPixel_.data(), source.data() + s, ps);
        s += ps;
      }
    }
    // A packet longer than the rest of the row is cut here: a 6-pixel run with 4 pixels left
    // writes 4 and leaves 2 pending.
    size_t n = std::min(pendingPixels_, rowPixels - done);
    if (pendingRun_) {
      for (size_t i = 0; i < n; ++i) std::memcpy(target.data() + t + i * ps, runPixel_.data(), ps);
    } else {
      // Literal pixels are limited to the whole pixels the data holds. With none, the packet is
      // dropped and any trailing partial bytes count as consumed.
      n = std::min(n, (source.size() - s) / ps);
      if (n == 0) {
        pendingPixels_ = 0;
        s = source.size();
        break;
      }
      std::memcpy(target.data() + t, source.data() + s, n * ps);
      s += n * ps;
    }
    pendingPixels_ -= n;
    done += n;
    t += n * ps;
  }
  produced_ = t;
  return s;
}

}  // namespace pixolet
