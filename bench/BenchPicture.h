#pragma once
// A photograph stand-in for the benchmarks: smooth gradients with patches of noise, so that
// neither flat colour nor pure noise flatters an operation.

#include <cstdint>
#include <random>

#include "platform/graphics/Bitmap.h"

namespace pixolet::bench {

inline TBitmap MakeBenchPhoto(int width, int height) {
  TBitmap b;
  b.SetSize(width, height);
  std::mt19937 random(1);
  for (int y = 0; y < height; ++y) {
    uint8_t* p = b.ScanLine(y);
    for (int x = 0; x < width; ++x, p += 3) {
      const bool noisy = (x / 300 + y / 300) % 3 == 0;
      p[0] = static_cast<uint8_t>(noisy ? random() : x * 250 / width);
      p[1] = static_cast<uint8_t>(noisy ? random() : y * 250 / height);
      p[2] = static_cast<uint8_t>(noisy ? random() : (x + y) * 250 / (width + height));
    }
  }
  return b;
}

}  // namespace pixolet::bench
