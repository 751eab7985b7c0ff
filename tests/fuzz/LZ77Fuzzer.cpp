#include <vector>

#include "FuzzTarget.h"
#include "Graphs/Decoders/LZ77Decoder.h"

// The input is a zlib stream, inflated in rows of 1000 bytes up to a bounded total.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  std::span<const uint8_t> source(data, size);
  std::vector<uint8_t> row(1000);
  try {
    TLZ77Decoder decoder;
    size_t used = 0;
    for (int y = 0; y < 1000; ++y) {
      used += decoder.Decode(source.subspan(used), row);
      if (decoder.Produced() < row.size()) break;
    }
  } catch (const EGraphicCompression&) {
  }
  return 0;
}
