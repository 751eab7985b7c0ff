/*
 * Decodes PCX pictures. ParseHeader reads and checks the 128-byte header. LoadFromStream picks the
 * palette and unpacks the run-length or raw data into one buffer of bytesPerLine bytes per plane
 * per line. It hands each line to the colour manager, first merging four 1-bit planes into 4-bit
 * indices. Only three layouts pass: one plane of 1, 2, 4 or 8 bits, four planes of 1 bit, and
 * three planes of 8 bits. An 8-bit single-plane file may carry a 256-colour palette at its end,
 * which is cut off before the pixel data.
 */
#include "Graphs/Formats/FormatPCX.h"

#include <algorithm>
#include <vector>

#include "Graphs/Decoders/PCXRLEDecoder.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kPCX = "PCX";
constexpr size_t kHeaderSize = 128;
constexpr size_t kTrailerSize = 769;  // the byte 12 and 256 RGB entries

[[noreturn]] void Invalid() {
  ThrowInvalid(kPCX);
}

struct PcxHeader {
  uint8_t version = 0, encoding = 0, bits = 0, planes = 0;
  uint32_t width = 0, height = 0;
  uint16_t hdpi = 0, vdpi = 0, bytesPerLine = 0, paletteType = 0;
  std::span<const uint8_t> palette;  // 16 RGB entries

  bool Rgb() const { return planes == 3; }
  // Four 1-bit planes form one 4-bit index; otherwise this is the bit count of a sample.
  unsigned PixelBits() const { return planes == 4 ? 4u : bits; }
};

PcxHeader ParseHeader(ByteReader& r) {
  PcxHeader h;
  const uint8_t id = r.U8();
  if (id != 0x0A && id != 0xCD) Invalid();
  h.version = r.U8();
  h.encoding = r.U8();
  h.bits = r.U8();
  const uint16_t xMin = r.U16LE(), yMin = r.U16LE(), xMax = r.U16LE(), yMax = r.U16LE();
  h.hdpi = r.U16LE();
  h.vdpi = r.U16LE();
  h.palette = r.Bytes(48);
  r.Skip(1);
  h.planes = r.U8();
  h.bytesPerLine = r.U16LE();
  h.paletteType = r.U16LE();
  r.Seek(kHeaderSize);
  if (xMax < xMin || yMax < yMin) Invalid();
  // The bounds are inclusive: xMin 0 and xMax 639 give a width of 640.
  h.width = xMax - xMin + 1u;
  h.height = yMax - yMin + 1u;
  const bool onePlane = h.planes == 1 && (h.bits == 1 || h.bits == 2 || h.bits == 4 || h.bits == 8);
  if (!onePlane && !(h.planes == 4 && h.bits == 1) && !(h.planes == 3 && h.bits == 8)) Invalid();
  // Each plane's line must hold its pixels: 640 pixels of 1 bit need at least 80 bytes.
  if (h.bytesPerLine < (uint64_t{h.width} * h.bits + 7) / 8) Invalid();
  return h;
}

// The default 16 colours of the system (the VGA colours in Windows order).
std::vector<TRGBQuad> SystemPalette() {
  static constexpr uint8_t kColors[16][3] = {
      {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
      {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
      {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  std::vector<TRGBQuad> palette(16);
  for (size_t i = 0; i < 16; ++i) {
    palette[i].rgbRed = kColors[i][0];
    palette[i].rgbGreen = kColors[i][1];
    palette[i].rgbBlue = kColors[i][2];
  }
  return palette;
}

// The 256-colour palette behind the marker byte 12 at the end of the file, or empty.
std::span<const uint8_t> TrailerPalette(std::span<const uint8_t> file) {
  // The file must hold the header and the 769 trailer bytes (897 in all), which also keeps the
  // trimming of data below from running past its start.
  if (file.size() < kHeaderSize + kTrailerSize) return {};
  const auto trailer = file.subspan(file.size() - kTrailerSize);
  return trailer[0] == 12 ? trailer.subspan(1) : std::span<const uint8_t>{};
}

}  // namespace

bool TPCXGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    const PcxHeader h = ParseHeader(r);
    TImageProperties& p = properties_;
    p.Version = h.version;
    p.Width = static_cast<int32_t>(h.width);
    p.Height = static_cast<int32_t>(h.height);
    p.XResolution = h.hdpi;
    p.YResolution = h.vdpi;
    p.Compression = h.encoding == 1 ? ctRLE : ctNone;
    p.BitsPerSample = h.bits;
    p.SamplesPerPixel = h.planes;
    p.BitsPerPixel = static_cast<uint8_t>(h.planes * h.bits);
    p.ColorScheme = p.BitsPerPixel > 8 ? csRGB : csIndexed;
  });
}

void TPCXGraphic::LoadFromStream(TStream& stream) {
  RequireProperties(stream, kPCX);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> file = StreamBytes(stream, holder);
  ByteReader r(file, [] { Invalid(); });
  const PcxHeader h = ParseHeader(r);
  const bool eightBit = h.planes == 1 && h.bits == 8;
  const std::span<const uint8_t> trailer =
      eightBit ? TrailerPalette(file) : std::span<const uint8_t>{};
  std::span<const uint8_t> data = file.subspan(kHeaderSize);
  if (!trailer.empty()) data = data.first(data.size() - kTrailerSize);

  // Decoded size, checked against what the data can hold (a run gives at most 63 bytes).
  const uint64_t lineBytes = uint64_t{h.bytesPerLine} * h.planes;
  const uint64_t total = lineBytes * h.height;
  // For 640 x 480 with four planes of 80 bytes, total is 153600. Run-length data must then be at
  // least 2439 bytes and raw data the whole 153600, which copy_n relies on.
  if (total > uint64_t{data.size()} * (h.encoding == 1 ? 63 : 1)) Invalid();

  TColorManager& cm = colorManager_;
  cm.SetSource(h.Rgb() ? 8 : static_cast<uint8_t>(h.PixelBits()), h.Rgb() ? 3 : 1,
               h.Rgb() ? csRGB : csIndexed, 0);
  cm.SetTargetFromSource();
  // A source for which the colour manager finds no fixed pixel format is rejected before the
  // bitmap is sized.
  if (cm.TargetPixelFormat() == TPixelFormat::pfCustom) Invalid();
  PrepareBitmap(static_cast<int>(h.width), static_cast<int>(h.height));

  // Palette order: a 1-bit single plane is gray, version 3 takes the 16 system colours, 8-bit
  // prefers the trailer, and paletteType 2 gives gray. Otherwise the header's entries are used as
  // 1 << PixelBits colours, e.g. 4 for 2 bits.
  if (!h.Rgb()) {
    if (h.bits == 1 && h.planes == 1) {
      SetPalette(cm.CreateGrayscalePalette(false));
    } else if (h.version == 3) {
      SetPalette(SystemPalette());
    } else if (eightBit) {
      if (!trailer.empty())
        SetPalette(cm.CreateColorPalette(trailer, 256, 3, false, false));
      else if (h.paletteType == 2)
        SetPalette(cm.CreateGrayscalePalette(false));
    } else if (h.paletteType == 2) {
      SetPalette(cm.CreateGrayscalePalette(false));
    } else {
      SetPalette(cm.CreateColorPalette(h.palette, 1u << h.PixelBits(), 3, false, false));
    }
  }

  std::vector<uint8_t> pixels(total);
  if (h.encoding == 1) {
    TPCXRLEDecoder decoder;
    decoder.Decode(data, pixels);
  } else {
    std::copy_n(data.begin(), total, pixels.begin());
  }

  const size_t bpl = h.bytesPerLine;
  std::vector<uint8_t> merged(h.planes == 4 ? (size_t{h.width} + 1) / 2 : 0);
  for (uint32_t y = 0; y < h.height; ++y) {
    const uint8_t* line = pixels.data() + y * lineBytes;
    uint8_t* target = ScanLine(static_cast<int>(y));
    if (h.Rgb()) {
      // The red, green and blue planes of a line follow each other bytesPerLine apart.
      const uint8_t* planes[] = {line, line + bpl, line + 2 * bpl};
      cm.ConvertRow(planes, target, h.width);
    } else if (h.planes == 4) {
      // Bit x of plane p is bit p of pixel x.
      std::fill(merged.begin(), merged.end(), 0);
      for (uint32_t x = 0; x < h.width; ++x) {
        unsigned v = 0;
        // For x = 9 each plane gives byte 1, bit 6; odd x fills the low nibble of merged[4], even
        // x the high one.
        for (unsigned p = 0; p < 4; ++p) v |= ((line[p * bpl + x / 8] >> (7 - x % 8)) & 1u) << p;
        merged[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
      }
      const uint8_t* planes[] = {merged.data()};
      cm.ConvertRow(planes, target, h.width);
    } else {
      const uint8_t* planes[] = {line};
      cm.ConvertRow(planes, target, h.width);
    }
  }
}

}  // namespace pixolet
