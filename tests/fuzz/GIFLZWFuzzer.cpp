#include <vector>

#include "FuzzTarget.h"
#include "Graphs/Decoders/GIFLZWDecoder.h"

// The first byte chooses the code size and the row width; the rest is the code stream, decoded
// row by row into a bounded picture whose guard bytes must stay untouched.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  if (size < 1) return 0;
  const uint8_t codeSize = static_cast<uint8_t>(2 + data[0] % 7);
  const size_t width = 1 + (data[0] >> 3) * 7;
  std::span<const uint8_t> source(data + 1, size - 1);
  std::vector<uint8_t> row(width + 16, 0xA5);
  try {
    TGIFLZWDecoder decoder(codeSize);
    size_t used = 0;
    for (int y = 0; y < 4096 && used <= source.size(); ++y) {
      used += decoder.Decode(source.subspan(used), {row.data(), width});
      for (size_t i = width; i < row.size(); ++i)
        if (row[i] != 0xA5) __builtin_trap();
      if (decoder.Produced() < width) break;
    }
  } catch (const EGraphicCompression&) {
  }
  return 0;
}
