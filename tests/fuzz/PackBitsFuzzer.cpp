/*
 * Unpacks the bytes after the first with the PackBits decoder into one fixed-size row.
 */
#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Decoders/PackbitsDecoder.h"

// The first byte sets the row size (1..256).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Empty input has no size byte, so it is skipped.
  if (size < 1) return 0;
  std::vector<uint8_t> row(data[0] + 1u);
  pixolet::fuzz::Guarded([&] {
    pixolet::TPackbitsRLEDecoder decoder;
    decoder.Decode({data + 1, size - 1}, row);
  });
  return 0;
}
