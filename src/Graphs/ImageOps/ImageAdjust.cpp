#include "Graphs/ImageOps/ImageAdjust.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Graphs/ImageOps/PixelRows.h"

namespace pixolet {
namespace {

using TByteMap = std::array<uint8_t, 256>;

uint8_t ClampByte(int64_t v) {
  return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

void MapBytes(const TBitmap& source, TBitmap& target, const TByteMap& map) {
  TransformRows(source, target, [&map](const uint8_t* in, uint8_t* out, int width) {
    const int bytes = 3 * width;
    for (int i = 0; i < bytes; ++i) out[i] = map[in[i]];
  });
}

// The channels of the six hue sectors, as indices into {V, p, q, t}: (V, t, p), (q, V, p),
// (p, V, t), (p, q, V), (t, p, V), (V, p, q) for red, green, blue.
constexpr uint8_t kSectorPick[6][3] = {{0, 3, 1}, {2, 0, 1}, {1, 0, 3},
                                       {1, 2, 0}, {3, 1, 0}, {0, 1, 2}};

// The hue step for one pixel (bytes blue, green, red). Every real-number operation is the
// original's, in its order, so every rounding falls the same way; the branches are turned into
// selections, which photographs would otherwise mispredict. A gray pixel needs no branch of its
// own: with S = 0, p = q = t = V exactly.
inline void ShiftHue(const uint8_t* in, uint8_t* out, double degrees) {
  const int ri = in[2], gi = in[1], bi = in[0];
  const int vi = std::max({ri, gi, bi}), mi = std::min({ri, gi, bi});
  const double v = vi, m = mi;
  const double s = (v - m) / (vi != 0 ? v : 1.0);  // 0 / 1 = 0 for black
  const double delta = v - m;
  // 60 (G - B) / delta when red holds the maximum, else 60 (B - R) / delta + 120 when green
  // does, else 60 (R - G) / delta + 240; adding 0 for red changes nothing.
  const int diff = ri == vi ? gi - bi : gi == vi ? bi - ri : ri - gi;
  const double base = ri == vi ? 0 : gi == vi ? 120 : 240;
  double h = 60 * static_cast<double>(diff) / (mi != vi ? delta : 1.0) + base;
  h = h < 0 ? h + 360 : h;
  h += degrees;
  h = h >= 360 ? h - 360 : h;
  h = h < 0 ? h + 360 : h;
  const double sector = h / 60;
  const int i = static_cast<int>(sector);
  const double f = sector - i;
  const double value[4] = {v, v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))};
  const uint8_t* pick = kSectorPick[std::min(i, 5)];  // 6 only if h / 60 rounds up to it
  // lrint rounds half to even in the default rounding mode.
  out[2] = static_cast<uint8_t>(std::lrint(value[pick[0]]));
  out[1] = static_cast<uint8_t>(std::lrint(value[pick[1]]));
  out[0] = static_cast<uint8_t>(std::lrint(value[pick[2]]));
}

}  // namespace

void AdjustBrightness(const TBitmap& source, TBitmap& target, int amount) {
  TByteMap map;
  for (int v = 0; v < 256; ++v) map[v] = ClampByte(int64_t{v} + amount);
  MapBytes(source, target, map);
}

void AdjustContrast(const TBitmap& source, TBitmap& target, int amount) {
  if (amount < -255 || amount > 255) throw ERangeError();
  TByteMap map;
  for (int v = 0; v < 256; ++v) map[v] = ClampByte(v - amount * (127 - v) / 255);
  MapBytes(source, target, map);
}

void AdjustHue(const TBitmap& source, TBitmap& target, int degrees) {
  // Within one turn the sum H + degrees is the original's; beyond, a whole turn changes nothing.
  const double shift = degrees % 360;
  TransformRows(source, target, [shift](const uint8_t* in, uint8_t* out, int width) {
    // Neighbouring pixels often share a colour: reuse the last result instead of recomputing.
    uint8_t lastIn[3] = {0, 0, 0}, lastOut[3] = {0, 0, 0};
    ShiftHue(lastIn, lastOut, shift);
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
      if (in[0] != lastIn[0] || in[1] != lastIn[1] || in[2] != lastIn[2]) {
        lastIn[0] = in[0], lastIn[1] = in[1], lastIn[2] = in[2];
        ShiftHue(lastIn, lastOut, shift);
      }
      out[0] = lastOut[0], out[1] = lastOut[1], out[2] = lastOut[2];
    }
  });
}

void AdjustSaturation(const TBitmap& source, TBitmap& target, int amount) {
  const int64_t k = int64_t{255} - amount;
  // byMean[m][v] = (v - m) * k div 255 + m for every mean m = (b + g + r) div 4 (at most 191)
  // and byte v: 48 KiB, built in far less time than one large picture takes.
  std::vector<TByteMap> byMean(192);
  for (int m = 0; m < 192; ++m)
    for (int v = 0; v < 256; ++v) byMean[m][v] = ClampByte((v - m) * k / 255 + m);
  TransformRows(source, target, [&byMean](const uint8_t* in, uint8_t* out, int width) {
    for (int x = 0; x < width; ++x, in += 3, out += 3) {
      const TByteMap& map = byMean[(in[0] + in[1] + in[2]) >> 2];
      const uint8_t b = map[in[0]], g = map[in[1]], r = map[in[2]];
      out[0] = b, out[1] = g, out[2] = r;
    }
  });
}

}  // namespace pixolet
