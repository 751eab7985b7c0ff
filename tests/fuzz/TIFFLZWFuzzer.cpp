#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Decoders/TIFFLZWDecoder.h"

// The first two bytes set the strip size (up to 64 KiB).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::vector<uint8_t> strip(static_cast<size_t>(data[0] << 8 | data[1]) + 1);
  pixolet::fuzz::Guarded([&] {
    pixolet::TTIFFLZWDecoder decoder;
    decoder.Decode({data + 2, size - 2}, strip);
  });
  return 0;
}
