#include "Graphs/Decoders/TIFFLZWDecoder.h"

namespace pixolet {

namespace {

constexpr unsigned kClear = 256;
constexpr unsigned kEnd = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kNoCode = 0xFFFF;

[[noreturn]] void fail(const char* what) {
  throw EGraphicCompression(std::string("TIFF LZW: ") + what);
}

}  // namespace

size_t TTIFFLZWDecoder::Decode(std::span<const uint8_t> source, std::span<uint8_t> target) {
  for (unsigned i = 0; i < 256; ++i) {
    prefix_[i] = kNoCode;
    length_[i] = 1;
    suffix_[i] = first_[i] = static_cast<uint8_t>(i);
  }
  const uint8_t* s = source.data();
  const uint8_t* const sEnd = s + source.size();
  uint8_t* t = target.data();
  uint8_t* const tEnd = t + target.size();

  uint64_t bitBuffer = 0;
  unsigned bitCount = 0;
  unsigned width = 9;
  unsigned next = kFirstFree;
  unsigned previous = kNoCode;

  while (t < tEnd) {
    while (bitCount < width && s < sEnd) {
      bitBuffer = bitBuffer << 8 | *s++;
      bitCount += 8;
    }
    if (bitCount < width) break;  // the data ends without an end code
    bitCount -= width;
    const unsigned code = static_cast<unsigned>(bitBuffer >> bitCount) & ((1u << width) - 1);

    if (code == kClear) {
      width = 9;
      next = kFirstFree;
      previous = kNoCode;
      continue;
    }
    if (code == kEnd) break;

    unsigned length;
    if (previous == kNoCode) {
      if (code > 255) fail("the first code after a clear is not a literal");
      *t++ = static_cast<uint8_t>(code);
      previous = code;
      continue;
    }
    if (code < next) {
      length = length_[code];
      if (length > static_cast<size_t>(tEnd - t)) fail("string past the end of the strip");
      uint8_t* p = t + length;
      for (unsigned c = code; c != kNoCode; c = prefix_[c]) *--p = suffix_[c];
      if (next < kTableSize) {
        prefix_[next] = static_cast<uint16_t>(previous);
        suffix_[next] = first_[code];
        first_[next] = first_[previous];
        length_[next] = static_cast<uint16_t>(length_[previous] + 1);
        ++next;
      }
    } else if (code == next && next < kTableSize) {
      // The string being defined: the previous string and its own first byte.
      prefix_[next] = static_cast<uint16_t>(previous);
      suffix_[next] = first_[previous];
      first_[next] = first_[previous];
      length_[next] = static_cast<uint16_t>(length_[previous] + 1);
      ++next;
      length = length_[code];
      if (length > static_cast<size_t>(tEnd - t)) fail("string past the end of the strip");
      uint8_t* p = t + length;
      for (unsigned c = code; c != kNoCode; c = prefix_[c]) *--p = suffix_[c];
    } else {
      fail("code outside the table");
    }
    t += length;
    previous = code;
    if (next + 1 >= (1u << width) && width < 12) ++width;
  }
  produced_ = static_cast<size_t>(t - target.data());
  return static_cast<size_t>(s - source.data());
}

}  // namespace pixolet
