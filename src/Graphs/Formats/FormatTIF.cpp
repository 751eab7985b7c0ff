/*
 * Decodes the first image of a TIFF file held wholly in memory. ReadTIFFProperties parses the
 * header and first directory into a Directory of entries whose values lie inside the file, then
 * fills the public properties and the TDirectory that the decoding steps read. DecodeTIFF sends
 * JPEG files to DecodeJPEGStrips and all others to DecodeStrips; both call DescribeColors to set
 * the colour manager's source, check that the strips' data can yield the claimed picture before
 * PrepareColors allocates the bitmap, and then convert row by row. DecodeStrip decompresses one
 * strip into a buffer, which is zero-filled where short, unless interleaved 8- or 16-bit RGB(A)
 * qualifies for a direct pass. Tiled pictures load no pixels.
 */
#include "Graphs/Formats/FormatTIF.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <libdeflate.h>
// clang-format on

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__SSE2__) && defined(__x86_64__)
// Set only when building for x86-64 with SSE2; it enables the vector path in Rgb8Rows.
#define TIF_SSE2 1
#include <emmintrin.h>
#endif

#include "Graphs/ColorManager.h"
#include "Graphs/Decoders/CCITTDecoder.h"
#include "Graphs/Decoders/ExpansionLimits.h"
#include "Graphs/Decoders/LZ77Decoder.h"
#include "Graphs/Decoders/PackbitsDecoder.h"
#include "Graphs/Decoders/TIFFLZWDecoder.h"
#include "Graphs/Decoders/ThunderDecoder.h"
#include "Graphs/Formats/FormatJPG.h"
#include "platform/graphics/ByteReader.h"
#include "platform/graphics/DecodeLimits.h"

namespace pixolet {

namespace {

// A whole strip inflated in one call: libdeflate does this about a third faster than zlib's
// streaming inflate, which stays for strips that are damaged, cut short or longer than the
// picture (it decodes what is there). nullopt sends the strip to zlib.
std::optional<size_t> InflateWholeStrip(std::span<const uint8_t> raw, std::span<uint8_t> target) {
  struct Free {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  // thread_local: each thread allocates its own decompressor on first use and frees it at thread
  // exit; a failed allocation leaves it null and sends every strip to zlib.
  thread_local std::unique_ptr<libdeflate_decompressor, Free> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) return std::nullopt;
  size_t produced = 0;
  // With a produced-size pointer, libdeflate accepts output shorter than target but fails when the
  // stream needs more room than target or is damaged; any failure gives nullopt.
  if (libdeflate_zlib_decompress(decompressor.get(), raw.data(), raw.size(), target.data(),
                                 target.size(), &produced) != LIBDEFLATE_SUCCESS)
    return std::nullopt;
  return produced;
}

constexpr const char* kTIFF = "TIFF";

// TIFF compression tags.
enum : uint16_t {
  kNone = 1,
  kCCITTRLE = 2,
  kCCITTFax3 = 3,
  kCCITTFax4 = 4,
  kLZW = 5,
  kOJPEG = 6,
  kJPEG = 7,
  kAdobeDeflate = 8,
  kCCITTRLEW = 32771,
  kPackBits = 32773,
  kThunderScan = 32809,
  kDeflate = 32946,
};

// Photometric interpretations.
enum : uint16_t {
  kWhiteIsZero = 0,
  kBlackIsZero = 1,
  kRGB = 2,
  kPalette = 3,
  kSeparated = 5,
  kYCbCr = 6,
  kCIELab = 8,
  kICCLab = 9,
};

// Maps the file's compression tag to the properties' code by a linear scan; both deflate tags give
// ctLZ77 and any tag not listed gives ctUnknown.
uint8_t CompressionCode(uint32_t tag) {
  static constexpr std::pair<uint32_t, uint8_t> kMap[] = {
      {1, ctNone},
      {2, ctFaxRLE},
      {3, ctFax3},
      {4, ctFax4},
      {5, ctLZW},
      {6, ctOJPEG},
      {7, ctJPEG},
      {8, ctLZ77},
      {32946, ctLZ77},
      {32766, ctNext},
      {32771, ctFaxRLEW},
      {32773, ctPackedBits},
      {32809, ctThunderscan},
      {32895, ctIT8CTPAD},
      {32896, ctIT8LW},
      {32897, ctIT8MP},
      {32898, ctIT8BL},
      {32908, ctPixarFilm},
      {32909, ctPixarLog},
      {32947, ctDCS},
      {34661, ctJBIG},
  };
  for (const auto& [tiff, code] : kMap)
    if (tiff == tag) return code;
  return ctUnknown;
}

// DecodeStrip handles every compression listed here except JPEG, which DecodeJPEGStrips takes;
// Fax4 and old-style JPEG are absent, so DecodeTIFF refuses them as unsupported.
bool IsDecoded(uint16_t compression) {
  switch (compression) {
    case kNone:
    case kCCITTRLE:
    case kCCITTFax3:
    case kLZW:
    case kJPEG:
    case kAdobeDeflate:
    case kCCITTRLEW:
    case kPackBits:
    case kThunderScan:
    case kDeflate:
      return true;
    default:
      return false;
  }
}

// Fax4 is left out; these three are the ones whose DecodeStrip decoders take the bit-reversal flag
// themselves instead of getting reversed bytes.
bool IsCcitt(uint16_t compression) {
  return compression == kCCITTRLE || compression == kCCITTFax3 || compression == kCCITTRLEW;
}

// One directory entry; the value lies at offset within the file (checked on parsing).
struct Entry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  size_t offset = 0;
};

// Bytes per element of each field type; unknown types give 0, which makes ReadDirectory skip the
// entry.
unsigned TypeSize(uint16_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 6:  // SBYTE
    case 7:  // UNDEFINED
      return 1;
    case 3:  // SHORT
    case 8:  // SSHORT
      return 2;
    case 4:   // LONG
    case 9:   // SLONG
    case 11:  // FLOAT
    case 13:  // IFD
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
    case 12:  // DOUBLE
      return 8;
    default:
      return 0;
  }
}

// Entries of one directory over the whole file's bytes; values are read on demand in the file's
// byte order.
class Directory {
 public:
  Directory(std::span<const uint8_t> data, bool bigEndian) : data_(data), be_(bigEndian) {}

  void Add(const Entry& e) { entries_.push_back(e); }
  const Entry* Find(uint16_t tag) const {
    // When a tag repeats, the first entry wins.
    for (const Entry& e : entries_)
      if (e.tag == tag && e.count > 0) return &e;
    return nullptr;
  }
  // Element i of an integer entry.
  uint32_t Value(const Entry& e, size_t i) const {
    // Callers must keep i below count. 8-byte types give 0, and signed types come back as their
    // unsigned bit pattern.
    const uint8_t* p = data_.data() + e.offset;
    switch (TypeSize(e.type)) {
      case 1:
        return p[i];
      case 2:
        p += 2 * i;
        return be_ ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
      case 4:
        p += 4 * i;
        return be_ ? (uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3])
                   : (uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0]);
      default:
        return 0;
    }
  }
  uint32_t Get(uint16_t tag, uint32_t fallback) const {
    const Entry* e = Find(tag);
    // FLOAT and 8-byte types give the fallback, so a width stored as RATIONAL reads as the
    // fallback value.
    return e && TypeSize(e->type) <= 4 && e->type != 11 ? Value(*e, 0) : fallback;
  }
  std::vector<uint64_t> Values(uint16_t tag) const {
    std::vector<uint64_t> out;
    if (const Entry* e = Find(tag); e && TypeSize(e->type) <= 4) {
      out.reserve(e->count);
      for (uint32_t i = 0; i < e->count; ++i) out.push_back(Value(*e, i));
    }
    return out;
  }
  float Rational(uint16_t tag, size_t i, float fallback) const {
    const Entry* e = Find(tag);
    if (!e || e->type != 5 || i >= e->count) return fallback;
    // A RATIONAL is two LONGs, so a copy of the entry typed LONG reads numerator and denominator
    // at 2i and 2i+1: 72/1 gives 72.0, a zero denominator gives the fallback.
    Entry part = *e;
    part.type = 4;
    const uint32_t num = Value(part, 2 * i), den = Value(part, 2 * i + 1);
    return den ? static_cast<float>(static_cast<double>(num) / den) : fallback;
  }
  std::span<const uint8_t> Raw(uint16_t tag) const {
    const Entry* e = Find(tag);
    if (!e) return {};
    // Lies within the file, since ReadDirectory keeps only entries whose count times element size
    // fits.
    return data_.subspan(e->offset, size_t{e->count} * TypeSize(e->type));
  }

 private:
  std::span<const uint8_t> data_;
  bool be_;
  std::vector<Entry> entries_;
};

// Reads the first image directory; entries whose values lie outside the file are dropped.
Directory ReadDirectory(std::span<const uint8_t> tiff, bool& bigEndian) {
  // Every read past the end throws the invalid-TIFF error, which ReadTIFFProperties turns into
  // false.
  ByteReader r(tiff, [] { ThrowInvalid(kTIFF); });
  const std::string_view order = r.Text(2);
  if (order != "II" && order != "MM") ThrowInvalid(kTIFF);
  bigEndian = order == "MM";
  if (r.U16(bigEndian) != 42) ThrowInvalid(kTIFF);
  r.Seek(r.U32(bigEndian));
  const unsigned count = r.U16(bigEndian);
  if (count == 0) ThrowInvalid(kTIFF);
  Directory dir(tiff, bigEndian);
  for (unsigned i = 0; i < count; ++i) {
    Entry e;
    e.tag = r.U16(bigEndian);
    e.type = r.U16(bigEndian);
    e.count = r.U32(bigEndian);
    // Each entry is 12 bytes: tag, type, count, then a 4-byte field holding the value itself when
    // it fits in 4 bytes and its file offset otherwise.
    const size_t valueField = r.Position();
    const uint32_t pointer = r.U32(bigEndian);
    const uint64_t bytes = uint64_t{e.count} * TypeSize(e.type);
    // Unknown types and zero counts give 0 bytes and are skipped; the 4-byte field is already
    // consumed, so the next entry is read in place.
    if (bytes == 0) continue;
    e.offset = bytes <= 4 ? valueField : pointer;
    // Values reaching past the file drop the entry without rejecting the file; the byte count is
    // 64-bit, so a count near 2^32 cannot wrap.
    if (e.offset + bytes > tiff.size()) continue;
    dir.Add(e);
  }
  return dir;
}

uint16_t ReadU16(const uint8_t* p, bool be) {
  return static_cast<uint16_t>(be ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
}
void WriteU16(uint8_t* p, uint16_t v, bool be) {
  p[be ? 0 : 1] = static_cast<uint8_t>(v >> 8);
  p[be ? 1 : 0] = static_cast<uint8_t>(v);
}

// The samples per pixel the colour manager reads for a scheme.
unsigned SamplesOf(uint8_t scheme) {
  // Every scheme not listed, such as RGB, YCbCr, CIELab or CMY, counts 3.
  switch (scheme) {
    case csIndexed:
    case csG:
      return 1;
    case csGA:
      return 2;
    case csRGBA:
    case csCMYK:
      return 4;
    default:
      return 3;
  }
}

// Undoes horizontal differencing (predictor 2) on one row of 8- or 16-bit samples.
void UndoPredictor(uint8_t* row, size_t samples, unsigned samplesPerPixel, unsigned bits, bool be) {
  // Each sample adds the already restored sample samplesPerPixel earlier, wrapping at 8 or 16
  // bits: an 8-bit gray row 10, 5, 250 becomes 10, 15, 9. Other bit depths are left as they are.
  if (bits == 8) {
    for (size_t i = samplesPerPixel; i < samples; ++i)
      row[i] = static_cast<uint8_t>(row[i] + row[i - samplesPerPixel]);
  } else if (bits == 16) {
    for (size_t i = samplesPerPixel; i < samples; ++i)
      WriteU16(row + 2 * i,
               static_cast<uint16_t>(ReadU16(row + 2 * i, be) +
                                     ReadU16(row + 2 * (i - samplesPerPixel), be)),
               be);
  }
}

// The bitmap keeps straight alpha; associated (premultiplied) colours are divided back.
void Unpremultiply(uint8_t* bgra, size_t count) {
  for (size_t x = 0; x < count; ++x, bgra += 4) {
    const unsigned a = bgra[3];
    // Fully transparent and opaque pixels stay as they are; otherwise each colour is scaled by
    // 255/a, so 64 at alpha 128 becomes 127, and a colour above its alpha clamps at 255.
    if (a == 0 || a == 255) continue;
    for (int i = 0; i < 3; ++i) bgra[i] = static_cast<uint8_t>(std::min(255u, bgra[i] * 255u / a));
  }
}

size_t CeilDiv(size_t a, size_t b) {
  return (a + b - 1) / b;
}

// The bytes of strip s as far as the file holds them (empty when it lies outside).
std::span<const uint8_t> StripData(std::span<const uint8_t> tiff, const TTIFFGraphic::TDirectory& d,
                                   size_t s) {
  if (s >= d.stripOffsets.size() || d.stripOffsets[s] >= tiff.size()) return {};
  const size_t offset = d.stripOffsets[s];
  // A missing byte count lets the strip run to the file's end; a larger count is clipped to it.
  size_t count = tiff.size() - offset;
  if (s < d.stripByteCounts.size()) count = std::min<uint64_t>(count, d.stripByteCounts[s]);
  return tiff.subspan(offset, count);
}

// The most bytes a strip of count bytes can decode to (rows of rowBytes), by the largest
// expansion of its compression. Uncompressed strips cut short by the file's end read as zeros
// (files cut short still show): half the picture's bytes must be there, so that the picture
// costs at most twice the data.
uint64_t MostStripBytes(uint16_t compression, uint64_t count, uint64_t rowBytes) {
  switch (compression) {
    case kNone:
      return SaturatingMultiply(count, 2);
    case kPackBits:
      return SaturatingMultiply(count, kMaxPackBitsRatio);
    case kLZW:
      return MaxLzwOutput(count, 9);
    case kAdobeDeflate:
    case kDeflate:
      return SaturatingAdd(SaturatingMultiply(count, kMaxInflateRatio), 1024);
    case kThunderScan:  // the row the data ends in counts whole
      return SaturatingAdd(SaturatingMultiply(count, kMaxThunderRatio), rowBytes);
    default:  // CCITT: a row takes at least one bit (a one-bit code, or a code and an EOL)
      // At most count*8+1 rows, one per bit plus one, each of rowBytes.
      return SaturatingMultiply(SaturatingAdd(SaturatingMultiply(count, 8), 1), rowBytes);
  }
}

// Before the picture is allocated: the first strips (as many as the picture has) must be able
// to decode to its needed bytes. Missing strips leave rows of zeros, but a file whose data
// cannot produce the picture it claims is damaged.
void RequireStripData(std::span<const uint8_t> tiff, const TTIFFGraphic::TDirectory& d,
                      size_t strips, uint64_t rowBytes, uint64_t needed) {
  uint64_t most = 0;
  // Adds bounds for the first strips only until needed is reached; strips past the offset list add
  // nothing, and saturating sums keep huge counts from wrapping.
  for (size_t s = 0; s < std::min(strips, d.stripOffsets.size()) && most < needed; ++s)
    most =
        SaturatingAdd(most, MostStripBytes(d.compression, StripData(tiff, d, s).size(), rowBytes));
  if (most < needed) ThrowInvalid(kTIFF);
}

// Rows of interleaved 8-bit RGB or RGBA (N samples) into BGR or BGRA, undoing horizontal
// differencing on the way.
template <unsigned N>
void Rgb8Rows(const uint8_t* s, size_t sourceStride, TBitmap& bitmap, size_t y0, size_t rows,
              size_t width, bool predict) {
  for (size_t r = 0; r < rows; ++r, s += sourceStride) {
    const uint8_t* p = s;
    uint8_t* d = bitmap.ScanLine(static_cast<int>(y0 + r));
    if constexpr (N == 4) {
      // A pixel as one word: four byte-wise sums at once, then red and blue swapped.
      uint32_t sum = 0;
      size_t x = 0;
#if TIF_SSE2
      if (predict) {
        // Four pixels a step: running sums within the register, plus the last pixel before.
        const __m128i green = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
        const __m128i low = _mm_set1_epi32(0xFF);
        __m128i carry = _mm_setzero_si128();
        for (; x + 4 <= width; x += 4, p += 16, d += 16) {
          __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
          // After the two shifted adds each 4-byte lane holds the byte-wise sum of itself and the
          // lanes before it in this group; adding carry, the previous group's last pixel in every
          // lane, completes the running sum.
          v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
          v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
          v = _mm_add_epi8(v, carry);
          // Lane 3, this group's last pixel, broadcast as the carry for the next group.
          carry = _mm_shuffle_epi32(v, 0xFF);
          // Keeps the green and alpha bytes, moves byte 2 (blue) to byte 0 and byte 0 (red) to
          // byte 2.
          const __m128i swapped = _mm_or_si128(
              _mm_and_si128(v, green), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 16), low),
                                                    _mm_slli_epi32(_mm_and_si128(v, low), 16)));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(d), swapped);
        }
        // Every lane of carry is the last pixel written, so the scalar loop resumes the running
        // sum from it; with fewer than four pixels it stays 0.
        sum = static_cast<uint32_t>(_mm_cvtsi128_si32(carry));
      }
#endif
      for (; x < width; ++x, p += 4, d += 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        if (predict)
          v = sum = ((sum & 0x7F7F7F7Fu) + (v & 0x7F7F7F7Fu)) ^ ((sum ^ v) & 0x80808080u);
        // Swaps the first and third bytes in memory: red is the low byte of a little-endian word
        // and the high byte of a big-endian one; alpha passes through either way.
        if constexpr (std::endian::native == std::endian::little)
          v = (v & 0xFF00FF00u) | (v >> 16 & 0xFFu) | (v & 0xFFu) << 16;
        else
          v = (v & 0x00FF00FFu) | (v >> 16 & 0xFF00u) | (v & 0xFF00u) << 16;
        std::memcpy(d, &v, 4);
      }
    } else if (predict) {
      // Running sums restart at zero for each row and wrap at 256 through uint8_t.
      uint8_t red = 0, green = 0, blue = 0;
      for (size_t x = 0; x < width; ++x, p += N, d += N) {
        red = static_cast<uint8_t>(red + p[0]);
        green = static_cast<uint8_t>(green + p[1]);
        blue = static_cast<uint8_t>(blue + p[2]);
        d[0] = blue, d[1] = green, d[2] = red;
      }
    } else {
      for (size_t x = 0; x < width; ++x, p += N, d += N) d[0] = p[2], d[1] = p[1], d[2] = p[0];
    }
  }
}

// Byte order fixed at compile time, so the inner loops carry no test for it.
template <bool BigEndian>
inline uint32_t Load16(const uint8_t* p) {
  return BigEndian ? uint32_t{p[0]} << 8 | p[1] : uint32_t{p[1]} << 8 | p[0];
}

// The same for 16-bit samples in the file's byte order, brought to 8 bits.
template <unsigned N, bool BigEndian>
void Rgb16Rows(const uint8_t* s, size_t sourceStride, TBitmap& bitmap, size_t y0, size_t rows,
               size_t width, bool predict) {
  for (size_t r = 0; r < rows; ++r, s += sourceStride) {
    const uint8_t* p = s;
    uint8_t* d = bitmap.ScanLine(static_cast<int>(y0 + r));
    if (predict) {
      uint32_t red = 0, green = 0, blue = 0, alpha = 0;
      for (size_t x = 0; x < width; ++x, p += 2 * N, d += N) {
        // Sums wrap at 16 bits before scaling, so the differences are undone at full precision;
        // output bytes run blue, green, red, then alpha.
        red = (red + Load16<BigEndian>(p)) & 0xFFFF;
        green = (green + Load16<BigEndian>(p + 2)) & 0xFFFF;
        blue = (blue + Load16<BigEndian>(p + 4)) & 0xFFFF;
        d[0] = Scale16To8(blue), d[1] = Scale16To8(green), d[2] = Scale16To8(red);
        if constexpr (N == 4) {
          alpha = (alpha + Load16<BigEndian>(p + 6)) & 0xFFFF;
          d[3] = Scale16To8(alpha);
        }
      }
    } else {
      for (size_t x = 0; x < width; ++x, p += 2 * N, d += N) {
        d[0] = Scale16To8(Load16<BigEndian>(p + 4));
        d[1] = Scale16To8(Load16<BigEndian>(p + 2));
        d[2] = Scale16To8(Load16<BigEndian>(p));
        if constexpr (N == 4) d[3] = Scale16To8(Load16<BigEndian>(p + 6));
      }
    }
  }
}

template <unsigned N>
void RgbRows(const uint8_t* s, size_t sourceStride, TBitmap& bitmap, size_t y0, size_t rows,
             size_t width, unsigned bits, bool bigEndian, bool predict) {
  // Callers pass only 8 or 16 bits; anything other than 8 is read as 16.
  if (bits == 8)
    Rgb8Rows<N>(s, sourceStride, bitmap, y0, rows, width, predict);
  else if (bigEndian)
    Rgb16Rows<N, true>(s, sourceStride, bitmap, y0, rows, width, predict);
  else
    Rgb16Rows<N, false>(s, sourceStride, bitmap, y0, rows, width, predict);
}

}  // namespace

bool TTIFFGraphic::ReadProperties(TStream& stream, int imageIndex) {
  TCommonGraphic::ReadProperties(stream, imageIndex);
  std::vector<uint8_t> holder;
  return ReadTIFFProperties(StreamBytes(stream, holder));
}

bool TTIFFGraphic::ReadTIFFProperties(std::span<const uint8_t> tiff) {
  // Both are reset first, so a failed parse leaves no values from an earlier file.
  properties_ = TImageProperties();
  directory_ = TDirectory();
  bool be = false;
  // Directory has no default constructor; this placeholder is replaced by ReadDirectory's result.
  Directory dir(tiff, be);
  try {
    dir = ReadDirectory(tiff, be);
  } catch (const EInvalidGraphic&) {
    return false;
  }
  TImageProperties& p = properties_;
  TDirectory& d = directory_;
  const uint32_t width = dir.Get(256, 0), height = dir.Get(257, 0);
  const uint32_t bits = dir.Get(258, 1), samples = dir.Get(277, 1);
  // Each side must fit int32 and the area kMaxBitmapPixels; the area is computed in 64 bits, so
  // 65536 x 65536 cannot wrap.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      uint64_t{width} * height > static_cast<uint64_t>(kMaxBitmapPixels))
    return false;
  if (bits < 1 || bits > 16 || samples < 1 || samples > 4) return false;

  d.compression = static_cast<uint16_t>(dir.Get(259, kNone));
  // CCITT compressions, Fax4 included, default to white-is-zero and all others to black-is-zero.
  d.photometric = static_cast<uint16_t>(dir.Get(
      262, IsCcitt(d.compression) || d.compression == kCCITTFax4 ? kWhiteIsZero : kBlackIsZero));
  d.fillOrder = static_cast<uint16_t>(dir.Get(266, 1));
  d.t4Options = dir.Get(292, 0);
  d.planar = static_cast<uint16_t>(dir.Get(284, 1));
  d.predictor = static_cast<uint16_t>(dir.Get(317, 1));
  // No tag means one strip of the whole height; 0 becomes 1 and values above height become height,
  // so later strip arithmetic never divides by zero.
  d.rowsPerStrip = std::clamp<uint32_t>(dir.Get(278, height), 1, height);
  d.stripOffsets = dir.Values(273);
  d.stripByteCounts = dir.Values(279);
  d.colorMap = dir.Raw(320);
  d.jpegTables = dir.Raw(347);
  if (const Entry* e = dir.Find(530); e && e->count >= 2 && TypeSize(e->type) <= 4) {
    // Clamped so 256 cannot wrap to 0 in the 8-bit field; DecodeStrips accepts only 1, 2 and 4.
    d.subsampling[0] = static_cast<uint8_t>(std::min<uint32_t>(dir.Value(*e, 0), 255));
    d.subsampling[1] = static_cast<uint8_t>(std::min<uint32_t>(dir.Value(*e, 1), 255));
  }
  // A missing coefficient keeps the TDirectory default it is given as fallback.
  for (size_t i = 0; i < 3; ++i) d.coefficients[i] = dir.Rational(529, i, d.coefficients[i]);
  const bool extra = dir.Find(338) != nullptr;
  // Extra-sample value 1 marks associated alpha; any extra-sample tag at all sets HasAlpha.
  d.associatedAlpha = extra && dir.Get(338, 0) == 1;

  p.Version = 42;
  if (be) p.Options |= ioBigEndian;
  if (dir.Find(322) || dir.Find(324)) p.Options |= ioTiled;
  if (d.photometric == kWhiteIsZero) p.Options |= ioZeroIsWhite;
  if (d.fillOrder == 2) p.Options |= ioReversedBitOrder;
  p.Width = static_cast<int32_t>(width);
  p.Height = static_cast<int32_t>(height);
  switch (d.photometric) {
    case kWhiteIsZero:
    case kBlackIsZero:
      // Alpha is assumed from either the tag or the sample count; DescribeColors later refuses a
      // scheme whose sample count disagrees.
      p.ColorScheme = extra || samples == 2 ? csGA : csG;
      break;
    case kRGB:
      p.ColorScheme = extra || samples == 4 ? csRGBA : csRGB;
      break;
    case kPalette:
      p.ColorScheme = csIndexed;
      break;
    case kSeparated:
      // Separated data with other than 3 samples is called CMYK; a count other than 4 is then
      // refused by DescribeColors.
      p.ColorScheme = samples == 3 ? csCMY : csCMYK;
      break;
    case kYCbCr:
      p.ColorScheme = csYCbCr;
      break;
    case kCIELab:
    case kICCLab:
      p.ColorScheme = csCIELab;
      break;
    default:
      p.ColorScheme = csUnknown;
  }
  p.BitsPerSample = static_cast<uint8_t>(bits);
  p.SamplesPerPixel = static_cast<uint8_t>(samples);
  p.BitsPerPixel = static_cast<uint8_t>(bits * samples);
  p.Compression = CompressionCode(d.compression);
  p.XResolution = dir.Rational(282, 0, 0);
  p.YResolution = dir.Rational(283, 0, 0);
  p.HasAlpha = extra;
  p.RowsPerStrip = d.rowsPerStrip;
  p.TileWidth = dir.Get(322, 0);
  p.TileLength = dir.Get(323, 0);
  p.PlanarConfig = d.planar;
  p.Predictor = d.predictor;
  p.YCbCrSubsampling[0] = d.subsampling[0];
  p.YCbCrSubsampling[1] = d.subsampling[1];
  return true;
}

void TTIFFGraphic::LoadFromStream(TStream& stream) {
  TCommonGraphic::ReadProperties(stream, 0);
  std::vector<uint8_t> holder;
  DecodeTIFF(StreamBytes(stream, holder));
}

void TTIFFGraphic::DecodeTIFF(std::span<const uint8_t> tiff) {
  if (!ReadTIFFProperties(tiff)) ThrowInvalid(kTIFF);
  // Returns before the compression checks, so a tiled file loads without error and without pixels
  // whatever its compression.
  if (properties_.Options & ioTiled) return;  // tiled pictures load no pixels
  if (!IsDecoded(directory_.compression)) ThrowUnsupported(kTIFF);
  if (directory_.stripOffsets.empty()) ThrowInvalid(kTIFF);
  if (directory_.compression == kJPEG)
    DecodeJPEGStrips(tiff);
  else
    DecodeStrips(tiff);
}

// Describes the decoded samples to the colour manager.
void TTIFFGraphic::DescribeColors() {
  const TImageProperties& p = properties_;
  const TDirectory& d = directory_;
  TColorManager& colors = ColorManager();
  uint8_t scheme = p.ColorScheme, bits = p.BitsPerSample, samples = p.SamplesPerPixel;
  uint32_t options = 0;
  if (d.compression == kJPEG) {
    // libjpeg delivers 8-bit gray, RGB or CMYK.
    bits = 8;
    // libjpeg converts YCbCr to RGB, so both are described as RGB.
    if (scheme == csYCbCr || scheme == csRGB) scheme = csRGB;
    if (scheme != csG && scheme != csRGB && scheme != csCMYK) ThrowUnsupported(kTIFF);
  } else {
    // Motorola order: 16-bit samples and the 16-bit colour map components are big-endian.
    if (p.Options & ioBigEndian) options |= coNeedByteSwap;
    if (d.photometric == kICCLab) options |= coLabByteRange;
    if (scheme == csYCbCr) {
      if (bits != 8 || samples != 3) ThrowUnsupported(kTIFF);
      // Only 8-bit three-sample YCbCr is converted, using the file's luma coefficients.
      colors.SetYCbCrParameters(d.coefficients[0], d.coefficients[1], d.coefficients[2]);
    }
    if (scheme == csIndexed && bits > 8) ThrowUnsupported(kTIFF);
  }
  // E.g. gray with an extra-sample tag but one sample is csGA, which needs 2 samples, so it is
  // refused.
  if (scheme == csUnknown || scheme == csCMY || samples != SamplesOf(scheme))
    ThrowUnsupported(kTIFF);
  colors.SetSource(bits, samples, scheme, options);
  colors.SetTargetFromSource();
}

// Prepares the bitmap and its palette for the described samples.
void TTIFFGraphic::PrepareColors() {
  const TDirectory& d = directory_;
  TColorManager& colors = ColorManager();
  const uint8_t scheme = colors.SourceColorScheme(), bits = colors.SourceBitsPerSample();
  PrepareBitmap(properties_.Width, properties_.Height);
  if (scheme == csIndexed) {
    // 2^bits entries of three 16-bit components: 8 bits need 1536 bytes of map.
    const unsigned count = 1u << bits;
    if (d.colorMap.size() < size_t{count} * 6) ThrowInvalid(kTIFF);
    SetPalette(colors.CreateColorPalette(d.colorMap, count, 3, false, true, 16));
  } else if (scheme == csG || scheme == csGA) {
    // The ramp is built knowing whether zero is white.
    SetPalette(colors.CreateGrayscalePalette(d.photometric == kWhiteIsZero));
  }
}

size_t TTIFFGraphic::DecodeStrip(std::span<const uint8_t> tiff, size_t index,
                                 std::span<uint8_t> target) {
  const TDirectory& d = directory_;
  std::span<const uint8_t> raw = StripData(tiff, d, index);
  // A missing strip produces 0 bytes; the caller zero-fills the buffer.
  if (raw.empty()) return 0;

  std::vector<uint8_t> reversed;
  const bool reverse = d.fillOrder == 2;
  // Fill order 2: bytes are reversed up front for every decoder except the CCITT ones, which
  // receive the reverse flag.
  if (reverse && !IsCcitt(d.compression)) {
    reversed.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) reversed[i] = ReverseBits(raw[i]);
    raw = reversed;
  }
  const unsigned width = static_cast<unsigned>(properties_.Width);
  switch (d.compression) {
    case kNone: {
      // The copy stops at the shorter of data and buffer.
      const size_t n = std::min(raw.size(), target.size());
      std::memcpy(target.data(), raw.data(), n);
      return n;
    }
    case kPackBits: {
      TPackbitsRLEDecoder decoder;
      decoder.Decode(raw, target);
      return decoder.Produced();
    }
    case kLZW: {
      auto decoder = std::make_unique<TTIFFLZWDecoder>();
      decoder->Decode(raw, target);
      return decoder->Produced();
    }
    case kAdobeDeflate:
    case kDeflate: {
      // libdeflate first; on failure zlib decodes what it can, and its compression error is
      // rethrown with the invalid-image text.
      if (auto n = InflateWholeStrip(raw, target)) return *n;
      TLZ77Decoder decoder(0, true);
      try {
        decoder.Decode(raw, target);
      } catch (const EGraphicCompression&) {
        throw EGraphicCompression(InvalidImageText(kTIFF));  // zlib's literal message
      }
      return decoder.Produced();
    }
    case kCCITTRLE:
    case kCCITTRLEW: {
      TCCITTMHDecoder decoder(width, d.compression == kCCITTRLEW, reverse);
      decoder.Decode(raw, target);
      return decoder.Produced();
    }
    case kCCITTFax3: {
      TCCITTFax3Decoder decoder(width, d.t4Options, reverse);
      decoder.Decode(raw, target);
      return decoder.Produced();
    }
    case kThunderScan: {
      TThunderDecoder decoder(width);
      decoder.Decode(raw, target);
      return decoder.Produced();
    }
    default:
      // Not reached by any compression IsDecoded passes, since JPEG goes to DecodeJPEGStrips.
      ThrowUnsupported(kTIFF);
  }
}

void TTIFFGraphic::DecodeStrips(std::span<const uint8_t> tiff) {
  const TImageProperties& p = properties_;
  const TDirectory& d = directory_;
  const unsigned bits = p.BitsPerSample, samples = p.SamplesPerPixel;
  // CCITT data must be 1-bit and ThunderScan 4-bit, each with a single sample.
  if ((IsCcitt(d.compression) && (bits != 1 || samples != 1)) ||
      (d.compression == kThunderScan && (bits != 4 || samples != 1)))
    ThrowUnsupported(kTIFF);
  DescribeColors();

  const size_t width = static_cast<size_t>(p.Width), height = static_cast<size_t>(p.Height);
  // Planar only with more than one sample; plane p's strip s is then strip p * stripsPerPlane + s.
  const bool planar = d.planar == 2 && samples > 1;
  const unsigned planes = planar ? samples : 1;
  const unsigned rowSamples = planar ? 1 : samples;
  // Width 100 with 3 samples of 8 bits gives 300; one sample of 1 bit gives 13.
  const size_t rowBytes = CeilDiv(width * rowSamples * bits, 8);
  const size_t rowsPerStrip = d.rowsPerStrip;
  // Height 10 with 4 rows per strip gives 3 strips, the last holding 2 rows.
  const size_t stripsPerPlane = CeilDiv(height, rowsPerStrip);

  // Subsampled YCbCr comes in blocks of h x v luma samples followed by one Cb and one Cr.
  const bool subsampled =
      p.ColorScheme == csYCbCr && !planar && (d.subsampling[0] != 1 || d.subsampling[1] != 1);
  size_t subH = 1, subV = 1, unitRowBytes = rowBytes, unitRowsPerStrip = rowsPerStrip;
  if (subsampled) {
    subH = d.subsampling[0];
    subV = d.subsampling[1];
    if ((subH != 1 && subH != 2 && subH != 4) || (subV != 1 && subV != 2 && subV != 4))
      ThrowInvalid(kTIFF);
    // With 2 x 2 subsampling and width 100: 50 units of 6 bytes, 300 bytes per unit row, which
    // covers two picture rows.
    unitRowBytes = CeilDiv(width, subH) * (subH * subV + 2);
    unitRowsPerStrip = CeilDiv(rowsPerStrip, subV);
  } else if (p.ColorScheme == csYCbCr && planar &&
             (d.subsampling[0] != 1 || d.subsampling[1] != 1)) {
    ThrowUnsupported(kTIFF);
  }
  const size_t stripBytes = unitRowsPerStrip * unitRowBytes;
  // Needed bytes are planes x unit rows x unitRowBytes; checked before PrepareColors allocates the
  // bitmap.
  RequireStripData(tiff, d, planes * stripsPerPlane, unitRowBytes,
                   SaturatingMultiply(planes, CeilDiv(height, subV) * unitRowBytes));
  PrepareColors();

  // One whole-strip buffer per plane, reused for every strip.
  std::vector<std::vector<uint8_t>> buffers(planes, std::vector<uint8_t>(stripBytes));
  std::vector<uint8_t> expanded(subsampled ? width * 3 : 0);
  std::vector<const uint8_t*> rowPlanes(planes);
  TColorManager& colors = ColorManager();
  const bool be = p.Options & ioBigEndian;
  // Only a 32-bit bitmap keeps the alpha that Unpremultiply divides by.
  const bool unmultiply = d.associatedAlpha && PixelFormat() == TPixelFormat::pf32bit;

  // Interleaved RGB or RGBA (straight alpha) into BGR or BGRA, the common case, in one tight
  // pass per strip, straight from the file when the strip is stored uncompressed.
  const unsigned rgbSamples = p.ColorScheme == csRGB ? 3 : p.ColorScheme == csRGBA ? 4 : 0;
  // The direct pass needs the target to be plain 8-bit BGR or BGRA with no source option other
  // than the big-endian byte swap, so its output matches what ConvertRow would write.
  const bool rgbPass =
      !planar && !subsampled && !unmultiply && rgbSamples != 0 && samples == rgbSamples &&
      (bits == 8 || bits == 16) &&
      PixelFormat() == (rgbSamples == 3 ? TPixelFormat::pf24bit : TPixelFormat::pf32bit) &&
      colors.TargetColorScheme() == (rgbSamples == 3 ? csBGR : csBGRA) &&
      colors.TargetBitsPerSample() == 8 && colors.TargetSamplesPerPixel() == rgbSamples &&
      colors.SourceOptions() == (be ? uint32_t{coNeedByteSwap} : 0u);
  if (rgbPass) {
    const bool predict = d.predictor == 2;
    for (size_t s = 0; s < stripsPerPlane; ++s) {
      const size_t y0 = s * rowsPerStrip;
      const size_t rows = std::min(rowsPerStrip, height - y0);
      const uint8_t* source = nullptr;
      // Uncompressed, normal fill order, all rows present: rows are read from the file without a
      // copy; otherwise the strip is decoded into buffers[0].
      if (d.compression == kNone && d.fillOrder != 2) {
        const std::span<const uint8_t> raw = StripData(tiff, d, s);
        if (raw.size() >= rows * rowBytes) source = raw.data();
      }
      if (!source) {
        std::vector<uint8_t>& buffer = buffers[0];
        const size_t produced = DecodeStrip(tiff, s, buffer);
        // The tail past the decoded bytes is zeroed, so a short strip gives rows of zeros.
        std::fill(buffer.begin() + static_cast<ptrdiff_t>(std::min(produced, buffer.size())),
                  buffer.end(), 0);
        source = buffer.data();
      }
      if (rgbSamples == 3)
        RgbRows<3>(source, rowBytes, *this, y0, rows, width, bits, be, predict);
      else
        RgbRows<4>(source, rowBytes, *this, y0, rows, width, bits, be, predict);
    }
    return;
  }

  for (size_t s = 0; s < stripsPerPlane; ++s) {
    const size_t y0 = s * rowsPerStrip;
    const size_t rows = std::min(rowsPerStrip, height - y0);
    for (unsigned plane = 0; plane < planes; ++plane) {
      std::vector<uint8_t>& buffer = buffers[plane];
      const size_t produced = DecodeStrip(tiff, plane * stripsPerPlane + s, buffer);
      std::fill(buffer.begin() + static_cast<ptrdiff_t>(std::min(produced, buffer.size())),
                buffer.end(), 0);
      // The predictor is undone per row before conversion; subsampled data is left as it is.
      if (d.predictor == 2 && !subsampled)
        for (size_t r = 0; r < rows; ++r)
          UndoPredictor(buffer.data() + r * rowBytes, width * rowSamples, rowSamples, bits, be);
    }
    for (size_t r = 0; r < rows; ++r) {
      uint8_t* target = ScanLine(static_cast<int>(y0 + r));
      if (subsampled) {
        // E.g. 2 x 2 units hold Y00 Y01 Y10 Y11 Cb Cr: pixel 3 of row 1 reads unit 1, luma index
        // 1*2+1 = 3.
        const uint8_t* unitRow = buffers[0].data() + (r / subV) * unitRowBytes;
        const size_t line = r % subV, unitBytes = subH * subV + 2;
        for (size_t x = 0; x < width; ++x) {
          const uint8_t* unit = unitRow + (x / subH) * unitBytes;
          expanded[3 * x] = unit[line * subH + x % subH];
          expanded[3 * x + 1] = unit[subH * subV];
          expanded[3 * x + 2] = unit[subH * subV + 1];
        }
        rowPlanes[0] = expanded.data();
      } else {
        for (unsigned plane = 0; plane < planes; ++plane)
          rowPlanes[plane] = buffers[plane].data() + r * rowBytes;
      }
      colors.ConvertRow(rowPlanes, target, static_cast<unsigned>(width));
      // Runs after conversion, on the BGRA pixels written to the bitmap row.
      if (unmultiply) Unpremultiply(target, width);
    }
  }
}

void TTIFFGraphic::DecodeJPEGStrips(std::span<const uint8_t> tiff) {
  const TImageProperties& p = properties_;
  const TDirectory& d = directory_;
  // Only 8-bit samples, and separate planes only with a single sample.
  if (p.BitsPerSample != 8 || (d.planar == 2 && p.SamplesPerPixel > 1)) ThrowUnsupported(kTIFF);
  DescribeColors();
  const unsigned width = static_cast<unsigned>(p.Width);
  const size_t height = static_cast<size_t>(p.Height), rowsPerStrip = d.rowsPerStrip;
  // A strip's 8 x 8 blocks take a bit each at least (Huffman coding, which TIFF writers use; an
  // arithmetic-coded strip packing blocks tighter is refused): 512 pixels a byte.
  uint64_t most = 0;
  // Adds strips only until they cover the height; strips outside the file add nothing.
  for (size_t s = 0; s * rowsPerStrip < height && s < d.stripOffsets.size(); ++s)
    most = SaturatingAdd(
        most, SaturatingMultiply(StripData(tiff, d, s).size(), kMaxJpegBlocksPerHuffmanByte * 64));
  if (most < uint64_t{width} * height) ThrowInvalid(kTIFF);
  PrepareColors();
  TJpegDecompressor jpeg(kTIFF);
  // The shared tables are loaded once before every strip's header is read.
  if (!d.jpegTables.empty()) jpeg.LoadTables(d.jpegTables);

  const unsigned components = ColorManager().SourceSamplesPerPixel();
  std::vector<uint8_t> row(size_t{width} * components);
  uint8_t* rows[1] = {row.data()};
  const uint8_t* planes[1] = {row.data()};
  for (size_t s = 0; s * rowsPerStrip < height; ++s) {
    // A missing strip ends decoding; its rows and all later ones stay as PrepareBitmap left them.
    if (s >= d.stripOffsets.size() || d.stripOffsets[s] >= tiff.size()) break;
    jpeg.ReadHeader(StripData(tiff, d, s));
    jpeg_decompress_struct& info = jpeg.Info();
    // TIFF writers leave out the JFIF marker; the photometric tag says what the samples are.
    if (d.photometric == kRGB) info.jpeg_color_space = JCS_RGB;
    if (d.photometric == kYCbCr) info.jpeg_color_space = JCS_YCbCr;
    // Output matches the described source: 1 component gray, 4 CMYK, otherwise RGB.
    info.out_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg.Start();
    // A strip must decode to the picture's width and component count; otherwise ConvertRow would
    // read a row of the wrong size.
    if (info.output_width != width || info.output_components != static_cast<int>(components))
      ThrowInvalid(kTIFF);
    // The strip's rows, cut at the picture's bottom and at the JPEG's own height.
    const size_t rows_ =
        std::min<size_t>({rowsPerStrip, height - s * rowsPerStrip, info.output_height});
    for (size_t r = 0; r < rows_; ++r) {
      jpeg.ReadRows(rows, 1);
      ColorManager().ConvertRow(planes, ScanLine(static_cast<int>(s * rowsPerStrip + r)), width);
    }
    // Ends this strip's decompression, whose later rows may be unread, before the next strip's
    // header is read.
    jpeg.Abort();
  }
}

}  // namespace pixolet
