#include <zlib.h>

#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Formats/FormatPNG.h"

// Mutations would almost never keep a chunk's CRC right, so the shim writes the right ones
// before decoding; the unit tests cover bad CRCs.
static std::vector<uint8_t> WithGoodCrcs(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint8_t* p = &bytes[at];
    const size_t length = size_t{p[0]} << 24 | size_t{p[1]} << 16 | size_t{p[2]} << 8 | p[3];
    if (length > bytes.size() - at - 12) break;
    const auto crc = static_cast<uint32_t>(crc32(0, p + 4, static_cast<uInt>(length + 4)));
    uint8_t* out = &bytes[at + 8 + length];
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += length + 12;
  }
  return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::fuzz::LoadPicture<pixolet::TPNGGraphic>(WithGoodCrcs(data, size));
  return 0;
}
