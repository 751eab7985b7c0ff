/*
 * Reads RLA pictures. ParseHeader takes the active window, the channel counts, the revision and
 * the channel description from a fixed 740-byte header. ReadProperties reports the resulting
 * layout. LoadFromStream then follows the table of line offsets, decodes each colour and matte
 * channel of a line, and interleaves its byte planes into samples. Each line is written with the
 * first one at the bottom of the bitmap.
 */
#include "Graphs/Formats/FormatRLA.h"

#include <vector>

#include "Graphs/Decoders/RLADecoder.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kRLA = "RLA";
constexpr size_t kHeaderSize = 740;

[[noreturn]] void Invalid() {
  ThrowInvalid(kRLA);
}

struct RlaHeader {
  uint32_t width = 0, height = 0;
  uint16_t colorChannels = 0, matteChannels = 0, auxChannels = 0;
  uint16_t colorBits = 0, matteBits = 0, auxBits = 0;

  // Colour channels plus at most one matte channel; auxiliary channels never count.
  unsigned Samples() const { return colorChannels + (matteChannels ? 1u : 0u); }
  unsigned Bits() const { return colorBits; }
};

int16_t I16(ByteReader& r) {
  return static_cast<int16_t>(r.U16BE());
}

RlaHeader ParseHeader(ByteReader& r) {
  RlaHeader h;
  // Only the active window at offset 8 sets the picture size.
  r.Seek(8);  // the full window; the active window holds the pixels
  const int left = I16(r), right = I16(r), bottom = I16(r), top = I16(r);
  r.Skip(4);  // frame, storage type
  h.colorChannels = r.U16BE();
  h.matteChannels = r.U16BE();
  h.auxChannels = r.U16BE();
  if (r.U16BE() != 0xFFFE) Invalid();
  r.Seek(580);
  const std::string_view description = r.Text(3);
  if (description != "rgb" && description != "xyz") Invalid();
  r.Seek(658);
  h.colorBits = r.U16BE();
  r.Skip(2);
  h.matteBits = r.U16BE();
  r.Skip(2);
  h.auxBits = r.U16BE();
  r.Seek(kHeaderSize);
  if (right < left || top < bottom) Invalid();
  // left 0 and right 639 give a width of 640.
  h.width = static_cast<uint32_t>(right - left + 1);
  h.height = static_cast<uint32_t>(top - bottom + 1);
  if (h.colorChannels != 1 && h.colorChannels != 3) Invalid();
  if (h.matteChannels > 1 || h.auxChannels > 16) Invalid();
  return h;
}

// The bytes of one sample of a channel of the given depth (0 for a depth not decoded).
unsigned SampleBytes(unsigned bits) {
  return bits == 8 ? 1 : bits == 16 ? 2 : 0;
}

}  // namespace

bool TRLAGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    const RlaHeader h = ParseHeader(r);
    TImageProperties& p = properties_;
    p.Width = static_cast<int32_t>(h.width);
    p.Height = static_cast<int32_t>(h.height);
    p.HasAlpha = h.matteChannels > 0;
    p.ColorScheme =
        h.colorChannels == 1 ? (p.HasAlpha ? csGA : csG) : (p.HasAlpha ? csRGBA : csRGB);
    p.BitsPerSample = static_cast<uint8_t>(h.colorBits);
    p.SamplesPerPixel = static_cast<uint8_t>(h.Samples());
    p.BitsPerPixel = static_cast<uint8_t>(h.colorBits * h.Samples());
    p.Compression = ctRLE;
    p.Options = ioBigEndian;
  });
}

void TRLAGraphic::LoadFromStream(TStream& stream) {
  RequireProperties(stream, kRLA);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> file = StreamBytes(stream, holder);
  ByteReader r(file, [] { Invalid(); });
  const RlaHeader h = ParseHeader(r);
  const unsigned colorBytes = SampleBytes(h.colorBits);
  // Without a matte channel, matteBytes takes the colour size so that the depth check passes.
  const unsigned matteBytes = h.matteChannels ? SampleBytes(h.matteBits) : colorBytes;
  if (colorBytes == 0 || matteBytes != colorBytes) ThrowUnsupported(kRLA);
  // One 32-bit offset is read for each line.
  const std::span<const uint8_t> offsets = r.Bytes(size_t{h.height} * 4);
  // Two coded bytes give at most 128 samples: a file too small for the picture is refused
  // before the bitmap is allocated.
  if (uint64_t{h.width} * h.height * h.Samples() * colorBytes > uint64_t{file.size()} * 64)
    Invalid();

  TColorManager& cm = colorManager_;
  cm.SetSource(static_cast<uint8_t>(8 * colorBytes), static_cast<uint8_t>(h.Samples()),
               properties_.ColorScheme, colorBytes == 2 ? uint32_t{coNeedByteSwap} : 0u);
  cm.SetTargetFromSource();
  PrepareBitmap(static_cast<int>(h.width), static_cast<int>(h.height));
  if (h.colorChannels == 1) SetPalette(cm.CreateGrayscalePalette(false));

  const size_t planeBytes = size_t{h.width} * colorBytes;
  std::vector<uint8_t> coded(planeBytes), planes(planeBytes * h.Samples());
  TRLADecoder decoder;
  ByteReader table(offsets, [] { Invalid(); });
  for (uint32_t y = 0; y < h.height; ++y) {
    ByteReader line(file, [] { Invalid(); });
    // Every line is located independently through its own table entry.
    line.Seek(table.U32BE());
    const uint8_t* pointers[4] = {};
    for (unsigned c = 0; c < h.Samples(); ++c) {
      // Only Samples() channels are read, so any auxiliary channels after them are never decoded.
      const auto data = line.Bytes(line.U16BE());
      decoder.Decode(data, coded);
      // A channel that decodes to fewer bytes than a full plane is rejected.
      if (decoder.Produced() < planeBytes) Invalid();
      // Byte planes, most significant first, become big-endian samples.
      uint8_t* plane = planes.data() + c * planeBytes;
      // With width 2 and 16 bits, coded [h0, h1, l0, l1] becomes [h0, l0, h1, l1].
      for (size_t x = 0; x < h.width; ++x)
        for (unsigned b = 0; b < colorBytes; ++b)
          plane[x * colorBytes + b] = coded[b * h.width + x];
      pointers[c] = plane;
    }
    // Table line y fills bitmap row height − 1 − y.
    cm.ConvertRow(std::span(pointers, h.Samples()), ScanLine(static_cast<int>(h.height - 1 - y)),
                  h.width);
  }
}

}  // namespace pixolet
