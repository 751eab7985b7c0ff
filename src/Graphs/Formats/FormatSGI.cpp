/*
 * Reads SGI images. ParseHeader checks the magic number, storage type, bytes per channel and
 * dimension, and fills in a height or channel count that the dimension leaves out. For run-length
 * storage, LoadFromStream uses two tables of offsets and lengths, each with height × channels
 * entries. Verbatim storage holds whole channel planes directly after the 512-byte header. Each
 * output row gathers one row from every channel, and rows are written bottom-up.
 */
#include "Graphs/Formats/FormatSGI.h"

#include <vector>

#include "Graphs/Decoders/SGIRLEDecoder.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kSGI = "SGI";
constexpr size_t kHeaderSize = 512;

[[noreturn]] void Invalid() {
  ThrowInvalid(kSGI);
}

struct SgiHeader {
  uint8_t storage = 0, bpc = 0;
  uint16_t dimension = 0, width = 0, height = 0, channels = 0;
};

SgiHeader ParseHeader(ByteReader& r) {
  SgiHeader h;
  // Files that do not start with 474 are rejected.
  if (r.U16BE() != 474) Invalid();
  h.storage = r.U8();
  h.bpc = r.U8();
  h.dimension = r.U16BE();
  h.width = r.U16BE();
  h.height = r.U16BE();
  h.channels = r.U16BE();
  r.Seek(kHeaderSize);
  if (h.storage > 1 || (h.bpc != 1 && h.bpc != 2) || h.dimension < 1 || h.dimension > 3) Invalid();
  // A one-dimensional image is a single row, and below three dimensions there is a single channel.
  if (h.dimension < 2) h.height = 1;
  if (h.dimension < 3) h.channels = 1;
  // At most four channels are allowed, which keeps SchemeOf's index in range.
  if (h.width == 0 || h.height == 0 || h.channels == 0 || h.channels > 4) Invalid();
  return h;
}

uint8_t SchemeOf(unsigned channels) {
  static constexpr uint8_t kSchemes[] = {csG, csGA, csRGB, csRGBA};
  // channels is 1 to 4, as ParseHeader enforces.
  return kSchemes[channels - 1];
}

}  // namespace

bool TSGIGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    const SgiHeader h = ParseHeader(r);
    TImageProperties& p = properties_;
    p.Width = h.width;
    p.Height = h.height;
    p.ColorScheme = SchemeOf(h.channels);
    p.BitsPerSample = static_cast<uint8_t>(8 * h.bpc);
    p.SamplesPerPixel = static_cast<uint8_t>(h.channels);
    p.BitsPerPixel = static_cast<uint8_t>(p.BitsPerSample * p.SamplesPerPixel);
    p.Compression = h.storage == 1 ? ctRLE : ctNone;
    p.HasAlpha = h.channels == 2 || h.channels == 4;
    p.Options = ioBigEndian;
  });
}

void TSGIGraphic::LoadFromStream(TStream& stream) {
  RequireProperties(stream, kSGI);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> file = StreamBytes(stream, holder);
  ByteReader r(file, [] { Invalid(); });
  const SgiHeader h = ParseHeader(r);
  const size_t rowBytes = size_t{h.width} * h.bpc;
  const size_t rows = size_t{h.height} * h.channels;
  std::span<const uint8_t> offsets, lengths;
  if (h.storage == 1) {
    // Each table holds one 32-bit big-endian entry per row of each channel.
    offsets = r.Bytes(rows * 4);
    lengths = r.Bytes(rows * 4);
    // An item of one or two bytes gives at most 127 samples.
    if (uint64_t{rowBytes} * rows > uint64_t{file.size()} * 127) Invalid();
  } else if (rowBytes * rows > r.Remaining()) {
    Invalid();
  }

  TColorManager& cm = colorManager_;
  cm.SetSource(static_cast<uint8_t>(8 * h.bpc), static_cast<uint8_t>(h.channels),
               SchemeOf(h.channels), h.bpc == 2 ? uint32_t{coNeedByteSwap} : 0u);
  cm.SetTargetFromSource();
  PrepareBitmap(h.width, h.height);
  // One or two channels mean gray, with or without alpha, and take a gray palette.
  if (h.channels <= 2) SetPalette(cm.CreateGrayscalePalette(false));

  // One row of every channel; channel c of file row y is table entry c * height + y.
  std::vector<uint8_t> planes(rowBytes * h.channels);
  // The decoder is given the sample size of 1 or 2 bytes.
  TSGIRLEDecoder decoder(h.bpc);
  for (uint32_t y = 0; y < h.height; ++y) {
    const uint8_t* pointers[4] = {};
    for (uint32_t c = 0; c < h.channels; ++c) {
      const std::span<uint8_t> row(planes.data() + c * rowBytes, rowBytes);
      const size_t entry = size_t{c} * h.height + y;
      if (h.storage == 1) {
        ByteReader table(offsets.subspan(entry * 4, 4), [] { Invalid(); });
        ByteReader length(lengths.subspan(entry * 4, 4), [] { Invalid(); });
        const uint32_t offset = table.U32BE(), size = length.U32BE();
        // Offset and length are checked against the whole file.
        if (offset > file.size() || size > file.size() - offset) Invalid();
        decoder.Decode(file.subspan(offset, size), row);
        if (decoder.Produced() < rowBytes) Invalid();
      } else {
        // With width 100, bpc 1 and height 50, channel 1 row 3 is entry 53 at byte 512 + 5300.
        r.Seek(kHeaderSize + entry * rowBytes);
        const auto bytes = r.Bytes(rowBytes);
        std::copy(bytes.begin(), bytes.end(), row.begin());
      }
      pointers[c] = row.data();
    }
    // File row y fills bitmap row height − 1 − y.
    cm.ConvertRow(std::span(pointers, h.channels), ScanLine(static_cast<int>(h.height - 1 - y)),
                  h.width);
  }
}

}  // namespace pixolet
