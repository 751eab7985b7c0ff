/*
 * Decodes the bytes after the two size bytes with the Thunder decoder into a buffer sized for the
 * given rows.
 */
#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Decoders/ThunderDecoder.h"

// Byte 0: row width (1..256); byte 1: rows (1..256).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned width = data[0] + 1u;
  // Each row takes (width + 1) / 2 bytes: width 5 gives 3 bytes per row, then times the rows.
  std::vector<uint8_t> target((width + 1) / 2 * (data[1] + 1u));
  pixolet::fuzz::Guarded([&] {
    pixolet::TThunderDecoder decoder(width);
    decoder.Decode({data + 2, size - 2}, target);
  });
  return 0;
}
