/*
 * Reads Autodesk Animator pictures. ParseHeader checks the magic word and that the palette and
 * every pixel fit in the bytes. ReadProperties reports 8-bit indexed properties through
 * ParseProperties. LoadFromStream parses again, builds a 256-entry palette from 6-bit components
 * and copies each row through the colour manager. It leaves the stream just after the last pixel.
 */
#include "Graphs/Formats/FormatAUD.h"

#include <cstring>
#include <vector>

#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kAUD = "Autodesk";
constexpr size_t kHeaderSize = 32;
constexpr size_t kPaletteSize = 768;

[[noreturn]] void Invalid() {
  ThrowInvalid(kAUD);
}

struct AudHeader {
  uint16_t width = 0, height = 0;
};

// The header; the palette and every pixel must follow it.
AudHeader ParseHeader(ByteReader& r) {
  if (r.U16LE() != 0x9119) Invalid();
  AudHeader h;
  h.width = r.U16LE();
  h.height = r.U16LE();
  // The rest of the 32-byte header is skipped; the palette begins right after it.
  r.Seek(kHeaderSize);
  // A 320 x 200 picture needs 768 + 64000 = 64768 bytes after the header.
  if (h.width == 0 || h.height == 0 || kPaletteSize + size_t{h.width} * h.height > r.Remaining())
    Invalid();
  return h;
}

}  // namespace

bool TAUDGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    const AudHeader h = ParseHeader(r);
    SetIndexed8Properties(properties_, h.width, h.height);
    properties_.Compression = ctNone;
  });
}

void TAUDGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  RequireProperties(stream, kAUD);
  std::vector<uint8_t> holder;
  ByteReader r(StreamBytes(stream, holder), [] { Invalid(); });
  const AudHeader h = ParseHeader(r);

  TColorManager& cm = colorManager_;
  cm.SetSource(8, 1, csIndexed, 0);
  cm.SetTargetFromSource();
  PrepareBitmap(h.width, h.height);

  const auto map = r.Bytes(kPaletteSize);
  std::vector<TRGBQuad> palette(256);
  for (size_t i = 0; i < palette.size(); ++i) {
    // 6-bit components; stray high bits are dropped.
    palette[i].rgbRed = static_cast<uint8_t>(map[3 * i] << 2);
    palette[i].rgbGreen = static_cast<uint8_t>(map[3 * i + 1] << 2);
    palette[i].rgbBlue = static_cast<uint8_t>(map[3 * i + 2] << 2);
  }
  SetPalette(std::move(palette));

  for (int y = 0; y < h.height; ++y) {
    const uint8_t* row = r.Bytes(h.width).data();
    // ConvertRow takes one row pointer per plane, and this format has a single plane.
    cm.ConvertRow(std::span(&row, 1), ScanLine(y), h.width);
  }
  // The stream is left just after the pixels, so any data that follows can be read.
  stream.SetPosition(start + static_cast<int64_t>(r.Position()));
}

}  // namespace pixolet
