/*
 * Reads Dr. Halo CUT pictures. ParseHeader checks the 6-byte header. LoadFromStream allocates an
 * 8-bit bitmap and takes its palette from the sibling .pal file through SiblingPalette and
 * ReadHaloPalette, or uses a gray ramp without one. Then, for each line, it reads a byte count and
 * run-length decodes that many bytes straight into the scan line. Decoding stops once fewer than
 * two bytes remain, leaving later lines at index 0.
 */
#include "Graphs/Formats/FormatCUT.h"

#include <fstream>
#include <iterator>

#include "Graphs/Decoders/CUTRLEDecoder.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kCUT = "CUT";
constexpr size_t kPaletteHeader = 40;
constexpr size_t kPaletteBlock = 512;
constexpr size_t kPaletteFileLimit = 1 << 20;

[[noreturn]] void Invalid() {
  ThrowInvalid(kCUT);
}

struct CutHeader {
  uint16_t width = 0, height = 0;
};

CutHeader ParseHeader(ByteReader& r) {
  CutHeader h;
  h.width = r.U16LE();
  h.height = r.U16LE();
  r.Skip(2);
  // Every line holds at least its byte count.
  if (h.width == 0 || h.height == 0 || size_t{h.height} * 2 > r.Remaining()) Invalid();
  return h;
}

// The sibling palette file's bytes; empty when there is none (or it is implausibly large).
std::vector<uint8_t> SiblingPalette(const std::filesystem::path& picture) {
  // A picture loaded without a file name has no sibling palette.
  if (picture.empty()) return {};
  std::filesystem::path name = picture;
  name.replace_extension(".pal");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) {
    name.replace_extension(".PAL");  // the files come from DOS
    if (!std::filesystem::is_regular_file(name, ec)) return {};
  }
  const auto size = std::filesystem::file_size(name, ec);
  // Files over 1 MiB are ignored, as are files whose size cannot be read.
  if (ec || size > kPaletteFileLimit) return {};
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::vector<TRGBQuad> TCUTGraphic::ReadHaloPalette(std::span<const uint8_t> bytes) {
  if (bytes.size() < kPaletteHeader) return {};
  ByteReader r(bytes, [] { Invalid(); });
  r.Seek(12);
  // The word at offset 12 is the largest index, so one more entry is read, capped at 256: a value
  // of 255 gives 256 entries, and so does 300.
  const size_t count = std::min<size_t>(size_t{r.U16LE()} + 1, 256);  // the largest index
  std::vector<TRGBQuad> palette;
  size_t at = kPaletteHeader;
  while (palette.size() < count) {
    // An entry that would cross a 512-byte block starts the next block instead: at 508, 508 + 6 =
    // 514 > 512, so reading moves to 512.
    if (at % kPaletteBlock + 6 > kPaletteBlock) at += kPaletteBlock - at % kPaletteBlock;
    // A short file gives the entries read so far.
    if (at + 6 > bytes.size()) break;
    // Only the low byte of each 16-bit component is used: offset 0 is red, 2 is green and 4 is
    // blue, stored in TRGBQuad's blue, green, red order.
    palette.push_back({bytes[at + 4], bytes[at + 2], bytes[at], 0});
    at += 6;
  }
  return palette;
}

bool TCUTGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    const CutHeader h = ParseHeader(r);
    SetIndexed8Properties(properties_, h.width, h.height);
    properties_.Compression = ctRLE;
  });
}

void TCUTGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  RequireProperties(stream, kCUT);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
  ByteReader r(bytes, [] { Invalid(); });
  const CutHeader h = ParseHeader(r);

  TColorManager& cm = colorManager_;
  cm.SetSource(8, 1, csIndexed, 0);
  cm.SetTargetFromSource();
  PrepareBitmap(h.width, h.height);
  std::vector<TRGBQuad> palette = ReadHaloPalette(SiblingPalette(FileName()));
  if (palette.empty()) {
    palette = cm.CreateGrayscalePalette(false);
  } else {
    // A shorter palette is padded to 256 entries with black.
    palette.resize(256);
  }
  SetPalette(std::move(palette));

  // Indices need no conversion: each line is decoded straight into its scan line.
  TCUTRLEDecoder decoder;
  for (int y = 0; y < h.height && r.Remaining() >= 2; ++y) {
    // The count is clipped to the bytes left, so a cut-off last line decodes what is there.
    const size_t count = std::min<size_t>(r.U16LE(), r.Remaining());
    decoder.Decode(r.Bytes(count), {ScanLine(y), h.width});
  }
  stream.SetPosition(start + static_cast<int64_t>(r.Position()));
}

}  // namespace pixolet
