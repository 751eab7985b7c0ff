/*
 * Decodes a Targa file held in a stream into the bitmap. LoadFromStream first runs ReadProperties
 * as a check, rewinds, and parses the 18-byte header again with ParseHeader. It then skips the
 * identification field, takes the colour map bytes and describes the source samples to the colour
 * manager. Each row is then read raw or through one run-length decoder, mirrored if the descriptor
 * asks, widened from 5-bit colour when needed, and converted into its bitmap row. The stream is
 * left just after the bytes consumed.
 */
#include "Graphs/Formats/FormatTGA.h"

#include <algorithm>
#include <vector>

#include "Graphs/Decoders/TargaRLEDecoder.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kTGA = "TGA";

// Never returns: every rejection in this file goes through ThrowInvalid with the format name.
[[noreturn]] void Invalid() {
  ThrowInvalid(kTGA);
}

// Header fields in file order; ParseHeader fills them and rejects combinations the loader cannot
// draw.
struct TgaHeader {
  uint8_t idLength = 0, colorMapType = 0, imageType = 0;
  uint16_t mapFirst = 0, mapLength = 0;
  uint8_t mapEntryBits = 0;
  uint16_t width = 0, height = 0;
  uint8_t depth = 0, descriptor = 0;

  // Types 1 to 3 and their run-length forms 9 to 11; the low three bits give the kind, so type 9
  // is Mapped and type 11 is Gray.
  bool Supported() const {
    return (imageType >= 1 && imageType <= 3) || (imageType >= 9 && imageType <= 11);
  }
  bool Mapped() const { return (imageType & 7) == 1; }
  bool Gray() const { return (imageType & 7) == 3; }
  bool Rle() const { return imageType >= 9; }
  // Whole bytes per pixel, rounded up: depth 15 gives 2, depth 24 gives 3.
  unsigned PixelSize() const { return (depth + 7u) / 8; }
  // Size of the stored colour map, e.g. 256 entries of 24 bits take 768 bytes; widened to size_t
  // before multiplying.
  size_t MapBytes() const { return size_t{mapLength} * ((mapEntryBits + 7u) / 8); }
};

// The 18-byte header, checked; the reader is left at the image identification field.
TgaHeader ParseHeader(ByteReader& r) {
  TgaHeader h;
  h.idLength = r.U8();
  h.colorMapType = r.U8();
  h.imageType = r.U8();
  h.mapFirst = r.U16LE();
  h.mapLength = r.U16LE();
  h.mapEntryBits = r.U8();
  r.Skip(4);  // x and y origin
  h.width = r.U16LE();
  h.height = r.U16LE();
  h.depth = r.U8();
  h.descriptor = r.U8();
  // Map type and map entry size are checked for every image type, before unsupported types return.
  if (h.colorMapType > 1) Invalid();
  if (h.colorMapType == 1 && h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 &&
      h.mapEntryBits != 32)
    Invalid();
  // Unsupported types return here, so the size and depth checks below do not apply to them.
  if (!h.Supported()) return h;
  if (h.width == 0 || h.height == 0) Invalid();
  if (h.Mapped()) {
    // A colour-mapped picture needs 8-bit indices and a map present.
    if (h.depth != 8 || h.colorMapType != 1) Invalid();
  } else if (h.Gray()) {
    if (h.depth != 8 && h.depth != 16) Invalid();
  } else if (h.depth != 8 && h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32) {
    Invalid();
  }
  return h;
}

// The colour map as 256 palette entries; entries outside the map stay black.
std::vector<TRGBQuad> MapPalette(const TgaHeader& h, std::span<const uint8_t> map,
                                 TColorManager& cm) {
  // Always 256 entries whatever the map length, so any 8-bit index lands inside the palette.
  std::vector<TRGBQuad> palette(256);
  const unsigned entryBytes = (h.mapEntryBits + 7u) / 8;
  std::vector<TRGBQuad> entries;
  if (entryBytes >= 3) {
    // Stored blue, green, red (, alpha); the manager reads the alpha as a fourth component.
    entries = cm.CreateColorPalette(map, h.mapLength, entryBytes, true, false);
  } else {
    // 15/16-bit map entries: each 5-bit field is shifted left three places, so 31 gives 248; the
    // top bit is not used.
    entries.resize(h.mapLength);
    for (size_t i = 0; i < h.mapLength; ++i) {
      const unsigned v = map[2 * i] | map[2 * i + 1] << 8;
      entries[i].rgbRed = static_cast<uint8_t>((v >> 10 & 31) << 3);
      entries[i].rgbGreen = static_cast<uint8_t>((v >> 5 & 31) << 3);
      entries[i].rgbBlue = static_cast<uint8_t>((v & 31) << 3);
    }
  }
  // Entries are placed from mapFirst on; any that would fall past index 255 are dropped, so a map
  // starting at 250 with 10 entries fills only 250 to 255.
  for (size_t i = 0; i < entries.size() && h.mapFirst + i < 256; ++i)
    palette[h.mapFirst + i] = entries[i];
  return palette;
}

// 15/16-bit pixels (little-endian x-5-5-5) into 8-bit red, green, blue.
void Expand555(std::span<const uint8_t> row, uint8_t* rgb) {
  // Stops before an unpaired trailing byte. Each 5-bit field is scaled by 255/31, so 31 gives 255
  // and 16 gives 131.
  for (size_t i = 0; i + 1 < row.size(); i += 2, rgb += 3) {
    const unsigned v = row[i] | row[i + 1] << 8;
    rgb[0] = static_cast<uint8_t>((v >> 10 & 31) * 255 / 31);
    rgb[1] = static_cast<uint8_t>((v >> 5 & 31) * 255 / 31);
    rgb[2] = static_cast<uint8_t>((v & 31) * 255 / 31);
  }
}

// Sets the layout of the bytes later handed to ConvertRow and makes the target match it: depth 8
// is one sample, 16-bit gray two samples with alpha, other 15/16-bit pixels three bytes after
// Expand555, deeper pixels blue-green-red with alpha at 32.
void DescribeSource(const TgaHeader& h, TColorManager& cm) {
  if (h.depth == 8) {
    cm.SetSource(8, 1, h.Mapped() ? csIndexed : csG, 0);
  } else if (h.Gray()) {
    cm.SetSource(8, 2, csGA, 0);
  } else if (h.depth <= 16) {
    cm.SetSource(8, 3, csRGB, 0);  // expanded from 5 bits before conversion
  } else {
    cm.SetSource(8, h.depth == 32 ? 4 : 3, h.depth == 32 ? csBGRA : csBGR, 0);
  }
  cm.SetTargetFromSource();
}

}  // namespace

bool TTargaGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    const TgaHeader h = ParseHeader(r);
    TImageProperties& p = properties_;
    p.Width = h.width;
    p.Height = h.height;
    p.Compression = h.Rle() ? ctRLE : ctNone;
    if (!h.Supported()) return;  // loads no pixels, described no further
    if (h.depth == 8) {
      p.ColorScheme = h.Mapped() ? csIndexed : csG;
      p.BitsPerSample = 8;
      p.SamplesPerPixel = 1;
    } else if (h.depth == 15 || h.depth == 16) {
      p.ColorScheme = h.Gray() ? csGA : csRGB;
      // Non-gray 15/16-bit pixels are reported as three 5-bit samples, so BitsPerPixel comes out
      // 15 even for depth 16; 16-bit gray is two 8-bit samples.
      p.BitsPerSample = h.Gray() ? 8 : 5;
      p.SamplesPerPixel = h.Gray() ? 2 : 3;
      p.HasAlpha = h.Gray();
    } else {
      p.ColorScheme = h.depth == 32 ? csRGBA : csRGB;
      p.BitsPerSample = 8;
      p.SamplesPerPixel = h.depth == 32 ? 4 : 3;
      p.HasAlpha = h.depth == 32;
    }
    p.BitsPerPixel = static_cast<uint8_t>(p.BitsPerSample * p.SamplesPerPixel);
  });
}

void TTargaGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  // The header is validated through ReadProperties first; the stream is then rewound so the bytes
  // are parsed again from the start.
  if (!ReadProperties(stream, 0)) Invalid();
  stream.SetPosition(start);
  std::vector<uint8_t> holder;
  // Any read past the end of the data calls Invalid, so a short file throws instead of reading
  // beyond it.
  ByteReader r(StreamBytes(stream, holder), [] { Invalid(); });
  const TgaHeader h = ParseHeader(r);
  if (!h.Supported()) return;  // other image types load no pixels
  r.Skip(h.idLength);
  const std::span<const uint8_t> map =
      h.colorMapType == 1 ? r.Bytes(h.MapBytes()) : std::span<const uint8_t>{};

  TColorManager& cm = colorManager_;
  DescribeSource(h, cm);
  const uint32_t width = h.width, height = h.height;
  // Bytes of one stored row: width 100 at depth 24 gives 300.
  const size_t rowBytes = size_t{width} * h.PixelSize();
  // Raw data must all be there before the bitmap is allocated.
  if (!h.Rle() && rowBytes * height > r.Remaining()) Invalid();
  // A run packet of 1 + pixel size bytes gives at most 128 pixels.
  if (h.Rle() && uint64_t{width} * height > uint64_t{r.Remaining()} * 128) Invalid();
  PrepareBitmap(static_cast<int>(width), static_cast<int>(height));
  // Mapped types get the file's map, 8-bit and 16-bit gray a gray ramp; other depths become 24- or
  // 32-bit pixels with no palette.
  if (h.Mapped())
    SetPalette(MapPalette(h, map, cm));
  else if (h.depth == 8 || h.Gray())
    SetPalette(cm.CreateGrayscalePalette(false));

  // Descriptor bit 5 puts the first stored row at the top; bit 4 means each row is stored right to
  // left.
  const bool topDown = h.descriptor & 0x20, rightToLeft = h.descriptor & 0x10;
  const bool is555 = !h.Gray() && (h.depth == 15 || h.depth == 16);
  std::vector<uint8_t> row(rowBytes), expanded(is555 ? size_t{width} * 3 : 0);
  // One decoder serves every row; each call is handed all remaining bytes and returns how many it
  // used, which the reader then skips.
  TTargaRLEDecoder decoder(h.PixelSize());
  for (uint32_t n = 0; n < height; ++n) {
    if (h.Rle()) {
      r.Skip(decoder.Decode(r.Peek(r.Remaining()), row));
      if (decoder.Produced() < rowBytes) Invalid();  // the data ends early
    } else {
      const auto bytes = r.Bytes(rowBytes);
      std::copy(bytes.begin(), bytes.end(), row.begin());
    }
    // Reverses pixel order in place: width 5 swaps pixels 0 and 4, then 1 and 3, leaving 2; width
    // is at least 1 by the header check, so width - 1 cannot wrap.
    if (rightToLeft) {
      const size_t ps = h.PixelSize();
      for (size_t a = 0, b = width - 1; a < b; ++a, --b)
        std::swap_ranges(row.begin() + static_cast<ptrdiff_t>(a * ps),
                         row.begin() + static_cast<ptrdiff_t>((a + 1) * ps),
                         row.begin() + static_cast<ptrdiff_t>(b * ps));
    }
    const uint8_t* source = row.data();
    // Widened first because DescribeSource declared 8-bit RGB for these depths.
    if (is555) {
      Expand555(row, expanded.data());
      source = expanded.data();
    }
    // Bottom-up by default: stored row 0 lands on bitmap row height - 1.
    const uint32_t y = topDown ? n : height - 1 - n;
    const uint8_t* planes[] = {source};
    cm.ConvertRow(planes, ScanLine(static_cast<int>(y)), width);
  }
  // Leaves the stream just past the bytes the reader consumed, measured from where loading
  // started.
  stream.SetPosition(start + static_cast<int64_t>(r.Position()));
}

}  // namespace pixolet
