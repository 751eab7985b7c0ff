#include "Graphs/Decoders/TIFFLZWDecoder.h"

#include <bit>
#include <cstring>

namespace pixolet {

namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kNoCode = 0xFFFF;

[[noreturn]] void Fail(const char* what) {
  throw EGraphicCompression(std::string("TIFF LZW: ") + what);
}

// Copies n bytes from earlier in the same buffer (src + n <= dst) without touching dst + n and
// beyond, in a few wide moves that may overlap each other.
inline void CopyBack(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n >= 8) {
    uint64_t v;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::memcpy(&v, src + i, 8);
      std::memcpy(dst + i, &v, 8);
    }
    std::memcpy(&v, src + n - 8, 8);
    std::memcpy(dst + n - 8, &v, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + n - 4, 4);
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
  } else if (n >= 2) {
    uint16_t a, b;
    std::memcpy(&a, src, 2);
    std::memcpy(&b, src + n - 2, 2);
    std::memcpy(dst, &a, 2);
    std::memcpy(dst + n - 2, &b, 2);
  } else {
    *dst = *src;
  }
}

}  // namespace

size_t TTIFFLZWDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  if (target.size() > UINT32_MAX) Fail("strip too large");
  const uint8_t* s = source.data();
  const uint8_t* const sEnd = s + source.size();
  uint8_t* const base = target.data();
  uint8_t* t = base;
  uint8_t* const tEnd = t + target.size();

  uint64_t bitBuffer = 0;
  unsigned bitCount = 0;
  unsigned width = 9;
  unsigned next = kFirstFree;
  unsigned previous = kNoCode;
  size_t previousAt = 0, previousLength = 0;

  while (t < tEnd) {
    if (bitCount < width) {
      if (sEnd - s >= 8) {
        // Whole bytes that fit above the bits still held.
        uint64_t word;
        std::memcpy(&word, s, 8);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        const unsigned take = (63 - bitCount) >> 3;
        bitBuffer = bitBuffer << (8 * take) | word >> (64 - 8 * take);
        s += take;
        bitCount += 8 * take;
      } else {
        while (bitCount < width && s < sEnd) {
          bitBuffer = bitBuffer << 8 | *s++;
          bitCount += 8;
        }
        if (bitCount < width) {  // the data ends without an end code
          bitCount = 0;
          break;
        }
      }
    }
    bitCount -= width;
    const unsigned code = static_cast<unsigned>(bitBuffer >> bitCount) & ((1u << width) - 1);

    if (code == kClear) {
      width = 9;
      next = kFirstFree;
      previous = kNoCode;
      continue;
    }
    if (code == kEnd) break;

    const size_t at = static_cast<size_t>(t - base);
    size_t length;
    if (previous == kNoCode) {
      if (code > 255) Fail("the first code after a clear is not a literal");
      *t = static_cast<uint8_t>(code);
      length = 1;
    } else if (code < next) {
      if (code < 256) {
        *t = static_cast<uint8_t>(code);
        length = 1;
      } else {
        length = length_[code];
        if (length > static_cast<size_t>(tEnd - t)) Fail("string past the end of the strip");
        CopyBack(t, base + offset_[code], length);
      }
      if (next < kTableSize) {
        // The previous string and the first byte of this one, which follows it in the target.
        offset_[next] = static_cast<uint32_t>(previousAt);
        length_[next] = static_cast<uint16_t>(previousLength + 1);
        ++next;
      }
    } else if (code == next && next < kTableSize) {
      // The string being defined: the previous string and its own first byte.
      length = previousLength + 1;
      if (length > static_cast<size_t>(tEnd - t)) Fail("string past the end of the strip");
      CopyBack(t, base + previousAt, previousLength);
      t[previousLength] = base[previousAt];
      offset_[next] = static_cast<uint32_t>(previousAt);
      length_[next] = static_cast<uint16_t>(length);
      ++next;
    } else {
      Fail("code outside the table");
    }
    t += length;
    previous = code;
    previousAt = at;
    previousLength = length;
    if (next + 1 >= (1u << width) && width < 12) ++width;
  }
  produced_ = static_cast<size_t>(t - target.data());
  // Whole bytes read ahead are not consumed.
  return static_cast<size_t>(s - source.data()) - bitCount / 8;
}

}  // namespace pixolet
