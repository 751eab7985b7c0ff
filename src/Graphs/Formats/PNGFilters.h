#pragma once
// The PNG line filters, shared by the readers and the writer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace pixolet {

// The Paeth predictor of a (left), b (above) and c (above left).
inline uint8_t Paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the filter of one line of n bytes in place (prev: the line above, zeros for the first);
// bytesPerPixel is at least 1. False for a filter type above 4.
bool PngUnfilter(uint8_t type, uint8_t* cur, const uint8_t* prev, size_t n, unsigned bytesPerPixel);

}  // namespace pixolet
