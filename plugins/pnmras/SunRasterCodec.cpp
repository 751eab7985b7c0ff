// Sun raster: a 32-byte big-endian header, an optional colour map (all red values, then green,
// then blue), then lines padded to 16 bits, raw or run-length coded with the escape byte 0x80
// (0x80 0 is one 0x80; 0x80 n v is n + 1 times v). Types 0 and 1 store 24- and 32-bit pixels
// blue-green-red (32-bit with a leading pad byte), type 3 red-green-blue.

#include <algorithm>

#include "pnmras/PnmRasCodec.h"

namespace pixolet::pnmras {
namespace {

using plugin::Fail;
using plugin::Picture;

constexpr uint32_t kMagic = 0x59A66A95;
constexpr size_t kHeaderBytes = 32;
enum : uint32_t { kOld = 0, kStandard = 1, kRunLength = 2, kRgb = 3 };
enum : uint32_t { kNoMap = 0, kRgbMap = 1, kRawMap = 2 };
// A run-length byte triple gives at most 256 bytes.
constexpr uint64_t kMaxExpansion = 86;

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct Header {
  uint32_t width, height, depth, length, type, mapType, mapLength;
};

// Decodes runs until the output is full; the input must not end first.
void ExpandRuns(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
  size_t i = 0, o = 0;
  while (o < out.size()) {
    if (i >= size) Fail(IMAGE_BAD_DATA);
    const uint8_t b = in[i++];
    if (b != 0x80) {
      out[o++] = b;
      continue;
    }
    if (i >= size) Fail(IMAGE_BAD_DATA);
    const size_t count = in[i++];
    if (count == 0) {
      out[o++] = 0x80;
      continue;
    }
    if (i >= size) Fail(IMAGE_BAD_DATA);
    const uint8_t value = in[i++];
    const size_t n = std::min(count + 1, out.size() - o);
    std::fill_n(out.begin() + static_cast<ptrdiff_t>(o), n, value);
    o += n;
  }
}

// The colour map as a 256-entry blue-green-red palette (missing entries black).
std::vector<uint8_t> ReadMap(const uint8_t* map, uint32_t length) {
  std::vector<uint8_t> palette(768, 0);
  const uint32_t entries = length / 3;
  for (uint32_t i = 0; i < std::min<uint32_t>(entries, 256); ++i) {
    palette[i * 3 + 2] = map[i];
    palette[i * 3 + 1] = map[entries + i];
    palette[i * 3 + 0] = map[2 * entries + i];
  }
  return palette;
}

void ConvertLines(const Header& h, const uint8_t* data, size_t lineBytes, bool mapped,
                  Picture& picture) {
  uint8_t* out = picture.pixels.data();
  for (uint32_t y = 0; y < h.height; ++y) {
    const uint8_t* in = data + lineBytes * y;
    for (uint32_t x = 0; x < h.width; ++x) {
      switch (h.depth) {
        case 1: {
          const uint8_t bit = (in[x >> 3] >> (7 - (x & 7))) & 1;
          *out++ = mapped ? bit : (bit ? 0 : 255);  // without a map, 1 is black
          break;
        }
        case 8:
          *out++ = in[x];
          break;
        default: {
          const uint8_t* p = in + x * (h.depth / 8) + (h.depth == 32 ? 1 : 0);
          const bool rgb = h.type == kRgb;
          out[0] = rgb ? p[2] : p[0];
          out[1] = p[1];
          out[2] = rgb ? p[0] : p[2];
          out += 3;
        }
      }
    }
  }
}

}  // namespace

void DecodeSunRaster(const uint8_t* data, size_t size, const plugin::Limits& limits,
                     Picture& picture) {
  if (size < kHeaderBytes || BigEndian32(data) != kMagic) Fail(IMAGE_BAD_DATA);
  Header h{};
  uint32_t* fields[] = {&h.width, &h.height,  &h.depth,    &h.length,
                        &h.type,  &h.mapType, &h.mapLength};
  for (size_t i = 0; i < 7; ++i) *fields[i] = BigEndian32(data + 4 + 4 * i);
  if (h.depth != 1 && h.depth != 8 && h.depth != 24 && h.depth != 32)
    Fail(IMAGE_UNSUPPORTED_PIXELS);
  if (h.type > kRgb || h.mapType > kRawMap) Fail(IMAGE_UNSUPPORTED_PIXELS);
  if (h.width == 0 || h.height == 0 || h.width > INT32_MAX || h.height > INT32_MAX)
    Fail(IMAGE_BAD_DATA);
  size_t left = size - kHeaderBytes;
  if (h.mapType == kNoMap) h.mapLength = 0;
  if (h.mapLength > left) Fail(IMAGE_BAD_DATA);
  const uint8_t* map = data + kHeaderBytes;
  const uint8_t* pixels = map + h.mapLength;
  left -= h.mapLength;

  const uint64_t lineBytes = (uint64_t{h.width} * h.depth + 15) / 16 * 2;
  const uint64_t total = lineBytes * h.height;
  const uint64_t available = h.type == kRunLength ? left * kMaxExpansion : left;
  if (total > available) Fail(IMAGE_BAD_DATA);
  const bool mapped = h.mapType == kRgbMap && h.mapLength >= 3 && h.depth <= 8;
  plugin::AllocatePicture(picture, h.width, h.height, h.depth <= 8 ? 1 : 3, limits);
  if (mapped) picture.palette = ReadMap(map, h.mapLength);

  std::vector<uint8_t> expanded;
  if (h.type == kRunLength) {
    expanded.resize(total);
    ExpandRuns(pixels, left, expanded);
    pixels = expanded.data();
  }
  ConvertLines(h, pixels, lineBytes, mapped, picture);
}

void Decode(const uint8_t* data, size_t size, const plugin::Limits& limits, Picture& picture) {
  if (size >= 4 && BigEndian32(data) == kMagic)
    DecodeSunRaster(data, size, limits, picture);
  else
    DecodePnm(data, size, limits, picture);
}

}  // namespace pixolet::pnmras
