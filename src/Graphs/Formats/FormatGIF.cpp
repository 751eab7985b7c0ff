#include "Graphs/Formats/FormatGIF.h"

#include <vector>

#include "Graphs/Decoders/ExpansionLimits.h"
#include "Graphs/Decoders/GIFLZWDecoder.h"
#include "Graphs/Gif/GifBlocks.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kGIF = "GIF";

[[noreturn]] void Invalid() {
  ThrowInvalid(kGIF);
}

struct GifImage {
  TGifScreen screen;
  TGifDescriptor image;
  size_t dataStart = 0;  // the LZW minimum code size byte

  uint32_t Width() const { return image.Width != 0 ? image.Width : screen.Width; }
  uint32_t Height() const { return image.Height != 0 ? image.Height : screen.Height; }
};

// Reads the header, the global table and the blocks up to the first image descriptor.
GifImage ParseHeader(ByteReader& r) {
  GifImage g;
  g.screen = ReadGifScreen(r);
  for (;;) {
    const uint8_t block = r.U8();
    if (block == 0x21) {  // extension: label, then sub-blocks
      r.Skip(1);
      SkipGifSubBlocks(r);
    } else if (block == 0x2C) {
      break;
    } else {
      Invalid();  // the trailer or garbage before any image
    }
  }
  g.image = ReadGifDescriptor(r);
  g.dataStart = r.Position();
  const uint64_t pixels = uint64_t{g.Width()} * g.Height();
  if (pixels == 0 || pixels > static_cast<uint64_t>(kMaxBitmapPixels)) Invalid();
  return g;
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
    p.Version = g.screen.Version;
    p.Width = static_cast<int32_t>(g.Width());
    p.Height = static_cast<int32_t>(g.Height());
    p.ColorScheme = csIndexed;
    p.SamplesPerPixel = 1;
    // Without a global table the local one tells the depth.
    p.BitsPerSample = static_cast<uint8_t>(g.screen.GlobalBits ? g.screen.GlobalBits
                                           : g.image.LocalBits ? g.image.LocalBits
                                                               : 8);
    p.Compression = ctLZW;
    p.BitsPerPixel = 8;
    p.Interlaced = g.image.Interlaced;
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
  const std::vector<uint8_t> data = GatherGifSubBlocks(r);
  const uint32_t width = g.Width(), height = g.Height();
  // Data that ends early leaves rows at index 0, but it must be able to fill the picture: a
  // few bytes claiming a huge one are damaged, and fail before the picture is allocated.
  if (uint64_t{width} * height > MaxLzwOutput(data.size(), codeSize + 1u)) Invalid();

  TColorManager& cm = colorManager_;
  cm.SetSource(8, 1, csIndexed, 0);
  cm.SetTargetFromSource();
  PrepareBitmap(static_cast<int>(width), static_cast<int>(height));
  SetPalette(
      GifPalette(cm, !g.image.LocalTable.empty() ? g.image.LocalTable : g.screen.GlobalTable));

  // 8-bit indices need no conversion: each row is decoded straight into its scan line.
  TGIFLZWDecoder decoder(codeSize);
  size_t consumed = 0;
  for (uint32_t n = 0; n < height; ++n) {
    const uint32_t y = g.image.Interlaced ? GifInterlacedRow(n, height) : n;
    consumed +=
        decoder.Decode(std::span(data).subspan(consumed), {ScanLine(static_cast<int>(y)), width});
    if (decoder.Produced() < width) break;  // the data ends early
  }
  stream.SetPosition(start + static_cast<int64_t>(r.Position()));
}

}  // namespace pixolet
