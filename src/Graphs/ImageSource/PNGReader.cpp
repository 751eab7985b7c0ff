// The loader framework's PNG reader: chunks, the zlib stream of the IDAT chunks, the five
// filters, Adam7, and the reduction of every colour type to 8-bit or 24-bit lines.

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Graphs/Formats/PNGFilters.h"
#include "Graphs/Formats/PngLayout.h"
#include "Graphs/ImageSource/PNGCodec.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet::pngcodec {

namespace {

using namespace png;

// The checks behind "Invalid PNG data at line %d" (their numbers are listed in PNGLoader.h).
enum DataCheck {
  kHeaderChunk = 1,
  kDepthPair = 2,
  kZlibMethod = 3,
  kFilterType = 4,
  kTruncated = 5
};

[[noreturn]] void InvalidData(DataCheck check) {
  throw ELinearBitmap("Invalid PNG data at line " + std::to_string(static_cast<int>(check)));
}
[[noreturn]] void Fail(const char* message) {
  throw ELinearBitmap(message);
}
[[noreturn]] void CompressedError() {
  Fail("Error in compressed data");
}

struct Header : png::Layout {
  bool Gray() const { return colorType == kGray || colorType == kGrayAlpha; }
};

struct Chunk {
  uint32_t type = 0;
  std::span<const uint8_t> data;
  uint32_t crc = 0;  // as stored
  std::span<const uint8_t> typeBytes;
};

constexpr uint32_t kGAMA = Tag("gAMA");

Chunk ReadChunk(ByteReader& r) {
  Chunk c;
  const uint32_t length = r.U32BE();
  c.typeBytes = r.Bytes(4);
  c.type = ByteReader(c.typeBytes, [] { InvalidData(kTruncated); }).U32BE();
  if (length > 0x7FFFFFFF) InvalidData(kTruncated);
  c.data = r.Bytes(length);
  c.crc = r.U32BE();
  return c;
}

void CheckCrc(const Chunk& c) {
  uLong crc = crc32(0, c.typeBytes.data(), 4);
  if (!c.data.empty()) crc = crc32_z(crc, c.data.data(), c.data.size());
  if (crc != c.crc) Fail("CRC error");
}

Header ReadHeader(ByteReader& r) {
  const Chunk c = ReadChunk(r);
  if (c.type != kIHDR || c.data.size() != 13) InvalidData(kHeaderChunk);
  CheckCrc(c);
  ByteReader d(c.data, [] { InvalidData(kHeaderChunk); });
  Header h;
  h.width = d.U32BE();
  h.height = d.U32BE();
  h.depth = d.U8();
  h.colorType = d.U8();
  const uint8_t compression = d.U8(), filter = d.U8();
  h.interlace = d.U8();
  if (!DepthValid(h.colorType, h.depth)) InvalidData(kDepthPair);
  if (compression != 0 || filter != 0) Fail("Unsupported PNG data");
  if (h.interlace > 1) Fail("Unsupported interlacing method");
  if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFF || h.height > 0x7FFFFFFF ||
      uint64_t{h.width} * h.height > static_cast<uint64_t>(kMaxBitmapPixels))
    Fail("Invalid bitmap size");
  return h;
}

// What the chunk walk collects: the palette as blue, green, red, and the joined image data.
struct Contents {
  std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0);
  std::vector<uint8_t> idat;
  size_t end = 0;  // bytes up to the end of IEND
};

Contents ReadChunks(ByteReader& r, const Header& h) {
  Contents c;
  for (;;) {
    if (r.AtEnd()) InvalidData(kTruncated);
    const Chunk chunk = ReadChunk(r);
    if (chunk.type == kIHDR) InvalidData(kHeaderChunk);
    const bool critical = (chunk.typeBytes[0] & 0x20) == 0;
    const bool known =
        chunk.type == kPLTE || chunk.type == kIDAT || chunk.type == kIEND || chunk.type == kGAMA;
    if (!known) {
      if (critical) Fail("Unsupported PNG data");
      continue;  // ancillary chunks the reader does not use are skipped unread
    }
    CheckCrc(chunk);
    if (chunk.type == kIEND) break;
    if (chunk.type == kIDAT) {
      c.idat.insert(c.idat.end(), chunk.data.begin(), chunk.data.end());
    } else if (chunk.type == kPLTE && !h.Gray()) {
      const size_t entries = std::min<size_t>(chunk.data.size() / 3, 256);
      for (size_t i = 0; i < entries; ++i) {
        c.palette[3 * i] = chunk.data[3 * i + 2];
        c.palette[3 * i + 1] = chunk.data[3 * i + 1];
        c.palette[3 * i + 2] = chunk.data[3 * i];
      }
    }
  }
  c.end = r.Position();
  return c;
}

// ---- The zlib stream --------------------------------------------------------------------------

// Raw inflate behind a zlib header read here, so that a wrong method, a damaged stream and a
// wrong Adler-32 give their own messages.
class ImageData {
 public:
  explicit ImageData(const std::vector<uint8_t>& data) {
    if (data.size() < 2) CompressedError();
    const unsigned cmf = data[0], flg = data[1];
    if ((cmf & 0x0F) != 8) InvalidData(kZlibMethod);
    if ((cmf >> 4) > 7 || (cmf << 8 | flg) % 31 != 0 || (flg & 0x20) != 0) CompressedError();
    if (inflateInit2(&z_, -15) != Z_OK) Fail("Out of memory");
    z_.next_in = const_cast<Bytef*>(data.data() + 2);
    z_.avail_in = static_cast<uInt>(std::min<size_t>(data.size() - 2, UINT32_MAX));
  }
  ~ImageData() { inflateEnd(&z_); }
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;

  // Fills the whole target or throws.
  void Read(uint8_t* target, size_t size) {
    z_.next_out = target;
    z_.avail_out = static_cast<uInt>(size);
    while (z_.avail_out > 0) {
      if (ended_) CompressedError();  // the stream ends before the picture
      const int status = inflate(&z_, Z_SYNC_FLUSH);
      if (status == Z_STREAM_END) {
        ended_ = true;
      } else if (status != Z_OK) {
        CompressedError();  // damaged data, or no more input (Z_BUF_ERROR)
      }
    }
    adler_ = adler32_z(adler_, target, size);
  }

  // Reads the rest of the stream and compares its Adler-32.
  void Finish() {
    std::vector<uint8_t> rest(1 << 14);
    while (!ended_) {
      z_.next_out = rest.data();
      z_.avail_out = static_cast<uInt>(rest.size());
      const int status = inflate(&z_, Z_SYNC_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) CompressedError();
      ended_ = status == Z_STREAM_END;
      adler_ = adler32_z(adler_, rest.data(), rest.size() - z_.avail_out);
    }
    if (z_.avail_in < 4) Fail("Adler32 error");
    const uint8_t* p = z_.next_in;
    const uint32_t stored =
        uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    if (stored != adler_) Fail("Adler32 error");
  }

 private:
  z_stream z_{};
  bool ended_ = false;
  uLong adler_ = adler32(0, nullptr, 0);
};

// ---- Lines ------------------------------------------------------------------------------------

// A 16-bit sample rounded to 8 bits.
inline uint8_t Reduce16(const uint8_t* p) {
  return static_cast<uint8_t>(((uint32_t{p[0]} << 8 | p[1]) * 255 + 32767) / 65535);
}

// Turns count raw pixels into bitmap pixels: one byte (index or gray) or blue, green, red.
void ConvertLine(const Header& h, const uint8_t* s, uint32_t count, uint8_t* d) {
  const bool wide = h.depth == 16;
  switch (h.colorType) {
    case kGray:
    case kPalette:
      if (h.depth < 8) {
        const unsigned bits = h.depth, mask = (1u << bits) - 1;
        // Gray spreads over 0..255 (the gray ramp); indices stay as they are.
        const unsigned scale = h.colorType == kGray ? 255 / mask : 1;
        for (uint32_t x = 0; x < count; ++x) {
          const size_t bit = size_t{x} * bits;
          d[x] = static_cast<uint8_t>(((s[bit >> 3] >> (8 - bits - (bit & 7))) & mask) * scale);
        }
      } else if (wide) {
        for (uint32_t x = 0; x < count; ++x) d[x] = Reduce16(s + 2 * x);
      } else {
        std::memcpy(d, s, count);
      }
      return;
    case kGrayAlpha:  // the alpha sample is dropped
      for (uint32_t x = 0; x < count; ++x) d[x] = wide ? Reduce16(s + 4 * x) : s[2 * x];
      return;
    default: {  // RGB, and RGB with alpha without its alpha sample
      const unsigned step = h.BitsPerPixel() / 8;
      if (wide) {
        for (uint32_t x = 0; x < count; ++x, s += step, d += 3)
          d[0] = Reduce16(s + 4), d[1] = Reduce16(s + 2), d[2] = Reduce16(s);
      } else {
        for (uint32_t x = 0; x < count; ++x, s += step, d += 3)
          d[0] = s[2], d[1] = s[1], d[2] = s[0];
      }
      return;
    }
  }
}

void DecodeLines(const Header& h, ImageData& data, TLinearBitmap& bitmap) {
  const size_t bpp = std::max(1u, h.BitsPerPixel() / 8);
  const size_t pixelBytes = bitmap.PixelFormat() == TPixelFormat::pf8bit ? 1 : 3;
  const size_t lineBytes = h.RowBytes(h.width);
  std::vector<uint8_t> lineA(lineBytes + 1), lineB(lineBytes + 1);
  std::vector<uint8_t> converted(h.interlace ? size_t{h.width} * pixelBytes : 0);
  for (const Pass& p : h.Passes()) {
    const uint32_t w = PassSize(h.width, p.x0, p.dx), rows = PassSize(h.height, p.y0, p.dy);
    if (w == 0 || rows == 0) continue;
    const size_t n = h.RowBytes(w);
    std::fill_n(lineB.begin(), n + 1, 0);  // the line above the first counts as zeros
    uint8_t *cur = lineA.data(), *prev = lineB.data();
    for (uint32_t row = 0; row < rows; ++row) {
      data.Read(cur, n + 1);
      if (!PngUnfilter(cur[0], cur + 1, prev + 1, n, static_cast<unsigned>(bpp)))
        InvalidData(kFilterType);
      uint8_t* line = bitmap.ScanLine(static_cast<int>(p.y0 + row * p.dy));
      if (p.dx == 1) {
        ConvertLine(h, cur + 1, w, line);
      } else {
        ConvertLine(h, cur + 1, w, converted.data());
        for (uint32_t i = 0; i < w; ++i)
          std::memcpy(line + (p.x0 + size_t{i} * p.dx) * pixelBytes,
                      converted.data() + size_t{i} * pixelBytes, pixelBytes);
      }
      std::swap(cur, prev);
    }
  }
}

}  // namespace

void ReadPng(TStream& stream, TLinearBitmap& bitmap) {
  const int64_t start = stream.Position();
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) Fail("Invalid PNG header");
  ByteReader r(bytes.subspan(8), [] { InvalidData(kTruncated); });
  const Header h = ReadHeader(r);
  const Contents contents = ReadChunks(r, h);
  // The compressed data must be able to hold the picture before it is allocated.
  if (!h.FitsCompressedSize(contents.idat.size())) CompressedError();

  ImageData data(contents.idat);
  const bool eightBit = h.Gray() || h.colorType == kPalette;
  bitmap.New(static_cast<int>(h.width), static_cast<int>(h.height),
             eightBit ? TPixelFormat::pf8bit : TPixelFormat::pf24bit);
  if (eightBit) {
    const auto& palette = h.Gray() ? GrayRampPalette() : contents.palette;
    std::memcpy(bitmap.Palette(), palette.data(), 768);
  }
  DecodeLines(h, data, bitmap);
  data.Finish();
  stream.SetPosition(start + 8 + static_cast<int64_t>(contents.end));
}

}  // namespace pixolet::pngcodec
