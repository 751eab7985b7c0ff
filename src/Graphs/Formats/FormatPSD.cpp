/*
 * Reads the composite image of a Photoshop file. ParseHeader checks the fixed header, and
 * DescribeMode turns the colour mode and channel count into a colour scheme and a count of
 * channels to decode. ParseHeader then skips three length-prefixed sections and stops at the
 * compression word. ChannelReader finds where each decoded channel's rows begin, then hands out
 * one row of one channel per call. LoadFromStream fetches a row of every used channel for each
 * scan line and passes the planes to the colour manager.
 */
#include "Graphs/Formats/FormatPSD.h"

#include <algorithm>
#include <vector>

#include "Graphs/Decoders/ExpansionLimits.h"
#include "Graphs/Decoders/PackbitsDecoder.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

constexpr std::string_view kPSD = "PSD";

[[noreturn]] void Invalid() {
  ThrowInvalid(kPSD);
}

enum PsdMode : uint16_t {
  pmBitmap = 0,
  pmGray = 1,
  pmIndexed = 2,
  pmRGB = 3,
  pmCMYK = 4,
  pmMultichannel = 7,
  pmDuotone = 8,
  pmLab = 9,
};

struct PsdHeader {
  uint16_t channels = 0;  // in the file
  uint32_t width = 0, height = 0;
  uint16_t depth = 0, mode = 0;
  std::span<const uint8_t> colorData;
  size_t imageData = 0;  // the compression word
  uint16_t compression = 0;
  uint8_t scheme = csUnknown;
  uint8_t used = 0;  // channels decoded
};

// The scheme a colour mode gives and how many channels it takes.
void DescribeMode(PsdHeader& h) {
  // Extra channels are never decoded: an RGB file of five channels becomes RGBA with four channels
  // used.
  const uint8_t channels = static_cast<uint8_t>(std::min<uint16_t>(h.channels, 4));
  switch (h.mode) {
    case pmBitmap:
      if (h.depth != 1) Invalid();
      // Bitmap mode, once its depth of 1 is confirmed, is decoded as one gray channel.
      [[fallthrough]];
    case pmGray:
    case pmDuotone:
      h.scheme = csG;
      h.used = 1;
      break;
    case pmIndexed:
      if (h.depth != 8) Invalid();
      h.scheme = csIndexed;
      h.used = 1;
      break;
    case pmRGB:
    case pmMultichannel:
      if (channels < 3) {
        if (h.mode == pmRGB) Invalid();
        h.scheme = csG;  // a multichannel file of one or two channels shows its first
        h.used = 1;
      } else {
        h.scheme = channels > 3 ? csRGBA : csRGB;
        h.used = channels;
      }
      break;
    case pmCMYK:
      if (channels < 4) Invalid();
      h.scheme = csCMYK;
      h.used = 4;
      break;
    case pmLab:
      if (channels < 3) Invalid();
      h.scheme = csCIELab;
      h.used = 3;
      break;
    default:
      Invalid();
  }
  // A depth of 1 is accepted only in bitmap mode.
  if (h.depth == 1 && h.mode != pmBitmap) Invalid();
}

// The 26-byte header and the three length-prefixed sections before the image data.
PsdHeader ParseHeader(ByteReader& r) {
  PsdHeader h;
  if (r.Text(4) != "8BPS" || r.U16BE() != 1) Invalid();
  r.Skip(6);
  h.channels = r.U16BE();
  h.height = r.U32BE();
  h.width = r.U32BE();
  h.depth = r.U16BE();
  h.mode = r.U16BE();
  if (h.channels < 1 || h.channels > 56 || h.width == 0 || h.height == 0 || h.width > 300000 ||
      h.height > 300000)
    Invalid();
  if (h.depth != 1 && h.depth != 8 && h.depth != 16) Invalid();
  DescribeMode(h);
  // The colour-mode data is kept as a view into the file and later serves as the palette of
  // indexed pictures.
  h.colorData = r.Bytes(r.U32BE());
  r.Skip(r.U32BE());  // image resources
  r.Skip(r.U32BE());  // layer and mask information
  // imageData marks the compression word, so ChannelReader seeks two bytes further to reach the
  // data.
  h.imageData = r.Position();
  h.compression = r.U16BE();
  // Values 2 and 3 pass here so that properties can be read, but LoadFromStream refuses them.
  if (h.compression > 3) Invalid();
  return h;
}

// Where each used channel's rows lie and how a row is unpacked.
class ChannelReader {
 public:
  ChannelReader(std::span<const uint8_t> bytes, const PsdHeader& h, size_t rowBytes)
      : bytes_(bytes), rowBytes_(rowBytes), packed_(h.compression == 1) {
    ByteReader r(bytes, [] { Invalid(); });
    r.Seek(h.imageData + 2);
    // The byte-count table has an entry for every row of every channel in the file, including
    // channels that are not decoded.
    const uint64_t rows = uint64_t{h.channels} * h.height;
    if (packed_) {
      if (rows * 2 > r.Remaining()) Invalid();
      counts_ = r.Bytes(static_cast<size_t>(rows * 2));
      // Beyond the pixel limit whatever the data: the limit's own message.
      if (uint64_t{h.width} * h.height > static_cast<uint64_t>(kMaxBitmapPixels))
        throw EOutOfResources("Out of system resources");
      // Rows cut short decode as far as they go, but the packed data must be able to fill the
      // picture at PackBits' largest expansion.
      if (uint64_t{h.used} * h.height * rowBytes >
          SaturatingMultiply(r.Remaining(), kMaxPackBitsRatio))
        Invalid();
      // Packed channels follow one another, so channel c starts after all byte counts of earlier
      // channels. With a height of 2 and counts 10, 12, 8, 9, channel 1 starts 22 bytes after
      // channel 0.
      size_t offset = r.Position();
      for (unsigned c = 0; c < h.used; ++c) {
        cursor_.push_back(offset);
        for (uint32_t y = 0; y < h.height; ++y) offset += Count(c * h.height + y);
      }
    } else {
      // Raw channels lie at fixed strides of height × rowBytes, and the check above keeps every
      // copy in NextRow within the data.
      if (uint64_t{h.used} * h.height * rowBytes > r.Remaining()) Invalid();
      for (unsigned c = 0; c < h.used; ++c)
        cursor_.push_back(r.Position() + static_cast<size_t>(c) * h.height * rowBytes);
    }
  }

  // The next row of channel c.
  void NextRow(unsigned c, std::span<uint8_t> row) {
    size_t& at = cursor_[c];
    if (!packed_) {
      std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(at), rowBytes_, row.begin());
      at += rowBytes_;
      return;
    }
    // Channel c's row k uses count entry c × height + k, and rowOf_ tracks k separately for each
    // channel.
    const size_t count = Count(c * height_ + rowOf_[c]++);
    std::fill(row.begin(), row.end(), 0);
    // Data cut short decodes as far as it goes.
    const size_t begin = std::min(at, bytes_.size());
    // begin is clamped to the data size, so a cursor past the end decodes nothing and the row
    // stays zero.
    decoder_.Decode(bytes_.subspan(begin, std::min(count, bytes_.size() - begin)), row);
    at += count;
  }

  // This must be called before NextRow reads packed data, because it sizes rowOf_ from the cursors
  // the constructor built.
  void SetHeight(uint32_t height) {
    height_ = height;
    rowOf_.assign(cursor_.size(), 0);
  }

 private:
  // Each row count is a 16-bit big-endian value.
  size_t Count(size_t k) const { return size_t{counts_[2 * k]} << 8 | counts_[2 * k + 1]; }

  std::span<const uint8_t> bytes_;
  size_t rowBytes_;
  bool packed_;
  std::span<const uint8_t> counts_;
  std::vector<size_t> cursor_;
  std::vector<uint32_t> rowOf_;
  uint32_t height_ = 0;
  TPackbitsRLEDecoder decoder_;
};

}  // namespace

bool TPSDGraphic::ReadProperties(TStream& stream, int imageIndex) {
  return ParseProperties(stream, imageIndex, [&](ByteReader& r) {
    const PsdHeader h = ParseHeader(r);
    TImageProperties& p = properties_;
    p.Width = static_cast<int32_t>(h.width);
    p.Height = static_cast<int32_t>(h.height);
    p.ColorScheme = h.scheme;
    p.BitsPerSample = static_cast<uint8_t>(h.depth);
    p.SamplesPerPixel = h.used;
    p.BitsPerPixel = static_cast<uint8_t>(h.depth * h.used);
    // Compression codes 2 and 3 are both reported as ctLZ77.
    p.Compression = h.compression == 0 ? ctNone : h.compression == 1 ? ctPackedBits : ctLZ77;
    // The zero-is-white flag is set only for bitmap mode.
    p.Options = ioBigEndian | (h.mode == pmBitmap ? ioZeroIsWhite : 0u);
    p.HasAlpha = h.scheme == csRGBA;
  });
}

void TPSDGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  RequireProperties(stream, kPSD);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
  ByteReader r(bytes, [] { Invalid(); });
  const PsdHeader h = ParseHeader(r);
  if (h.compression > 1) ThrowUnsupported(kPSD);  // zip, with or without prediction

  TColorManager& cm = colorManager_;
  // 16-bit samples are byte-swapped, and Lab takes the byte-range option.
  cm.SetSource(static_cast<uint8_t>(h.depth), h.used, h.scheme,
               (h.depth == 16 ? uint32_t{coNeedByteSwap} : 0u) |
                   (h.scheme == csCIELab ? uint32_t{coLabByteRange} : 0u));
  cm.SetTargetFromSource();

  // A width of 10 gives 2 bytes at depth 1, 10 bytes at depth 8 and 20 bytes at depth 16.
  const size_t rowBytes = (size_t{h.width} * h.depth + 7) / 8;
  ChannelReader channels(bytes, h, rowBytes);
  channels.SetHeight(h.height);
  PrepareBitmap(static_cast<int>(h.width), static_cast<int>(h.height));
  if (h.scheme == csIndexed) {
    // 768 bytes of colour data give 256 entries. Empty data falls back to a gray palette, and
    // either palette is then padded to 256 entries.
    const unsigned count = static_cast<unsigned>(std::min<size_t>(h.colorData.size() / 3, 256));
    std::vector<TRGBQuad> palette = count
                                        ? cm.CreateColorPalette(h.colorData, count, 3, false, true)
                                        : cm.CreateGrayscalePalette(false);
    palette.resize(256);
    SetPalette(std::move(palette));
  } else if (h.scheme == csG) {
    // The palette is inverted only for bitmap mode.
    SetPalette(cm.CreateGrayscalePalette(h.mode == pmBitmap));
  }

  // planes points into rows, which are never resized afterwards, so the pointers stay valid for
  // the whole loop.
  std::vector<std::vector<uint8_t>> rows(h.used, std::vector<uint8_t>(rowBytes));
  std::vector<const uint8_t*> planes;
  for (const auto& row : rows) planes.push_back(row.data());
  for (uint32_t y = 0; y < h.height; ++y) {
    for (unsigned c = 0; c < h.used; ++c) {
      channels.NextRow(c, rows[c]);
      // Photoshop stores ink amounts inverted (0 is full ink).
      if (h.scheme == csCMYK)
        for (uint8_t& v : rows[c]) v = static_cast<uint8_t>(~v);
    }
    cm.ConvertRow(planes, ScanLine(static_cast<int>(y)), h.width);
  }
  // The stream is left just past the bytes that were read.
  stream.SetPosition(start + static_cast<int64_t>(bytes.size()));
}

}  // namespace pixolet
