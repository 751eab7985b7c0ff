// The transitions that compute new pixel values or positions: the fade (118) and the pivots
// (119 to 122), where the new picture swings in about a corner of the frame.

#include <cmath>
#include <cstring>
#include <numbers>

#include "tools/slideshow/transitions/TransitionKit.h"

namespace pixolet::transitions {

void DrawFade(const TFrame& f) {
  const int p = f.Percent;
  const size_t bytes = static_cast<size_t>(f.W) * static_cast<size_t>(f.Bpp);
  for (int y = 0; y < f.H; ++y) {
    const uint8_t* a = f.From.ScanLine(y);
    const uint8_t* b = f.To.ScanLine(y);
    uint8_t* out = f.Out.ScanLine(y);
    for (size_t i = 0; i < bytes; ++i)
      out[i] = static_cast<uint8_t>(a[i] + ((b[i] - a[i]) * p + (b[i] >= a[i] ? 50 : -50)) / 100);
  }
}

// The new picture turned about the corner by what is left of a quarter turn, so that it starts
// wholly outside the frame and ends in place. Each frame pixel looks up the new picture's pixel
// under it (turned back); pixels it does not cover keep the old picture.
void DrawPivot(int number, const TFrame& f) {
  const bool right = number == 121 || number == 122;
  const bool bottom = number == 120 || number == 122;
  // Mirrored corners turn the other way, so the picture always swings in from outside.
  const double turn = (1.0 - f.Percent / 100.0) * std::numbers::pi / 2;
  const double c = std::cos(turn), s = std::sin(turn);
  const double W = f.W, H = f.H;
  for (int y = 0; y < f.H; ++y) {
    const uint8_t* from = f.From.ScanLine(y);
    uint8_t* out = f.Out.ScanLine(y);
    const double ly = bottom ? H - (y + 0.5) : y + 0.5;
    for (int x = 0; x < f.W; ++x) {
      const double lx = right ? W - (x + 0.5) : x + 0.5;
      const double u = lx * c + ly * s;
      const double v = -lx * s + ly * c;
      const uint8_t* in = from + x * f.Bpp;
      if (u >= 0 && v >= 0 && u < W && v < H) {
        int sx = static_cast<int>(u), sy = static_cast<int>(v);
        if (right) sx = f.W - 1 - sx;
        if (bottom) sy = f.H - 1 - sy;
        in = f.To.ScanLine(sy) + sx * f.Bpp;
      }
      std::memcpy(out + x * f.Bpp, in, static_cast<size_t>(f.Bpp));
    }
  }
}

}  // namespace pixolet::transitions
