/*
 * Decodes ThunderScan rows one after another into the target. Each whole row that fits is zeroed,
 * then filled through RowWriter from code bytes, with last carrying the previous pixel between
 * codes. produced_ counts every row begun, so a row cut short by the end of the source is
 * included, with its unwritten pixels left 0.
 */
#include "Graphs/Decoders/ThunderDecoder.h"

#include <cstring>

namespace pixolet {

namespace {

constexpr int kTwoBitDelta[4] = {0, 1, 0, -1};  // 2 means "no pixel"
constexpr int kTwoBitSkip = 2;
constexpr int kThreeBitDelta[8] = {0, 1, 2, 3, 0, -3, -2, -1};  // 4 means "no pixel"
constexpr int kThreeBitSkip = 4;

class RowWriter {
 public:
  RowWriter(uint8_t* row, unsigned width) : row_(row), width_(width) {}
  // Even pixels go in a byte's high nibble and clear its low one; odd pixels are ORed into the low
  // nibble. Past width it throws, so a code that runs over the row end fails.
  void Put(unsigned value) {
    if (count_ >= width_) throw EGraphicCompression("ThunderScan: row too long");
    uint8_t& cell = row_[count_ >> 1];
    cell = (count_ & 1) ? static_cast<uint8_t>(cell | value) : static_cast<uint8_t>(value << 4);
    ++count_;
  }
  bool Full() const { return count_ >= width_; }

 private:
  uint8_t* row_;
  unsigned width_;
  unsigned count_ = 0;
};

}  // namespace

TThunderDecoder::TThunderDecoder(unsigned width) : width_(width) {
  if (width == 0 || width > (1u << 28)) throw EGraphicCompression("ThunderScan: bad row width");
}

size_t TThunderDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  // Two pixels per byte, rounded up: width 5 takes 3 bytes.
  const size_t rowBytes = (width_ + 1) / 2;
  size_t s = 0, offset = 0;
  while (offset + rowBytes <= target.size() && s < source.size()) {
    uint8_t* row = target.data() + offset;
    std::memset(row, 0, rowBytes);
    RowWriter out(row, width_);
    unsigned last = 0;
    while (!out.Full() && s < source.size()) {
      const uint8_t code = source[s++];
      const unsigned n = code & 0x3F;
      switch (code >> 6) {
        case 0:  // run of the last pixel
          for (unsigned i = 0; i < n; ++i) out.Put(last);
          break;
        case 1:  // three 2-bit deltas
          // Code 0x4B gives n = 0x0B, with fields 0, 2 and 3: delta 0, no pixel, then -1, which
          // from last 0 wraps to 15 under the mask.
          for (unsigned shift : {4u, 2u, 0u}) {
            const unsigned d = (n >> shift) & 3;
            if (d == kTwoBitSkip) continue;
            last = (last + static_cast<unsigned>(kTwoBitDelta[d])) & 0xF;
            out.Put(last);
          }
          break;
        case 2:  // two 3-bit deltas
          for (unsigned shift : {3u, 0u}) {
            const unsigned d = (n >> shift) & 7;
            if (d == kThreeBitSkip) continue;
            last = (last + static_cast<unsigned>(kThreeBitDelta[d])) & 0xF;
            out.Put(last);
          }
          break;
        default:  // raw value
          last = n & 0xF;
          out.Put(last);
          break;
      }
    }
    offset += rowBytes;
  }
  produced_ = offset;
  return s;
}

}  // namespace pixolet
