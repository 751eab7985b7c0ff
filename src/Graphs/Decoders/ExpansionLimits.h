#pragma once
// The most output each compression can make of the bytes present. A header of a few bytes can
// claim any picture size; readers compare the bytes the claimed picture needs with these bounds
// before they allocate it, so data that cannot produce the picture fails at once with the
// reader's message instead of costing the whole picture. (Deflate's bound, kMaxInflateRatio, is
// in platform/graphics/DecodeLimits.h with the other limits.)
//
// The bounds saturate instead of overflowing.

#include <cstdint>
#include <limits>

namespace pixolet {

// a * b, or the largest value when that does not fit.
constexpr uint64_t SaturatingMultiply(uint64_t a, uint64_t b) {
  return b != 0 && a > std::numeric_limits<uint64_t>::max() / b
             ? std::numeric_limits<uint64_t>::max()
             : a * b;
}

constexpr uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

// PackBits (TIFF, PSD): a two-byte run packet repeats one byte at most 128 times.
inline constexpr uint64_t kMaxPackBitsRatio = 64;

// ThunderScan: a one-byte run code repeats a 4-bit pixel at most 63 times.
inline constexpr uint64_t kMaxThunderRatio = 32;

// LZW (GIF, TIFF) with codes of at least minCodeBits bits (GIF: its initial code size + 1, TIFF:
// 9). The i-th code after a clear stands for at most i bytes: each new table entry is one byte
// longer than an entry made before it, or than the literal the table starts from. No string is
// longer than the 4096-entry table. So n codes give at most the sum of min(i, 4096) bytes.
constexpr uint64_t MaxLzwOutput(uint64_t bytes, unsigned minCodeBits) {
  constexpr uint64_t kTable = 4096;
  const uint64_t codes = SaturatingMultiply(bytes, 8) / minCodeBits;
  if (codes <= kTable) return codes * (codes + 1) / 2;
  return SaturatingAdd(kTable * (kTable + 1) / 2, SaturatingMultiply(codes - kTable, kTable));
}

// JPEG: every 8 x 8 block of every component has its DC coefficient coded (a sequential scan
// codes all of a block; a progressive file codes the DC coefficients in its first scan of each
// component). With Huffman coding each takes a code of at least one bit. The arithmetic coder
// can code a decision in 2^-15 bit (its smallest probability estimate is 2^-15 of the
// interval), so arithmetic-coded data bounds the blocks far less.
inline constexpr uint64_t kMaxJpegBlocksPerHuffmanByte = 8;
inline constexpr uint64_t kMaxJpegBlocksPerArithmeticByte = uint64_t{8} << 15;

}  // namespace pixolet
