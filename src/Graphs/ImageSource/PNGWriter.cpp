// The loader framework's PNG writer: chunk choices, the per-line filter choice and one IDAT.

#include <libdeflate.h>

#include <array>
#include <cstring>
#include <vector>

#include "Graphs/Formats/PNGFilters.h"
#include "Graphs/ImageSource/PNGCodec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define PNG_WRITER_SSE2 1
#endif

namespace pixolet::pngcodec {

namespace {

void PutU32BE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

void WriteU32BE(TStream& stream, uint32_t v) {
  uint8_t b[4];
  PutU32BE(b, v);
  stream.Write(b, 4);
}

uint32_t Crc(uint32_t crc, const uint8_t* data, size_t size) {
  return size == 0 ? crc : libdeflate_crc32(crc, data, size);
}

// A whole chunk: length, type, data, CRC over type and data.
void WriteChunk(TStream& stream, const char (&type)[5], const uint8_t* data, size_t size) {
  WriteU32BE(stream, static_cast<uint32_t>(size));
  stream.Write(type, 4);
  if (size > 0) stream.Write(data, size);
  const uint32_t crc = Crc(Crc(0, reinterpret_cast<const uint8_t*>(type), 4), data, size);
  WriteU32BE(stream, crc);
}

// ---- Filter choice ----------------------------------------------------------------------------

// The sum of the bytes taken as signed numbers -128..127, in absolute value.
uint64_t AbsSum(const uint8_t* p, size_t n) {
  uint64_t sum = 0;
  size_t i = 0;
#if PNG_WRITER_SSE2
  const __m128i zero = _mm_setzero_si128();
  __m128i acc = zero;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // min(v, 256 - v) is |v| for a signed byte (128 stays 128).
    const __m128i a = _mm_min_epu8(v, _mm_sub_epi8(zero, v));
    acc = _mm_add_epi64(acc, _mm_sad_epu8(a, zero));
  }
  sum = static_cast<uint64_t>(_mm_cvtsi128_si64(acc)) +
        static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
  for (; i < n; ++i) {
    const int v = static_cast<int8_t>(p[i]);
    sum += static_cast<uint64_t>(v < 0 ? -v : v);
  }
  return sum;
}

// The four predicting filters of one line; bytes before the first pixel predict from zero.
class LineFilters {
 public:
  LineFilters(size_t lineBytes, unsigned bpp) : n_(lineBytes), bpp_(bpp) {
    for (auto& v : versions_) v.resize(n_);
  }

  // Filters cur (prev is the line above, zeros for the first line) and returns the chosen type
  // with its bytes.
  std::pair<uint8_t, const uint8_t*> Choose(const uint8_t* cur, const uint8_t* prev) {
    Sub(cur, versions_[1].data());
    Up(cur, prev, versions_[2].data());
    Average(cur, prev, versions_[3].data());
    PaethFilter(cur, prev, versions_[4].data());
    // From Paeth down to none; only a strictly smaller sum replaces the choice.
    uint8_t best = 4;
    uint64_t bestSum = AbsSum(versions_[4].data(), n_);
    for (int type = 3; type >= 0; --type) {
      const uint8_t* bytes = type == 0 ? cur : versions_[type].data();
      const uint64_t sum = AbsSum(bytes, n_);
      if (sum < bestSum) {
        bestSum = sum;
        best = static_cast<uint8_t>(type);
      }
    }
    return {best, best == 0 ? cur : versions_[best].data()};
  }

 private:
  void Sub(const uint8_t* cur, uint8_t* out) const {
    for (size_t i = 0; i < bpp_ && i < n_; ++i) out[i] = cur[i];
    for (size_t i = bpp_; i < n_; ++i) out[i] = static_cast<uint8_t>(cur[i] - cur[i - bpp_]);
  }
  void Up(const uint8_t* cur, const uint8_t* prev, uint8_t* out) const {
    for (size_t i = 0; i < n_; ++i) out[i] = static_cast<uint8_t>(cur[i] - prev[i]);
  }
  void Average(const uint8_t* cur, const uint8_t* prev, uint8_t* out) const {
    for (size_t i = 0; i < bpp_ && i < n_; ++i)
      out[i] = static_cast<uint8_t>(cur[i] - (prev[i] >> 1));
    for (size_t i = bpp_; i < n_; ++i)
      out[i] = static_cast<uint8_t>(cur[i] - ((cur[i - bpp_] + prev[i]) >> 1));
  }
  void PaethFilter(const uint8_t* cur, const uint8_t* prev, uint8_t* out) const {
    for (size_t i = 0; i < bpp_ && i < n_; ++i) out[i] = static_cast<uint8_t>(cur[i] - prev[i]);
    size_t i = bpp_;
#if PNG_WRITER_SSE2
    for (; i + 16 <= n_; i += 16) PaethSSE2(cur + i, prev + i, out + i);
#endif
    for (; i < n_; ++i)
      out[i] = static_cast<uint8_t>(cur[i] - Paeth(cur[i - bpp_], prev[i], prev[i - bpp_]));
  }

#if PNG_WRITER_SSE2
  // Sixteen bytes: the predictors are the original bytes, so whole runs filter at once.
  void PaethSSE2(const uint8_t* cur, const uint8_t* prev, uint8_t* out) const {
    const __m128i zero = _mm_setzero_si128();
    auto load = [](const uint8_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i a8 = load(cur - bpp_), b8 = load(prev), c8 = load(prev - bpp_);
    __m128i pred[2];
    for (int half = 0; half < 2; ++half) {
      const auto widen = [&](__m128i v) {
        return half == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero);
      };
      const __m128i a = widen(a8), b = widen(b8), c = widen(c8);
      const __m128i da = _mm_sub_epi16(b, c), db = _mm_sub_epi16(a, c);
      const __m128i pa = Abs16(da), pb = Abs16(db), pc = Abs16(_mm_add_epi16(da, db));
      // a when pa <= pb and pa <= pc, else b when pb <= pc, else c.
      const __m128i useA = _mm_andnot_si128(
          _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)), _mm_set1_epi16(-1));
      const __m128i useB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), _mm_set1_epi16(-1));
      pred[half] = Blend(useA, a, Blend(useB, b, c));
    }
    const __m128i p = _mm_packus_epi16(pred[0], pred[1]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_sub_epi8(load(cur), p));
  }
  static __m128i Abs16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
  }
  static __m128i Blend(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
  }
#endif

  size_t n_;
  unsigned bpp_;
  std::array<std::vector<uint8_t>, 5> versions_;  // [0] unused: none is the line itself
};

// ---- Image data -------------------------------------------------------------------------------

// The lines in PNG byte order: indices, or red, green, blue.
void PngLine(const TLinearBitmap& bitmap, int y, uint8_t* line) {
  const uint8_t* src = bitmap.ScanLine(y);
  if (bitmap.PixelFormat() == TPixelFormat::pf8bit) {
    std::memcpy(line, src, static_cast<size_t>(bitmap.BytesPerLine()));
    return;
  }
  for (int x = 0; x < bitmap.Width(); ++x, src += 3, line += 3) {
    line[0] = src[2], line[1] = src[1], line[2] = src[0];
  }
}

// Every line with its filter type in front.
std::vector<uint8_t> FilteredLines(const TLinearBitmap& bitmap) {
  const size_t n = static_cast<size_t>(bitmap.BytesPerLine());
  const unsigned bpp = bitmap.PixelFormat() == TPixelFormat::pf8bit ? 1 : 3;
  LineFilters filters(n, bpp);
  std::vector<uint8_t> lineA(n), lineB(n, 0);  // the line above the first counts as zeros
  std::vector<uint8_t> out((n + 1) * static_cast<size_t>(bitmap.Height()));
  uint8_t *cur = lineA.data(), *prev = lineB.data(), *o = out.data();
  for (int y = 0; y < bitmap.Height(); ++y, o += n + 1) {
    PngLine(bitmap, y, cur);
    const auto [type, bytes] = filters.Choose(cur, prev);
    o[0] = type;
    std::memcpy(o + 1, bytes, n);
    std::swap(cur, prev);
  }
  return out;
}

// Measured on 2000 x 1500 pictures (bench/PngWriterBench.cpp): libdeflate at level 7 writes
// smaller files than libpng's defaults in about 60% of its time; zlib's best level took 3 to 9
// times as long as libpng, libdeflate's 9 over twice as long on a photograph.
constexpr int kDeflateLevel = 7;

// The zlib stream: header 0x78 0xDA, raw deflate, Adler-32 most significant byte first.
std::vector<uint8_t> ZlibStream(const std::vector<uint8_t>& raw) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
  if (!compressor) throw ELinearBitmap("Out of memory");
  std::vector<uint8_t> z(2 + libdeflate_deflate_compress_bound(compressor, raw.size()) + 4);
  const size_t size =
      libdeflate_deflate_compress(compressor, raw.data(), raw.size(), z.data() + 2, z.size() - 6);
  libdeflate_free_compressor(compressor);
  z[0] = 0x78;
  z[1] = 0xDA;
  PutU32BE(z.data() + 2 + size, libdeflate_adler32(1, raw.data(), raw.size()));
  z.resize(2 + size + 4);
  return z;
}

void WriteIdat(TStream& stream, const TLinearBitmap& bitmap) {
  const std::vector<uint8_t> z = ZlibStream(FilteredLines(bitmap));
  const int64_t lengthAt = stream.Position();
  WriteU32BE(stream, 0);  // the length, written afterwards
  stream.Write("IDAT", 4);
  stream.Write(z.data(), z.size());
  const int64_t end = stream.Position();
  stream.SetPosition(lengthAt);
  WriteU32BE(stream, static_cast<uint32_t>(z.size()));
  stream.SetPosition(end);
  WriteU32BE(stream, Crc(Crc(0, reinterpret_cast<const uint8_t*>("IDAT"), 4), z.data(), z.size()));
}

// ---- Chunks -----------------------------------------------------------------------------------

bool IsGrayRamp(const TLinearBitmap& bitmap) {
  return std::memcmp(bitmap.Palette(), GrayRampPalette().data(), 768) == 0;
}

void WritePalette(TStream& stream, const TLinearBitmap& bitmap) {
  const uint8_t* bgr = bitmap.Palette();
  int last = 0;  // the highest entry that is not black
  for (int i = 255; i > 0 && last == 0; --i)
    if (bgr[3 * i] | bgr[3 * i + 1] | bgr[3 * i + 2]) last = i;
  std::vector<uint8_t> rgb(3 * static_cast<size_t>(last + 1));
  for (int i = 0; i <= last; ++i) {
    rgb[3 * i] = bgr[3 * i + 2], rgb[3 * i + 1] = bgr[3 * i + 1], rgb[3 * i + 2] = bgr[3 * i];
  }
  WriteChunk(stream, "PLTE", rgb.data(), rgb.size());
}

}  // namespace

void WritePng(TStream& stream, const TLinearBitmap& bitmap, int paletteBits) {
  const TPixelFormat format = bitmap.PixelFormat();
  const bool paletted = format == TPixelFormat::pf8bit;
  const bool lowDepth = paletteBits == 1 || paletteBits == 2 || paletteBits == 4;
  if (!bitmap.Present() || (!paletted && format != TPixelFormat::pf24bit) || (paletted && lowDepth))
    throw ELinearBitmap("Pixel format not supported yet");

  const uint8_t colorType = !paletted ? 2 : IsGrayRamp(bitmap) ? 0 : 3;
  stream.Write(kSignature, 8);
  uint8_t ihdr[13];
  PutU32BE(ihdr, static_cast<uint32_t>(bitmap.Width()));
  PutU32BE(ihdr + 4, static_cast<uint32_t>(bitmap.Height()));
  ihdr[8] = 8;
  ihdr[9] = colorType;
  ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filters, not interlaced
  WriteChunk(stream, "IHDR", ihdr, sizeof ihdr);
  if (colorType == 3) WritePalette(stream, bitmap);
  WriteIdat(stream, bitmap);
  WriteChunk(stream, "IEND", nullptr, 0);
}

}  // namespace pixolet::pngcodec
