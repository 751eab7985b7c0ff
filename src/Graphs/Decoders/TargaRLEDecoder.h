#pragma once
// Truevision Targa run-length decoding: a count byte whose high bit is set repeats the next
// pixel (low seven bits + 1) times, else (low seven bits + 1) literal pixels follow. Pixels are
// pixelSize bytes.
//
// Each Decode fills one row and never writes past it. A packet that crosses the end of the row
// (many writers emit such files) is carried over into the next Decode call, so a decoder must
// see the rows in file order. Source that ends early leaves the rest of the row untouched;
// Produced() tells how much was filled. A pixel size outside 1..4 throws EGraphicCompression.

#include <array>

#include "Graphs/Decoders/Decoder.h"

namespace pixolet {

class TTargaRLEDecoder : public TDecoder {
 public:
  explicit TTargaRLEDecoder(unsigned pixelSize);
  void DecodeInit() override;
  size_t Decode(std::span<const uint8_t> source, std::span<uint8_t> target) override;

 private:
  unsigned pixelSize_;
  // The rest of a packet begun in an earlier row.
  size_t pendingPixels_ = 0;
  bool pendingRun_ = false;
  std::array<uint8_t, 4> runPixel_{};
};

}  // namespace pixolet
