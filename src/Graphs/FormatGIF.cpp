#include "Graphs/FormatGIF.h"

#include <vector>

#include "Graphs/Decoders/GIFLZWDecoder.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kGIF = "GIF";

[[noreturn]] void Invalid() {
  ThrowInvalid(kGIF);
}

struct GifImage {
  int version = 0;
  uint16_t screenWidth = 0, screenHeight = 0;
  std::span<const uint8_t> globalTable;  // 3 bytes per entry
  unsigned globalBits = 0;               // 0 without a global table
  uint16_t width = 0, height = 0;        // as the image descriptor says
  bool interlaced = false;
  std::span<const uint8_t> localTable;
  unsigned localBits = 0;
  size_t dataStart = 0;  // the LZW minimum code size byte

  uint32_t Width() const { return width != 0 ? width : screenWidth; }
  uint32_t Height() const { return height != 0 ? height : screenHeight; }
};

void SkipSubBlocks(ByteReader& r) {
  for (uint8_t size = r.U8(); size != 0; size = r.U8()) r.Skip(size);
}

// Reads the header, the global table and the blocks up to the first image descriptor.
GifImage ParseHeader(ByteReader& r) {
  GifImage g;
  const auto signature = r.Text(6);
  if (signature.substr(0, 3) != "GIF" || signature[3] < '0' || signature[3] > '9' ||
      signature[4] < '0' || signature[4] > '9')
    Invalid();
  g.version = (signature[3] - '0') * 10 + (signature[4] - '0');
  g.screenWidth = r.U16LE();
  g.screenHeight = r.U16LE();
  const uint8_t flags = r.U8();
  r.Skip(2);  // background colour index, aspect ratio
  if (flags & 0x80) {
    g.globalBits = (flags & 7u) + 1;
    g.globalTable = r.Bytes(3u << g.globalBits);
  }
  for (;;) {
    const uint8_t block = r.U8();
    if (block == 0x21) {  // extension: label, then sub-blocks
      r.Skip(1);
      SkipSubBlocks(r);
    } else if (block == 0x2C) {
      break;
    } else {
      Invalid();  // the trailer or garbage before any image
    }
  }
  r.Skip(4);  // image left and top
  g.width = r.U16LE();
  g.height = r.U16LE();
  const uint8_t imageFlags = r.U8();
  g.interlaced = imageFlags & 0x40;
  if (imageFlags & 0x80) {
    g.localBits = (imageFlags & 7u) + 1;
    g.localTable = r.Bytes(3u << g.localBits);
  }
  g.dataStart = r.Position();
  const uint64_t pixels = uint64_t{g.Width()} * g.Height();
  if (pixels == 0 || pixels > static_cast<uint64_t>(kMaxBitmapPixels)) Invalid();
  return g;
}

// The data sub-blocks, joined; a file cut short gives what is there.
std::vector<uint8_t> GatherSubBlocks(ByteReader& r) {
  std::vector<uint8_t> data;
  while (!r.AtEnd()) {
    const uint8_t size = r.U8();
    if (size == 0) break;
    const auto block = r.Peek(size);
    data.insert(data.end(), block.begin(), block.end());
    r.Skip(block.size());
  }
  return data;
}

// The bitmap row of the n-th row stored in an interlaced file.
uint32_t InterlacedRow(uint32_t n, uint32_t height) {
  static constexpr uint32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const uint32_t rows =
        height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (n < rows) return kStart[pass] + n * kStep[pass];
    n -= rows;
  }
  return height;  // not reached for n < height
}

}  // namespace

bool TGIFGraphic::ReadProperties(TStream& stream, int imageIndex) {
  TCommonGraphic::ReadProperties(stream, imageIndex);
  try {
    std::vector<uint8_t> holder;
    const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
    ByteReader r(bytes, [] { Invalid(); });
    const GifImage g = ParseHeader(r);
    TImageProperties& p = properties_;
    p.Version = g.version;
    p.Width = static_cast<int32_t>(g.Width());
    p.Height = static_cast<int32_t>(g.Height());
    p.ColorScheme = csIndexed;
    p.SamplesPerPixel = 1;
    // Without a global table the local one tells the depth.
    p.BitsPerSample = static_cast<uint8_t>(g.globalBits  ? g.globalBits
                                           : g.localBits ? g.localBits
                                                         : 8);
    p.Compression = ctLZW;
    p.BitsPerPixel = 8;
    p.Interlaced = g.interlaced;
    return true;
  } catch (const EInvalidGraphic&) {
    return false;
  }
}

void TGIFGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, 0)) Invalid();
  stream.SetPosition(start);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
  ByteReader r(bytes, [] { Invalid(); });
  const GifImage g = ParseHeader(r);
  const uint8_t codeSize = r.U8();
  if (codeSize < 2 || codeSize > 8) Invalid();
  const std::vector<uint8_t> data = GatherSubBlocks(r);

  TColorManager& cm = colorManager_;
  cm.SetSource(8, 1, csIndexed, 0);
  cm.SetTargetFromSource();
  const uint32_t width = g.Width(), height = g.Height();
  PrepareBitmap(static_cast<int>(width), static_cast<int>(height));
  const auto table = !g.localTable.empty() ? g.localTable : g.globalTable;
  if (!table.empty()) {
    auto palette =
        cm.CreateColorPalette(table, static_cast<unsigned>(table.size() / 3), 3, false, false);
    palette.resize(256);  // indices past the table are black
    SetPalette(std::move(palette));
  } else {
    SetPalette(cm.CreateGrayscalePalette(false));
  }

  // 8-bit indices need no conversion: each row is decoded straight into its scan line.
  TGIFLZWDecoder decoder(codeSize);
  size_t consumed = 0;
  for (uint32_t n = 0; n < height; ++n) {
    const uint32_t y = g.interlaced ? InterlacedRow(n, height) : n;
    consumed +=
        decoder.Decode(std::span(data).subspan(consumed), {ScanLine(static_cast<int>(y)), width});
    if (decoder.Produced() < width) break;  // the data ends early
  }
  stream.SetPosition(start + static_cast<int64_t>(r.Position()));
}

}  // namespace pixolet
