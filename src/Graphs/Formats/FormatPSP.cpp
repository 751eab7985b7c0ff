#include "Graphs/Formats/FormatPSP.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Graphs/Decoders/ExpansionLimits.h"
#include "Graphs/Decoders/LZ77Decoder.h"
#include "Graphs/Decoders/PSPRLEDecoder.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kPSP = "PSP";
constexpr std::string_view kSignature = {"Paint Shop Pro Image File\n\x1a", 27};
constexpr std::string_view kBlockMark = {"~BK\0", 4};

enum PspBlockId : uint16_t {
  pbImage = 0,
  pbColor = 2,
  pbLayerBank = 3,
  pbLayer = 4,
  pbChannel = 5
};
enum PspCompression : uint16_t { pcNone = 0, pcRLE = 1, pcLZ77 = 2, pcJPEG = 3 };

[[noreturn]] void Invalid() {
  ThrowInvalid(kPSP);
}

struct PspBlock {
  uint16_t id = 0;
  size_t initial = 0;  // version 3: the length of the block's first chunk
  size_t data = 0, end = 0;
};

// The block whose header starts at r's position (within end); false when there is none.
bool NextBlock(ByteReader& r, size_t end, unsigned major, PspBlock& b) {
  const size_t headerSize = major <= 3 ? 14 : 10;
  if (end < r.Position() + headerSize || r.Peek(4).size() < 4 ||
      std::memcmp(r.Peek(4).data(), kBlockMark.data(), 4) != 0)
    return false;
  r.Skip(4);
  b.id = r.U16LE();
  b.initial = major <= 3 ? r.U32LE() : 0;
  const uint32_t total = r.U32LE();
  b.data = r.Position();
  if (total > end - b.data) Invalid();
  b.end = b.data + total;
  return true;
}

struct PspFile {
  unsigned major = 0;
  int32_t width = 0, height = 0;
  double resolution = 0;
  uint16_t compression = 0, depth = 0;
  bool grey = false;
  std::span<const uint8_t> palette;  // 4 bytes an entry, blue first
  PspBlock layer;                    // the first layer; id 0 when there is none
};

void ReadAttributes(ByteReader& d, PspFile& f) {
  if (f.major >= 4) d.Skip(4);  // chunk size
  f.width = d.I32LE();
  f.height = d.I32LE();
  const uint64_t bits = d.U32LE() | uint64_t{d.U32LE()} << 32;
  std::memcpy(&f.resolution, &bits, sizeof bits);
  d.Skip(1);  // resolution unit
  f.compression = d.U16LE();
  f.depth = d.U16LE();
  d.Skip(2 + 4);  // planes, colour count
  f.grey = d.U8() != 0;
}

// The header and the top-level blocks.
PspFile ParseFile(std::span<const uint8_t> bytes) {
  ByteReader r(bytes, [] { Invalid(); });
  if (r.Text(kSignature.size()) != kSignature) Invalid();
  r.Seek(32);
  PspFile f;
  f.major = r.U16LE();
  r.Skip(2);
  bool attributes = false;
  for (PspBlock b; NextBlock(r, bytes.size(), f.major, b); r.Seek(b.end)) {
    ByteReader d(bytes.first(b.end), [] { Invalid(); });
    d.Seek(b.data);
    if (b.id == pbImage && !attributes) {
      ReadAttributes(d, f);
      attributes = true;
    } else if (b.id == pbColor) {
      if (f.major >= 4) d.Skip(4);
      const uint32_t count = d.U32LE();
      if (count > d.Remaining() / 4) Invalid();
      f.palette = d.Bytes(size_t{std::min<uint32_t>(count, 256)} * 4);
    } else if (b.id == pbLayerBank && f.layer.id == 0) {
      for (PspBlock l; NextBlock(d, b.end, f.major, l); d.Seek(l.end))
        if (l.id == pbLayer) {
          f.layer = l;
          break;
        }
    }
  }
  if (!attributes || f.width <= 0 || f.height <= 0) Invalid();
  if (f.depth != 1 && f.depth != 4 && f.depth != 8 && f.depth != 24) Invalid();
  if (f.compression > pcJPEG) Invalid();
  return f;
}

// The stored size of a channel of w x h samples of the given depth.
size_t ChannelStride(uint32_t w, unsigned bits) {
  return bits >= 8 ? w : (size_t{w} * bits + 31) / 32 * 4;  // low depths padded like DIB rows
}

// The most bytes packed data can unpack to: a run-length pair gives 127 bytes, deflate its
// largest expansion.
uint64_t MostUnpacked(uint64_t packed, uint16_t compression) {
  return compression == pcNone ? packed
         : compression == pcRLE
             ? packed / 2 * 127 + 127
             : SaturatingAdd(SaturatingMultiply(packed, kMaxInflateRatio), kMaxInflateRatio);
}

// The unpacked bytes of a channel, checked against what its packed size can hold.
std::vector<uint8_t> Unpack(std::span<const uint8_t> packed, size_t size, uint16_t compression) {
  if (size > MostUnpacked(packed.size(), compression)) Invalid();
  std::vector<uint8_t> out(size);
  if (compression == pcNone) {
    std::copy_n(packed.begin(), size, out.begin());
  } else if (compression == pcRLE) {
    TPSPRLEDecoder().Decode(packed, out);
  } else {
    try {
      TLZ77Decoder decoder(0, true);
      decoder.Decode(packed, out);
    } catch (const EGraphicCompression&) {
      Invalid();
    }
  }
  return out;
}

struct PspCanvas {
  uint32_t width = 0, height = 0;
  std::vector<std::vector<uint8_t>> planes;  // one byte a sample
};

// The first layer's rectangle and its image channels.
struct PspLayer {
  int32_t x1 = 0, y1 = 0;
  uint32_t width = 0, height = 0;
  unsigned bits = 8;
  size_t stride = 0;
  struct Channel {
    size_t plane = 0;
    std::span<const uint8_t> packed;
  };
  std::vector<Channel> channels;
};

// Finds the first layer's image channels (masks, selections and thumbnails are passed over).
PspLayer FindLayer(std::span<const uint8_t> bytes, const PspFile& f) {
  if (f.layer.id == 0) Invalid();
  ByteReader d(bytes.first(f.layer.end), [] { Invalid(); });
  d.Seek(f.layer.data);
  size_t chunkEnd = f.layer.data + f.layer.initial;
  if (f.major >= 4) {
    chunkEnd = f.layer.data + d.U32LE();
    d.Skip(d.U16LE());  // name
  } else {
    d.Skip(256);
  }
  d.Skip(1 + 16);  // layer type, image rectangle
  const int32_t x1 = d.I32LE(), y1 = d.I32LE(), x2 = d.I32LE(), y2 = d.I32LE();
  if (x2 <= x1 || y2 <= y1 || int64_t{x2} - x1 > 1 << 20 || int64_t{y2} - y1 > 1 << 20) Invalid();
  PspLayer layer;
  layer.x1 = x1;
  layer.y1 = y1;
  layer.width = static_cast<uint32_t>(x2 - x1);
  layer.height = static_cast<uint32_t>(y2 - y1);
  layer.bits = f.depth == 24 ? 8 : f.depth;
  layer.stride = ChannelStride(layer.width, layer.bits);

  // Channel blocks follow the layer's chunks (and any sub-blocks of later versions).
  size_t at = std::clamp(chunkEnd, f.layer.data, f.layer.end);
  constexpr uint8_t kChannelMark[6] = {'~', 'B', 'K', 0, pbChannel, 0};
  const auto layerBytes = bytes.first(f.layer.end);
  for (;;) {
    const auto it = std::search(layerBytes.begin() + static_cast<ptrdiff_t>(at), layerBytes.end(),
                                std::begin(kChannelMark), std::end(kChannelMark));
    if (it == layerBytes.end()) break;
    const size_t found = static_cast<size_t>(it - layerBytes.begin());
    d.Seek(found);
    PspBlock c;
    if (!NextBlock(d, f.layer.end, f.major, c)) break;  // a mark without a whole header
    at = std::max(c.end, found + 1);                    // the search always moves on
    size_t dataStart = c.data + 12;
    if (f.major >= 4) dataStart = c.data + d.U32LE();
    const uint32_t packedSize = d.U32LE();
    d.Skip(4);  // unpacked size: not reliable, the rectangle decides
    const uint16_t bitmapType = d.U16LE(), channelType = d.U16LE();
    if (bitmapType != 0) continue;  // masks, selections, thumbnails
    if (dataStart > c.end || packedSize > c.end - dataStart) Invalid();
    const size_t plane = f.depth == 24 ? (channelType >= 1 ? channelType - 1u : 0u) : 0u;
    if (plane >= (f.depth == 24 ? 3u : 1u)) continue;
    layer.channels.push_back({plane, bytes.subspan(dataStart, packedSize)});
  }
  if (layer.channels.empty()) Invalid();
  return layer;
}

// The canvas has no data of its own: the layer's channels must be able to fill it, at their
// compression's largest expansion (a few bytes claiming a huge canvas are damaged).
void RequireCanvasData(const PspFile& f, const PspLayer& layer) {
  uint64_t most = 0;
  for (const PspLayer::Channel& c : layer.channels)
    most = SaturatingAdd(most, MostUnpacked(c.packed.size(), f.compression));
  const uint64_t planes = f.depth == 24 ? 3 : 1;
  const uint64_t needed = uint64_t{ChannelStride(static_cast<uint32_t>(f.width), layer.bits)} *
                          planes * static_cast<uint32_t>(f.height);
  if (needed > most) Invalid();
}

// Decodes the first layer's image channels onto the canvas.
void DrawLayer(const PspFile& f, const PspLayer& layer, PspCanvas& canvas) {
  const unsigned bits = layer.bits;
  const size_t stride = layer.stride;
  for (const PspLayer::Channel& c : layer.channels) {
    const std::vector<uint8_t> samples = Unpack(c.packed, stride * layer.height, f.compression);
    for (uint32_t y = 0; y < layer.height; ++y) {
      const int64_t cy = int64_t{layer.y1} + y;
      if (cy < 0 || cy >= canvas.height) continue;
      const uint8_t* row = samples.data() + size_t{y} * stride;
      uint8_t* target = canvas.planes[c.plane].data() + static_cast<size_t>(cy) * canvas.width;
      for (uint32_t x = 0; x < layer.width; ++x) {
        const int64_t cx = int64_t{layer.x1} + x;
        if (cx < 0 || cx >= canvas.width) continue;
        target[cx] = bits == 8
                         ? row[x]
                         : static_cast<uint8_t>((row[x * bits / 8] >> (8 - bits - x * bits % 8)) &
                                                ((1u << bits) - 1));
      }
    }
  }
}

}  // namespace

bool TPSPGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    const PspFile f = ParseFile(r.Bytes(r.Remaining()));
    TImageProperties& p = properties_;
    p.Version = static_cast<int32_t>(f.major);
    p.Width = f.width;
    p.Height = f.height;
    p.BitsPerSample = static_cast<uint8_t>(f.depth == 24 ? 8 : f.depth);
    p.SamplesPerPixel = f.depth == 24 ? 3 : 1;
    p.BitsPerPixel = static_cast<uint8_t>(f.depth);
    p.ColorScheme = f.depth == 24 ? csRGB : f.grey ? csG : csIndexed;
    static constexpr uint8_t kCodes[] = {ctNone, ctRLE, ctLZ77, ctJPEG};
    p.Compression = kCodes[f.compression];
    p.XResolution = p.YResolution = static_cast<float>(f.resolution);
  });
}

void TPSPGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, 0)) Invalid();
  stream.SetPosition(start);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
  const PspFile f = ParseFile(bytes);
  if (f.compression == pcJPEG) ThrowUnsupported(kPSP);
  if (int64_t{f.width} * f.height > kMaxBitmapPixels)
    throw EOutOfResources("Out of system resources");

  const PspLayer layer = FindLayer(bytes, f);
  RequireCanvasData(f, layer);

  const uint8_t scheme = properties_.ColorScheme;
  PspCanvas canvas;
  canvas.width = static_cast<uint32_t>(f.width);
  canvas.height = static_cast<uint32_t>(f.height);
  canvas.planes.assign(
      f.depth == 24 ? 3 : 1,
      std::vector<uint8_t>(size_t{canvas.width} * canvas.height, f.depth == 24 ? 255 : 0));
  DrawLayer(f, layer, canvas);

  // The canvas holds a byte a sample; the target keeps the file's depth.
  TColorManager& cm = colorManager_;
  cm.SetSource(8, f.depth == 24 ? 3 : 1, scheme, 0);
  cm.SetTargetFromSource();
  if (f.depth < 8) cm.SetTargetBitsPerSample(static_cast<uint8_t>(f.depth));
  PrepareBitmap(f.width, f.height);
  // Palettes span the file's depth, not the canvas bytes.
  cm.SetSourceBitsPerSample(static_cast<uint8_t>(f.depth == 24 ? 8 : f.depth));
  if (scheme == csIndexed && !f.palette.empty()) {
    auto palette = cm.CreateColorPalette(f.palette, static_cast<unsigned>(f.palette.size() / 4), 4,
                                         true, false);
    palette.resize(size_t{1} << f.depth);
    SetPalette(std::move(palette));
  } else if (scheme != csRGB) {
    SetPalette(cm.CreateGrayscalePalette(false));
  }
  cm.SetSourceBitsPerSample(8);
  std::vector<const uint8_t*> planes(canvas.planes.size());
  for (uint32_t y = 0; y < canvas.height; ++y) {
    for (size_t i = 0; i < planes.size(); ++i)
      planes[i] = canvas.planes[i].data() + size_t{y} * canvas.width;
    cm.ConvertRow(planes, ScanLine(static_cast<int>(y)), canvas.width);
  }
  stream.SetPosition(start + static_cast<int64_t>(bytes.size()));
}

}  // namespace pixolet
