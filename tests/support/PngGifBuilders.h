/*
 * MakePng writes the signature, an IHDR, the spec's extra chunks, one IDAT and an IEND. The IDAT
 * data runs from packed rows through EncodeImage, which splits Adam7 passes and filters each with
 * FilterRows, and then through Deflate; Chunk adds each chunk's length and CRC. MakeGif writes the
 * header, the logical screen, an optional global table and the raw extensions, then one image
 * descriptor with an optional local table. Its LZW data comes from LzwEncode or from the given
 * bytes, and SubBlocks cuts it into sub-blocks.
 */
#pragma once
// PNG and GIF files built byte by byte for the reader tests: exactly the file a test needs (any
// chunk, filter, interlace, CRC or LZW stream), so each case states its bytes. Tests that
// include this link ZLIB::ZLIB.

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/ByteWriters.h"

namespace pixolet::test {

// zlib compresses at level 6 into a buffer sized by compressBound, and the result is trimmed to
// the length compress2 reports, giving the zlib stream that IDAT holds.
inline Bytes Deflate(const Bytes& raw) {
  uLongf size = compressBound(raw.size());
  Bytes out(size);
  compress2(out.data(), &size, raw.data(), raw.size(), 6);
  out.resize(size);
  return out;
}

// A chunk with its length and CRC; crcDelta spoils the CRC.
inline Bytes Chunk(const std::string& type, const Bytes& data, uint32_t crcDelta = 0) {
  Bytes b;
  PutU32BE(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), type.begin(), type.end());
  b.insert(b.end(), data.begin(), data.end());
  // The CRC covers the four type bytes and the data but not the length, so type must have four
  // characters; the data step is skipped when the data is empty, as for IEND.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  // crcDelta is added with unsigned wraparound, so any nonzero value yields a wrong CRC.
  PutU32BE(b, static_cast<uint32_t>(crc) + crcDelta);
  return b;
}

inline Bytes Ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, uint8_t interlace = 0,
                  uint8_t compression = 0) {
  Bytes d;
  PutU32BE(d, w);
  PutU32BE(d, h);
  // After width and height come bit depth, colour type, compression method, a filter method fixed
  // at 0, and the interlace method.
  d.insert(d.end(), {depth, colorType, compression, 0, interlace});
  return d;
}

inline unsigned SamplesOf(uint8_t colorType) {
  // Samples per pixel: type 2 (RGB) gives 3, type 4 (gray with alpha) 2, type 6 (RGBA) 4, and
  // gray, palette or any other value 1.
  return colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
}

inline uint8_t PaethOf(int a, int b, int c) {
  // a is left, b above, c upper-left; the neighbour nearest to a+b-c wins, with ties going to a,
  // then b. For a=10, b=20, c=15: pa=5, pb=5, pc=0, so the result is 15.
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters rows (each of rowBytes) with one filter type, prefixing the type byte.
inline Bytes FilterRows(const Bytes& rows, size_t rowBytes, size_t bpp, uint8_t type) {
  Bytes out;
  // rowBytes 0 yields no rows, and integer division drops a trailing partial row.
  const size_t n = rowBytes == 0 ? 0 : rows.size() / rowBytes;
  for (size_t y = 0; y < n; ++y) {
    const uint8_t* cur = &rows[y * rowBytes];
    const uint8_t* prev = y ? &rows[(y - 1) * rowBytes] : nullptr;
    out.push_back(type);
    for (size_t i = 0; i < rowBytes; ++i) {
      // Bytes left of the first pixel or above the first row count as 0; bpp is whole bytes per
      // pixel, at least 1.
      const int a = i >= bpp ? cur[i - bpp] : 0, b = prev ? prev[i] : 0,
                c = (prev && i >= bpp) ? prev[i - bpp] : 0;
      int pred = 0;
      switch (type) {
        case 1:
          pred = a;
          break;
        case 2:
          pred = b;
          break;
        case 3:
          pred = (a + b) / 2;
          break;
        case 4:
          pred = PaethOf(a, b, c);
          break;
        // Type 0 and any unknown type predict 0, which leaves the bytes unchanged, though the type
        // byte is still written as given.
        default:
          break;
      }
      // The subtraction wraps modulo 256, which the decoder's addition undoes.
      out.push_back(static_cast<uint8_t>(cur[i] - pred));
    }
  }
  return out;
}

// Pixel i (bits wide) of a packed row.
inline unsigned GetBits(const uint8_t* row, size_t i, unsigned bits) {
  if (bits >= 8) return row[i * (bits / 8)];
  const size_t bit = i * bits;
  // Pixels pack from the high bit down. With 2 bits, pixel 5 starts at bit 10, which is byte 1,
  // shifted right by 8-2-2=4 and masked with 3.
  return (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
}

// The filtered data of a picture given as packed full rows: whole, or in the seven Adam7 passes.
inline Bytes EncodeImage(const Bytes& rows, uint32_t w, uint32_t h, unsigned bitsPerPixel,
                         bool adam7, uint8_t filter) {
  const size_t rowBytes = (static_cast<size_t>(w) * bitsPerPixel + 7) / 8;
  // Filters look back by whole bytes, so depths below 8 bits use 1.
  const size_t bpp = std::max(1u, bitsPerPixel / 8);
  if (!adam7) return FilterRows(rows, rowBytes, bpp, filter);
  // Each row holds start x, start y, step x and step y, in Adam7 pass order.
  static const uint32_t kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  Bytes out;
  for (const auto& p : kPass) {
    // Pass width: for w=5 in the second pass (start 4, step 8) it is (5-4+7)/8=1. An empty pass is
    // skipped entirely and gets no filter bytes.
    const uint32_t pw = w > p[0] ? (w - p[0] + p[2] - 1) / p[2] : 0;
    const uint32_t ph = h > p[1] ? (h - p[1] + p[3] - 1) / p[3] : 0;
    if (!pw || !ph) continue;
    const size_t passBytes = (static_cast<size_t>(pw) * bitsPerPixel + 7) / 8;
    // Zero-filled, because the OR below builds the packed rows of depths under 8 bits.
    Bytes pass(passBytes * ph, 0);
    for (uint32_t y = 0; y < ph; ++y)
      for (uint32_t x = 0; x < pw; ++x) {
        const uint8_t* src = &rows[(p[1] + y * p[3]) * rowBytes];
        const size_t sx = p[0] + x * p[2];
        uint8_t* dst = &pass[y * passBytes];
        if (bitsPerPixel >= 8) {
          const size_t b = bitsPerPixel / 8;
          std::copy_n(src + sx * b, b, dst + x * b);
        } else {
          const unsigned v = GetBits(src, sx, bitsPerPixel);
          const size_t bit = x * bitsPerPixel;
          dst[bit >> 3] |= static_cast<uint8_t>(v << (8 - bitsPerPixel - (bit & 7)));
        }
      }
    // Each pass is filtered on its own, so its first row has no row above.
    const Bytes f = FilterRows(pass, passBytes, bpp, filter);
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

struct PngSpec {
  uint32_t width = 1, height = 1;
  uint8_t depth = 8, colorType = 0, interlace = 0, filter = 0;
  Bytes rows;                 // packed full rows
  std::vector<Bytes> before;  // chunks between IHDR and IDAT
};

inline const uint8_t kPngSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

inline Bytes MakePng(const PngSpec& s) {
  Bytes f(kPngSignature, kPngSignature + 8);
  auto add = [&f](const Bytes& b) { f.insert(f.end(), b.begin(), b.end()); };
  add(Chunk("IHDR", Ihdr(s.width, s.height, s.depth, s.colorType, s.interlace)));
  for (const Bytes& c : s.before) add(c);
  // For palette type 3 this is just the depth, since SamplesOf gives 1.
  const unsigned bits = s.depth * SamplesOf(s.colorType);
  // Only interlace 1 selects Adam7; any other value encodes whole rows while IHDR still carries
  // that value.
  add(Chunk("IDAT",
            Deflate(EncodeImage(s.rows, s.width, s.height, bits, s.interlace == 1, s.filter))));
  add(Chunk("IEND", {}));
  return f;
}

// ---- GIF ----

// A GIF LZW encoder; clearWhenFull false lets the table fill up (a deferred clear).
inline Bytes LzwEncode(const Bytes& pixels, unsigned minCodeSize, bool clearWhenFull = true) {
  Bytes out;
  uint32_t acc = 0;
  unsigned nbits = 0;
  // clear and eoi are the two codes after the literals; minCodeSize 2 gives clear 4, eoi 5, first
  // free code 6 and a starting width of 3.
  unsigned width = minCodeSize + 1;
  const unsigned clear = 1u << minCodeSize, eoi = clear + 1;
  unsigned next = eoi + 1;
  std::map<std::pair<unsigned, uint8_t>, unsigned> dict;
  auto emit = [&](unsigned code) {
    // Codes are packed least significant bit first and whole bytes are flushed, so acc holds at
    // most 7 leftover bits plus one code of at most 12 bits.
    acc |= code << nbits;
    nbits += width;
    while (nbits >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      nbits -= 8;
    }
  };
  emit(clear);
  if (pixels.empty()) {
    emit(eoi);
  } else {
    // prefix is the code of the longest match so far, a single pixel at first; pixel values must
    // be below clear.
    unsigned prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
      const auto key = std::make_pair(prefix, pixels[i]);
      if (auto it = dict.find(key); it != dict.end()) {
        prefix = it->second;
        continue;
      }
      emit(prefix);
      if (next < 4096) {
        dict[key] = next++;
        // The width grows once next passes 2^width: at width 3, adding code 8 makes next 9 and the
        // width 4.
        if (next > (1u << width) && width < 12) ++width;
      } else if (clearWhenFull) {
        emit(clear);
        dict.clear();
        width = minCodeSize + 1;
        next = eoi + 1;
      }
      prefix = pixels[i];
    }
    emit(prefix);
    emit(eoi);
  }
  // Writes the last partial byte, with its upper bits zero.
  if (nbits) out.push_back(static_cast<uint8_t>(acc));
  return out;
}

inline Bytes SubBlocks(const Bytes& data) {
  Bytes out;
  // Each sub-block holds at most 255 bytes after its length byte, and a zero-length block ends the
  // data; empty data gives only that terminator.
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(i),
               data.begin() + static_cast<long>(i + n));
  }
  out.push_back(0);
  return out;
}

struct GifSpec {
  std::string version = "89a";
  uint16_t screenWidth = 0, screenHeight = 0;
  uint16_t width = 0, height = 0;
  unsigned globalBits = 2;  // 0: no global table
  Bytes globalTable;        // defaults to a ramp
  unsigned localBits = 0;
  Bytes localTable;
  bool interlaced = false;
  Bytes extensions;  // raw extension blocks before the image
  uint8_t minCodeSize = 2;
  Bytes pixels;  // in file order
  Bytes lzw;     // when not empty, used instead of encoding pixels
};

inline Bytes MakeGif(const GifSpec& s) {
  Bytes f = {'G', 'I', 'F'};
  f.insert(f.end(), s.version.begin(), s.version.end());
  // Writes 2^bits RGB entries. A given table is padded with zeros or cut to 3<<bits bytes, and an
  // empty one becomes a ramp.
  auto table = [&f](unsigned bits, const Bytes& given) {
    Bytes t = given;
    if (t.empty())
      for (unsigned i = 0; i < (1u << bits); ++i)
        t.insert(t.end(), {static_cast<uint8_t>(i * 10), static_cast<uint8_t>(i * 20 + 1),
                           static_cast<uint8_t>(i * 30 + 2)});
    t.resize(3u << bits);
    f.insert(f.end(), t.begin(), t.end());
  };
  PutU16LE(f, s.screenWidth);
  PutU16LE(f, s.screenHeight);
  // Bit 7 flags a global table and the low 3 bits hold bits-1, so bits must be 1 to 8; colour
  // resolution and sort flag stay 0. The two zeros after it are the background index and the
  // aspect ratio.
  f.push_back(static_cast<uint8_t>(s.globalBits ? 0x80 | (s.globalBits - 1) : 0));
  f.insert(f.end(), {0, 0});
  if (s.globalBits) table(s.globalBits, s.globalTable);
  f.insert(f.end(), s.extensions.begin(), s.extensions.end());
  // Image descriptor at left 0 and top 0; bit 0x40 only marks the rows as interlaced, so pixels
  // must already be in interlaced order.
  f.push_back(0x2C);
  PutU16LE(f, 0);
  PutU16LE(f, 0);
  PutU16LE(f, s.width);
  PutU16LE(f, s.height);
  f.push_back(static_cast<uint8_t>((s.localBits ? 0x80 | (s.localBits - 1) : 0) |
                                   (s.interlaced ? 0x40 : 0)));
  if (s.localBits) table(s.localBits, s.localTable);
  // The minimum code size is written as given, even when s.lzw replaces the encoded stream.
  f.push_back(s.minCodeSize);
  const Bytes data = s.lzw.empty() ? LzwEncode(s.pixels, s.minCodeSize) : s.lzw;
  const Bytes blocks = SubBlocks(data);
  f.insert(f.end(), blocks.begin(), blocks.end());
  // The trailer follows the single image.
  f.push_back(0x3B);
  return f;
}

}  // namespace pixolet::test
