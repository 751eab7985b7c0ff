#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Decoders/CCITTDecoder.h"

// Byte 0: variant (low 2 bits: T.4, T.4 two-dimensional, modified Huffman, word-aligned) and
// fill order (bit 2); bytes 1-2: row width (1..4096); byte 3: rows (1..256).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  if (size < 4) return 0;
  const unsigned variant = data[0] & 3;
  const bool reversed = data[0] & 4;
  const unsigned width = ((data[1] << 8 | data[2]) & 4095) + 1;
  std::vector<uint8_t> target(((width + 7) / 8) * (data[3] + 1u));
  const std::span<const uint8_t> source(data + 4, size - 4);
  fuzz::Guarded([&] {
    if (variant < 2) {
      TCCITTFax3Decoder decoder(width, variant == 1 ? 5 : 4, reversed);
      decoder.Decode(source, target);
    } else {
      TCCITTMHDecoder decoder(width, variant == 3, reversed);
      decoder.Decode(source, target);
    }
  });
  return 0;
}
