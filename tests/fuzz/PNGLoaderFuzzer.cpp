// The loader framework's PNG reader over untrusted bytes; what it reads is written back and
// must read again to the same pixels and palette.

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/ImageSource/PNGLoader.h"

using namespace pixolet;

namespace {

// The size IHDR claims, when the bytes are long enough to hold one.
uint64_t ClaimedPixels(const uint8_t* data, size_t size) {
  if (size < 24) return 0;
  auto u32 = [&](size_t at) {
    return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 |
           data[at + 3];
  };
  return uint64_t{u32(16)} * u32(20);
}

// Mutations would almost never keep a chunk's CRC right, so the right ones are written before
// decoding; the unit tests cover bad CRCs.
std::vector<uint8_t> WithGoodCrcs(const uint8_t* data, size_t size) {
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

bool Same(const TLinearBitmap& a, const TLinearBitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.PixelFormat() == b.PixelFormat() &&
         std::memcmp(a.Map(), b.Map(), a.Size()) == 0 &&
         (!a.HasPalette() || std::memcmp(a.Palette(), b.Palette(), 768) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ClaimedPixels(data, size) > static_cast<uint64_t>(fuzz::kMaxFuzzPixels)) return 0;
  TLinearBitmap picture;
  try {
    TMemoryStream in(WithGoodCrcs(data, size));
    TPNGLoader().LoadFromStream(in, "png", picture);
  } catch (const ELinearBitmap&) {
    return 0;
  } catch (const EOutOfResources&) {
    return 0;
  }
  TMemoryStream written;
  TPNGLoader().SaveToStream(written, "png", picture);
  written.SetPosition(0);
  TLinearBitmap again;
  TPNGLoader().LoadFromStream(written, "png", again);
  if (!Same(picture, again)) std::abort();
  return 0;
}
