/*
 * Reads the uncompressed picture of a Photo CD file and turns it by the pack's rotation field.
 * ParseLayout finds the pack kind, the stored size and the data offset, and rejects files that are
 * too short. LoadFromStream decodes each pair of luma lines with its chroma, widening it with
 * Widen. It converts the rows to RGB through the colour manager into a scratch buffer, then copies
 * each pixel to its turned place in the bitmap.
 */
#include "Graphs/Formats/FormatPCD.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kPCD = "PCD";
constexpr size_t kSector = 2048;
constexpr size_t kAttributes = 3586;
constexpr int kBaseResolution = 2;

[[noreturn]] void Invalid() {
  ThrowInvalid(kPCD);
}

struct PcdLayout {
  bool overview = false;
  int resolution = 0;
  uint8_t rotation = 0;
  uint32_t width = 0, height = 0;  // as stored
  size_t data = 0;
};

bool Starts(std::span<const uint8_t> bytes, size_t at, std::string_view text) {
  return bytes.size() >= at + text.size() &&
         std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

PcdLayout ParseLayout(std::span<const uint8_t> bytes) {
  PcdLayout l;
  // An overview pack starts with its signature and keeps its data at 5 * 2048 = 10240. An image
  // pack has the signature at sector 1 and the Base picture at 96 * 2048 = 196608, with the
  // rotation in the low two bits of byte 3586.
  if (Starts(bytes, 0, "PCD_OPA")) {
    l.overview = true;
    l.data = 5 * kSector;
  } else if (Starts(bytes, kSector, "PCD")) {
    l.resolution = kBaseResolution;
    l.data = 96 * kSector;
    if (bytes.size() <= kAttributes) Invalid();
    l.rotation = bytes[kAttributes] & 3;
  } else {
    Invalid();
  }
  l.width = 192u << l.resolution;
  l.height = 128u << l.resolution;
  // Each pair of lines takes 2w luma bytes and two w/2 chroma lines, 1.5 bytes a pixel: Base needs
  // 768 * 512 * 3 / 2 = 589824 bytes after its offset.
  if (l.data + size_t{l.width} * l.height * 3 / 2 > bytes.size()) Invalid();
  return l;
}

// A half-resolution chroma line enlarged to width samples: odd samples average their two
// neighbours.
void Widen(const uint8_t* half, uint8_t* full, uint32_t width) {
  // For width 4 and half {10, 20}, full is {10, 15, 20, 20}; the last odd sample averages the
  // final value with itself.
  const uint32_t n = width / 2;
  for (uint32_t i = 0; i < n; ++i) {
    full[2 * i] = half[i];
    full[2 * i + 1] = static_cast<uint8_t>((half[i] + half[std::min(i + 1, n - 1)] + 1) / 2);
  }
}

}  // namespace

bool TPCDGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    const PcdLayout l = ParseLayout(r.Bytes(r.Remaining()));
    const bool turned = l.rotation == 1 || l.rotation == 3;
    TImageProperties& p = properties_;
    p.Width = static_cast<int32_t>(turned ? l.height : l.width);
    p.Height = static_cast<int32_t>(turned ? l.width : l.height);
    p.ColorScheme = csPhotoYCC;
    p.BitsPerSample = 8;
    p.SamplesPerPixel = 3;
    p.BitsPerPixel = 24;
    // ParseLayout gives only resolutions 0 and 2, so this is ctNone here.
    p.Compression = l.resolution < 3 ? ctNone : ctPCDHuffmann;
    p.Overview = l.overview;
    p.Rotation = l.rotation;
  });
}

void TPCDGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, kBaseResolution)) Invalid();
  stream.SetPosition(start);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
  const PcdLayout l = ParseLayout(bytes);

  TColorManager& cm = colorManager_;
  cm.SetSource(8, 3, csPhotoYCC, 0);
  // Three weights summing to 1 for the Photo YCC to RGB conversion.
  cm.SetYCbCrParameters(0.2125f, 0.7154f, 0.0721f);
  cm.SetYCbCrSubsampling(2, 2);
  cm.SetTargetFromSource();

  // Decoded upright first, then stored turned.
  const uint32_t w = l.width, h = l.height;
  std::vector<uint8_t> pixels(size_t{w} * h * 3);
  std::vector<uint8_t> c1(w), c2(w), c1Next(w), c2Next(w), c1Mid(w), c2Mid(w);
  const size_t pairBytes = size_t{w} * 3;
  const uint8_t* data = bytes.data() + l.data;
  for (uint32_t pair = 0; pair < h / 2; ++pair) {
    // Within a pair, luma lines sit at p and p + w, chroma 1 at p + 2w, and chroma 2 w/2 bytes
    // after that.
    const uint8_t* p = data + pair * pairBytes;
    Widen(p + 2 * w, c1.data(), w);
    Widen(p + 2 * w + w / 2, c2.data(), w);
    // The odd luma line lies between this pair's chroma and the next pair's.
    const uint8_t* next = pair + 1 < h / 2 ? p + pairBytes : p;
    Widen(next + 2 * w, c1Next.data(), w);
    Widen(next + 2 * w + w / 2, c2Next.data(), w);
    for (uint32_t x = 0; x < w; ++x) {
      c1Mid[x] = static_cast<uint8_t>((c1[x] + c1Next[x] + 1) / 2);
      c2Mid[x] = static_cast<uint8_t>((c2[x] + c2Next[x] + 1) / 2);
    }
    // Chroma 1 is the blue difference, chroma 2 the red one.
    const uint8_t* even[3] = {p, c1.data(), c2.data()};
    const uint8_t* odd[3] = {p + w, c1Mid.data(), c2Mid.data()};
    cm.ConvertRow(even, pixels.data() + size_t{2 * pair} * w * 3, w);
    cm.ConvertRow(odd, pixels.data() + size_t{2 * pair + 1} * w * 3, w);
  }

  const bool turned = l.rotation == 1 || l.rotation == 3;
  const int bw = static_cast<int>(turned ? h : w), bh = static_cast<int>(turned ? w : h);
  PrepareBitmap(bw, bh);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t tx = x, ty = y;
      // For a 768 x 512 picture, pixel (0, 0) goes to (0, 767) under rotation 1, to (511, 0) under
      // rotation 3 and to (767, 511) under rotation 2.
      switch (l.rotation) {
        case 1:  // a quarter turn counter-clockwise
          tx = y;
          ty = w - 1 - x;
          break;
        case 2:
          tx = w - 1 - x;
          ty = h - 1 - y;
          break;
        case 3:  // a quarter turn clockwise
          tx = h - 1 - y;
          ty = x;
          break;
        default:
          break;
      }
      std::memcpy(ScanLine(static_cast<int>(ty)) + size_t{tx} * 3,
                  pixels.data() + (size_t{y} * w + x) * 3, 3);
    }
  // Leaves the stream just past every byte that was read.
  stream.SetPosition(start + static_cast<int64_t>(bytes.size()));
}

}  // namespace pixolet
