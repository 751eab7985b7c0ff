/*
 * Reverses the five PNG row filters in place, one row at a time, using the previous restored row.
 * PngUnfilter picks a template instantiation by bytes per pixel. On x86-64 with SSE2, the Average
 * and Paeth filters for 3 or more bytes per pixel run in 16-bit lanes; scalar loops serve every
 * other case.
 */
#include "Graphs/Formats/PNGFilters.h"

#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
// An undefined macro reads as 0 in #if, so the later tests need no defined().
#define PNG_SSE2 1
#include <emmintrin.h>
#endif

namespace pixolet {

namespace {

#if PNG_SSE2
// Average and Paeth for pixels of 3 to 8 bytes, one pixel per step in 16-bit lanes: the
// prediction depends on the pixel just restored, so the gain is across the channels.
template <unsigned B>
inline __m128i LoadPixel(const uint8_t* p) {
  // The pixel's B bytes are zero-extended into 16-bit lanes, and the lanes past B stay zero.
  if constexpr (B == 8) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_setzero_si128());
  } else {
    // Assembled in a register: a short memcpy into memory would stall on store forwarding.
    uint64_t v;
    if constexpr (B == 3) {
      v = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    } else {
      uint32_t w;
      std::memcpy(&w, p, 4);
      v = w;
      if constexpr (B == 6) v |= static_cast<uint64_t>(p[4] | p[5] << 8) << 32;
    }
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(v)), _mm_setzero_si128());
  }
}
template <unsigned B>
inline void StorePixel(uint8_t* p, __m128i v) {
  // Lanes are already masked to 0..255, so the saturating pack only narrows them before B bytes
  // are copied out.
  const auto w = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(v, v)));
  std::memcpy(p, &w, B);
}
inline __m128i Abs16(__m128i v) {
  return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}
inline __m128i Blend(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <unsigned B>
void AverageRowSSE2(uint8_t* cur, const uint8_t* prev, size_t n) {
  const __m128i low = _mm_set1_epi16(0xFF);
  // a is the restored left pixel and starts at zero, as PNG requires for the first pixel. The sum
  // a + b is taken in 16 bits so its ninth bit survives: (200 + 100) >> 1 = 150.
  __m128i a = _mm_setzero_si128();
  for (size_t i = 0; i + B <= n; i += B) {
    const __m128i b = LoadPixel<B>(prev + i);
    const __m128i pred = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
    a = _mm_and_si128(_mm_add_epi16(LoadPixel<B>(cur + i), pred), low);
    StorePixel<B>(cur + i, a);
  }
}

template <unsigned B>
void PaethRowSSE2(uint8_t* cur, const uint8_t* prev, size_t n) {
  const __m128i low = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (size_t i = 0; i + B <= n; i += B) {
    const __m128i b = LoadPixel<B>(prev + i);
    const __m128i da = _mm_sub_epi16(b, c), db = _mm_sub_epi16(a, c);
    // With p = a + b - c, |p - a| = |b - c|, |p - b| = |a - c| and |p - c| = |da + db|. For a =
    // 10, b = 20, c = 15 these are 5, 5 and 0, so c is chosen.
    const __m128i pa = Abs16(da), pb = Abs16(db), pc = Abs16(_mm_add_epi16(da, db));
    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    // a when pa is smallest, else b when pb is, else c: the PNG order for ties.
    const __m128i pred =
        Blend(_mm_cmpeq_epi16(pa, smallest), a, Blend(_mm_cmpeq_epi16(pb, smallest), b, c));
    a = _mm_and_si128(_mm_add_epi16(LoadPixel<B>(cur + i), pred), low);
    StorePixel<B>(cur + i, a);
    // The pixel above becomes the upper-left neighbour of the next one.
    c = b;
  }
}
#endif

template <unsigned B>
bool UnfilterRow(uint8_t type, uint8_t* cur, const uint8_t* prev, size_t n) {
  switch (type) {
    case 0:
      return true;
    case 1:
      for (size_t i = B; i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + cur[i - B]);
      return true;
    case 2:
      for (size_t i = 0; i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
      return true;
    case 3:
#if PNG_SSE2
      if constexpr (B >= 3) {
        AverageRowSSE2<B>(cur, prev, n);
        return true;
      }
#endif
      // The first pixel has no left neighbour, which counts as zero, so it adds half of the byte
      // above.
      for (size_t i = 0; i < B && i < n; ++i)
        cur[i] = static_cast<uint8_t>(cur[i] + (prev[i] >> 1));
      for (size_t i = B; i < n; ++i)
        cur[i] = static_cast<uint8_t>(cur[i] + ((cur[i - B] + prev[i]) >> 1));
      return true;
    case 4:
#if PNG_SSE2
      if constexpr (B >= 3) {
        PaethRowSSE2<B>(cur, prev, n);
        return true;
      }
#endif
      // With left and upper-left taken as zero, the PNG Paeth predictor yields the byte above, so
      // the first pixel adds it.
      for (size_t i = 0; i < B && i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
      for (size_t i = B; i < n; ++i)
        cur[i] = static_cast<uint8_t>(cur[i] + Paeth(cur[i - B], prev[i], prev[i - B]));
      return true;
    default:
      // Any filter type above 4 returns false and leaves the row unchanged.
      return false;
  }
}

}  // namespace

bool PngUnfilter(uint8_t type, uint8_t* cur, const uint8_t* prev, size_t n,
                 unsigned bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1:
      return UnfilterRow<1>(type, cur, prev, n);
    case 2:
      return UnfilterRow<2>(type, cur, prev, n);
    case 3:
      return UnfilterRow<3>(type, cur, prev, n);
    case 4:
      return UnfilterRow<4>(type, cur, prev, n);
    case 6:
      return UnfilterRow<6>(type, cur, prev, n);
    default:
      return UnfilterRow<8>(type, cur, prev, n);
  }
}

}  // namespace pixolet
