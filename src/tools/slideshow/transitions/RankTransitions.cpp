// Transitions drawn through a rank per pixel: a pixel shows the new picture once the
// percentage passes its rank. One function per number gives the ranks (curves, bars, shreds,
// sweeps, speckles ...); they are spread evenly over 0..65535, so every transition starts with
// the old picture and ends with the new one whatever the function's range. The ranks of the
// last transition drawn are kept per thread: a show draws one transition for several frames.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "tools/slideshow/transitions/TransitionKit.h"

namespace pixolet::transitions {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Everything a rank function may use about one pixel: its integer position and the frame size,
// plus the normalised coordinates that BuildRanks fills in per row and per column.
struct TPoint {
  int X, Y, W, H;
  float U, V;    // 0..1 across and down, at the pixel's centre
  float Dx, Dy;  // from the centre, in units of the longer side
};

using TRankFn = float (*)(const TPoint&);

// Index of the band that t falls in when [0, 1] is cut into count equal bands; the min keeps t ==
// 1 in the last band, so with count 16 both t 0.99 and t 1.0 give 15.
int Band(float t, int count) {
  return std::min(count - 1, static_cast<int>(t * static_cast<float>(count)));
}
// Stays in [0, 1) for negative t too, because floor rounds down: Frac(-0.25) is 0.75.
float Frac(float t) {
  return t - std::floor(t);
}
// atan2 within 1e-5 radians, several times faster than the library's: the angle transitions
// compute one for every pixel of their first frame.
float FastAtan2(float y, float x) {
  // Works in the first octant: a is the smaller magnitude over the larger, in [0, 1], so the
  // polynomial only has to cover 0 to pi/4; a zero vector gives 0.
  const float ax = std::abs(x), ay = std::abs(y);
  const float high = std::max(ax, ay);
  const float a = high > 0 ? std::min(ax, ay) / high : 0;
  const float s = a * a;
  float r = ((-0.0464964749f * s + 0.15931422f) * s - 0.327622764f) * s * a + a;
  // The three reflections undo the folding: swapping the axes mirrors about pi/4, a negative x
  // mirrors about pi/2, and the sign of y picks the lower half, so the result covers the same
  // range as std::atan2.
  if (ay > ax) r = kPi / 2 - r;
  if (x < 0) r = kPi - r;
  return y < 0 ? -r : r;
}
// The angle about the centre, clockwise on screen, from the direction (ax, ay), in turns.
float Turns(const TPoint& p, float ax, float ay) {
  // The difference of two angles can lie anywhere in (-2pi, 2pi); dividing by a full turn and
  // taking Frac maps it into [0, 1). Screen y grows downward, so a larger angle is clockwise on
  // screen. Example with the reference (0, -1), straight up: a pixel right of centre has angle 0,
  // the reference is -pi/2, and the difference pi/2 gives 0.25 turn.
  return Frac((FastAtan2(p.Dy, p.Dx) - FastAtan2(ay, ax)) / (2 * kPi));
}
float TurnsFromTopLeft(const TPoint& p) {
  // The reference points from the centre toward the top-left corner, so the sweep starts along
  // that diagonal whatever the aspect ratio.
  return Turns(p, -static_cast<float>(p.W), -static_cast<float>(p.H));
}
float Distance(float dx, float dy) {
  return std::sqrt(dx * dx + dy * dy);
}
// Distance from the corner (cx, cy) in 0/1 units, aspect kept.
float CornerDistance(const TPoint& p, float cx, float cy) {
  // Dividing both axes by the longer side keeps one unit across and down: on a 200 by 100 frame
  // the bottom-right corner is about 1 and 0.5 from the top-left, not 1 and 1.
  const float m = static_cast<float>(std::max(p.W, p.H));
  return Distance((p.U - cx) * static_cast<float>(p.W) / m,
                  (p.V - cy) * static_cast<float>(p.H) / m);
}

// Shreds: rows (or columns) two pixels thick with their own delays.
float RowShred(const TPoint& p, float along) {
  // Each pair of rows (Y / 2) shares one hashed delay worth 40% of the rank; the other 60% follows
  // along, so rows still move roughly in order but look torn. ColumnShred hashes with a different
  // second argument, so rows and columns do not share hash inputs.
  return 0.6f * along + 0.4f * Hash01(static_cast<uint32_t>(p.Y / 2), 1, 7);
}
float ColumnShred(const TPoint& p, float along) {
  return 0.6f * along + 0.4f * Hash01(static_cast<uint32_t>(p.X / 2), 2, 7);
}

// Bars across: bands of rows sweeping sideways (from the left when fromLeft), odd bands later.
float RowBar(const TPoint& p, bool fromLeft, int bands = 16) {
  // Odd bands add 0.25, so they only start once even bands are a quarter through; the ranks span 0
  // to 1 either way.
  const int band = Band(p.V, bands);
  return 0.75f * (fromLeft ? p.U : 1 - p.U) + (band % 2 ? 0.25f : 0);
}
float ColumnBar(const TPoint& p, bool fromTop, int bands = 16) {
  const int band = Band(p.U, bands);
  return 0.75f * (fromTop ? p.V : 1 - p.V) + (band % 2 ? 0.25f : 0);
}
// Criss-cross: bars across and bars down together; "Alternate" bands come from the other side.
enum TSide { kLow, kHigh, kAlternate, kAlternateHigh };
// Chooses per band whether the bar sweeps from the low side (left or top): kAlternate starts even
// bands low, and kAlternateHigh starts odd bands low. The final return is reached only for a value
// outside the enum.
bool SideIsLow(TSide side, int band) {
  switch (side) {
    case kLow:
      return true;
    case kHigh:
      return false;
    case kAlternate:
      return band % 2 == 0;
    case kAlternateHigh:
      return band % 2 == 1;
  }
  return true;
}
float CrissCross(const TPoint& p, TSide across, TSide down, int bands = 10) {
  // The band for the side is taken with the same count that the bar uses for its odd-band delay,
  // so both line up. The min switches a pixel as soon as either the horizontal or the vertical bar
  // reaches it.
  const float h = RowBar(p, SideIsLow(across, Band(p.V, bands)), bands);
  const float v = ColumnBar(p, SideIsLow(down, Band(p.U, bands)), bands);
  return std::min(h, v);
}

// Bars and sweeps one after the other: the first half from one side, the second from the other.
float Alternating(float t, int band, bool lowFirst) {
  // Even bands take ranks [0, 0.5] and odd bands [0.5, 1], so every even band finishes before any
  // odd band starts. lowFirst true sweeps even bands with rising t and odd bands against it; false
  // swaps the two directions.
  const bool first = (band % 2 == 0);
  const float along = (first == lowFirst) ? t : 1 - t;
  return first ? 0.5f * along : 0.5f + 0.5f * along;
}

// Blinds: bands of the given count, each opened from its start.
float Blind(float t, int count) {
  // The rank restarts at 0 in each of count bands, so all bands open together; with count 12 and t
  // 0.5, t * 12 is 6 and the rank is 0, the start of the seventh band.
  return Frac(t * static_cast<float>(count));
}
float UnevenBlind(float t, int count, bool fromStart) {
  // Mixes the position in the band (half), the overall position (0.3) and a hashed offset per band
  // (0.2), so bands open at staggered times while the whole still moves one way. fromStart false
  // reverses both positions but not the offset.
  const int band = Band(t, count);
  const float inBand = Blind(t, count);
  return 0.5f * (fromStart ? inBand : 1 - inBand) + 0.3f * (fromStart ? t : 1 - t) +
         0.2f * Hash01(static_cast<uint32_t>(band), 3, 11);
}

// Rectangles growing from their centres, the cells taking turns along one direction.
float GrowingCells(const TPoint& p, float order) {
  // Cuts the frame into an 8 by 6 grid. The second term is the Chebyshev distance from the cell's
  // centre scaled to [0, 1], so each cell fills as a growing rectangle, and order, below 1, delays
  // whole cells.
  const float cu = Frac(p.U * 8), cv = Frac(p.V * 6);
  return 0.5f * order + 0.5f * std::max(std::abs(cu - 0.5f), std::abs(cv - 0.5f)) * 2;
}

float ShredFromCentre(const TPoint& p) {
  // r is 0 at the frame centre and 1 on its border, a square stretched to the frame's aspect;
  // hashed 4 by 4 pixel cells add a jitter of up to 0.4.
  const float r = 2 * std::max(std::abs(p.U - 0.5f), std::abs(p.V - 0.5f));
  return 0.6f * r +
         0.4f * Hash01(static_cast<uint32_t>(p.X / 4), static_cast<uint32_t>(p.Y / 4), 5);
}

float Triangles(const TPoint& p) {
  // Square cells of at least 4 pixels, about a 24th of the longer side. The diagonal from each
  // cell's top-right to its bottom-left splits it into two triangles, and cy * 2 + upper gives
  // each triangle its own hash input. (2 - U - V) / 2 is smallest at the bottom-right, so that
  // corner goes first.
  const int cell = std::max(4, std::max(p.W, p.H) / 24);
  const int cx = p.X / cell, cy = p.Y / cell;
  const int upper = (p.X % cell) + (p.Y % cell) < cell ? 0 : 1;
  return 0.6f * (2 - p.U - p.V) / 2 +
         0.4f * Hash01(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy * 2 + upper), 13);
}

float Squares(const TPoint& p) {
  // The same square cells as Triangles, each switching at one hashed moment, in no spatial order.
  const int cell = std::max(4, std::max(p.W, p.H) / 24);
  return Hash01(static_cast<uint32_t>(p.X / cell), static_cast<uint32_t>(p.Y / cell), 17);
}

float RectShred(const TPoint& p) {
  // Cells about a 16th of the width by a 48th of the height, at least 4 by 2 pixels: flat slabs
  // switching at hashed moments.
  const int cw = std::max(4, p.W / 16), ch = std::max(2, p.H / 48);
  return Hash01(static_cast<uint32_t>(p.X / cw), static_cast<uint32_t>(p.Y / ch), 19);
}

float Speckle(const TPoint& p, float along) {
  // Hashes every single pixel, so half the rank is per-pixel noise on top of the direction given
  // by along.
  return 0.5f * along + 0.5f * Hash01(static_cast<uint32_t>(p.X), static_cast<uint32_t>(p.Y), 23);
}

float Chebyshev(const TPoint& p) {
  // 0 at the centre and 1 on the border, so a square stretched to the frame's aspect grows from
  // the middle.
  return 2 * std::max(std::abs(p.U - 0.5f), std::abs(p.V - 0.5f));
}

// Five points: cos 5a of the pixel's angle a, as the real part of (dx + i dy)^5 / r^5.
float Star(const TPoint& p) {
  const float r = Distance(p.Dx, p.Dy);
  // r is 0 only for a pixel exactly at the centre, which needs odd W and H; returning early avoids
  // dividing by it.
  if (r == 0) return 0;
  const float x = p.Dx / r, y = p.Dy / r;
  const float x2 = x * x, y2 = y * y;
  const float cos5 = x * (x2 * x2 - 10 * x2 * y2 + 5 * y2 * y2);
  // The denominator stays between 0.3 and 1. A curve of equal rank R reaches radius R in the five
  // directions where cos 5a is 1, the first pointing right, and only 0.3 R between them, which
  // draws the star's points.
  return r / (0.65f + 0.35f * cos5);
}

struct TRankDef {
  int Number;
  TRankFn Rank;
};

// Only the order of raw values matters: BuildRanks rescales each function's output to 0..65535,
// and the smallest raw value switches first. Offsets such as the 0.25 sine bulge, and the negated
// distances of 85 and 109, only change which pixels lead.
const TRankDef kDefs[] = {
    {58, [](const TPoint& p) { return p.U + 0.25f * std::sin(kPi * p.V); }},
    {59, [](const TPoint& p) { return 1 - p.U + 0.25f * std::sin(kPi * p.V); }},
    {60, [](const TPoint& p) { return 0.7f * (1 - p.U) + 0.3f * Hash01(Band(p.V, 16), 4, 3); }},
    {61, [](const TPoint& p) { return 0.7f * p.U + 0.3f * Hash01(Band(p.V, 16), 4, 3); }},
    {62, [](const TPoint& p) { return Alternating(p.U, Band(p.V, 16), true); }},
    {63, [](const TPoint& p) { return Alternating(p.U, Band(p.V, 16), false); }},
    {64, [](const TPoint& p) { return Band(p.V, 16) % 2 ? 1 - p.U : p.U; }},
    {65, [](const TPoint& p) { return RowShred(p, 1 - p.U); }},
    {66, [](const TPoint& p) { return RowShred(p, p.U); }},
    {67, [](const TPoint& p) { return RowShred(p, 2 * std::abs(p.U - 0.5f)); }},
    {68, [](const TPoint& p) { return RowShred(p, 1 - 2 * std::abs(p.U - 0.5f)); }},
    {69, [](const TPoint& p) { return p.V + 0.25f * std::sin(kPi * p.U); }},
    {70, [](const TPoint& p) { return 1 - p.V + 0.25f * std::sin(kPi * p.U); }},
    {71, [](const TPoint& p) { return 0.7f * (1 - p.V) + 0.3f * Hash01(Band(p.U, 16), 5, 3); }},
    {72, [](const TPoint& p) { return 0.7f * p.V + 0.3f * Hash01(Band(p.U, 16), 5, 3); }},
    {73, [](const TPoint& p) { return Alternating(p.V, Band(p.U, 16), true); }},
    {74, [](const TPoint& p) { return Alternating(p.V, Band(p.U, 16), false); }},
    {75, [](const TPoint& p) { return Band(p.U, 16) % 2 ? 1 - p.V : p.V; }},
    {76, [](const TPoint& p) { return ColumnShred(p, 1 - p.V); }},
    {77, [](const TPoint& p) { return ColumnShred(p, p.V); }},
    {78, [](const TPoint& p) { return ColumnShred(p, 2 * std::abs(p.V - 0.5f)); }},
    {79, [](const TPoint& p) { return ColumnShred(p, 1 - 2 * std::abs(p.V - 0.5f)); }},
    {80, [](const TPoint& p) { return CornerDistance(p, 0, 0); }},
    {81, [](const TPoint& p) { return CornerDistance(p, 1, 0); }},
    {82, [](const TPoint& p) { return CornerDistance(p, 0, 1); }},
    {83, [](const TPoint& p) { return CornerDistance(p, 1, 1); }},
    {84, [](const TPoint& p) { return Distance(p.Dx, p.Dy); }},
    {85, [](const TPoint& p) { return -Distance(p.Dx, p.Dy); }},
    {86, [](const TPoint& p) { return CrissCross(p, kHigh, kHigh); }},
    {87, [](const TPoint& p) { return CrissCross(p, kHigh, kLow); }},
    {88, [](const TPoint& p) { return CrissCross(p, kLow, kHigh); }},
    {89, [](const TPoint& p) { return CrissCross(p, kLow, kLow); }},
    {90, [](const TPoint& p) { return CrissCross(p, kAlternate, kAlternate); }},
    {91, [](const TPoint& p) { return CrissCross(p, kAlternate, kAlternateHigh); }},
    {92, [](const TPoint& p) { return CrissCross(p, kAlternateHigh, kAlternate); }},
    {93, [](const TPoint& p) { return CrissCross(p, kAlternateHigh, kAlternateHigh); }},
    {94, [](const TPoint& p) { return CrissCross(p, kHigh, kAlternate); }},
    {95, [](const TPoint& p) { return CrissCross(p, kLow, kAlternate); }},
    {96, [](const TPoint& p) { return CrissCross(p, kAlternate, kHigh); }},
    {97, [](const TPoint& p) { return CrissCross(p, kAlternate, kLow); }},
    {98, [](const TPoint& p) { return CrissCross(p, kAlternate, kAlternate, 6); }},
    {99, [](const TPoint& p) { return CrissCross(p, kAlternate, kAlternateHigh, 6); }},
    {100, [](const TPoint& p) { return std::min(RowShred(p, 1 - p.U), ColumnShred(p, 1 - p.V)); }},
    {101, [](const TPoint& p) { return std::min(RowShred(p, 1 - p.U), ColumnShred(p, p.V)); }},
    {102, [](const TPoint& p) { return std::min(RowShred(p, p.U), ColumnShred(p, 1 - p.V)); }},
    {103, [](const TPoint& p) { return std::min(RowShred(p, p.U), ColumnShred(p, p.V)); }},
    {104,
     [](const TPoint& p) {
       return std::min(RowShred(p, 1 - p.U), ColumnShred(p, 2 * std::abs(p.V - 0.5f)));
     }},
    {105,
     [](const TPoint& p) {
       return std::min(RowShred(p, p.U), ColumnShred(p, 2 * std::abs(p.V - 0.5f)));
     }},
    {106,
     [](const TPoint& p) {
       return std::min(ColumnShred(p, 1 - p.V), RowShred(p, 2 * std::abs(p.U - 0.5f)));
     }},
    {107,
     [](const TPoint& p) {
       return std::min(ColumnShred(p, p.V), RowShred(p, 2 * std::abs(p.U - 0.5f)));
     }},
    {108, [](const TPoint& p) { return ShredFromCentre(p); }},
    {109, [](const TPoint& p) { return -ShredFromCentre(p); }},
    {110, [](const TPoint& p) { return p.U + p.V; }},
    {111, [](const TPoint& p) { return 1 - p.U + p.V; }},
    {112, [](const TPoint& p) { return p.U + 1 - p.V; }},
    {113, [](const TPoint& p) { return 2 - p.U - p.V; }},
    {114, [](const TPoint& p) { return Frac(2 * (1 - TurnsFromTopLeft(p))); }},
    {115, [](const TPoint& p) { return Frac(2 * TurnsFromTopLeft(p)); }},
    {116, [](const TPoint& p) { return Frac(8 * Turns(p, 0, -1)); }},
    {117, [](const TPoint& p) { return Triangles(p); }},
    {123, [](const TPoint& p) { return Speckle(p, 1 - p.U); }},
    {124, [](const TPoint& p) { return Speckle(p, p.U); }},
    {125, [](const TPoint& p) { return Speckle(p, 1 - p.V); }},
    {126, [](const TPoint& p) { return Speckle(p, p.V); }},
    {127, [](const TPoint& p) { return Squares(p); }},
    {136, [](const TPoint& p) { return Blind(p.U, 12); }},
    {137, [](const TPoint& p) { return Blind(p.V, 12); }},
    {138, [](const TPoint& p) { return UnevenBlind(p.U, 10, true); }},
    {139, [](const TPoint& p) { return UnevenBlind(p.U, 10, false); }},
    {140, [](const TPoint& p) { return UnevenBlind(p.V, 10, true); }},
    {141, [](const TPoint& p) { return UnevenBlind(p.V, 10, false); }},
    {142, [](const TPoint& p) { return RectShred(p); }},
    {143, [](const TPoint& p) { return Turns(p, 0, -1); }},
    {144, [](const TPoint& p) { return 1 - Turns(p, 0, -1); }},
    {145, [](const TPoint& p) { return GrowingCells(p, static_cast<float>(Band(p.U, 8)) / 8); }},
    {146,
     [](const TPoint& p) { return GrowingCells(p, static_cast<float>(7 - Band(p.U, 8)) / 8); }},
    {147, [](const TPoint& p) { return GrowingCells(p, static_cast<float>(Band(p.V, 6)) / 6); }},
    {148,
     [](const TPoint& p) { return GrowingCells(p, static_cast<float>(5 - Band(p.V, 6)) / 6); }},
    {149, [](const TPoint& p) { return 0.75f * Chebyshev(p) + 0.25f * Turns(p, 0, -1); }},
    {150, [](const TPoint& p) { return 0.75f * Star(p) + 0.25f * Turns(p, 0, -1); }},
};

// Linear search over the table; gives nullptr for a number it does not hold.
TRankFn FindRank(int number) {
  for (const TRankDef& def : kDefs)
    if (def.Number == number) return def.Rank;
  return nullptr;
}

// The ranks of one transition at one size, 0..65535.
struct TRankMap {
  // The zero defaults make the first call with any nonzero number or size build the ranks.
  int Number = 0, W = 0, H = 0;
  // One rank per pixel, row after row with no padding, W * H entries; Select walks it in the same
  // order.
  std::vector<uint16_t> Ranks;
};

void BuildRanks(TRankMap& map, TRankFn rank) {
  const int W = map.W, H = map.H;
  // U and V are each normalised by their own side, but Dx and Dy both by the longer side, so
  // distances and angles keep the frame's aspect.
  const float longer = static_cast<float>(std::max(W, H));
  std::vector<float> raw(static_cast<size_t>(W) * static_cast<size_t>(H));
  TPoint p{0, 0, W, H, 0, 0, 0, 0};
  size_t i = 0;
  for (int y = 0; y < H; ++y) {
    p.Y = y;
    // Sampling at pixel centres (+0.5) keeps U and V inside (0, 1) and symmetric: on a frame 4
    // wide, U is 0.125, 0.375, 0.625 and 0.875.
    p.V = (static_cast<float>(y) + 0.5f) / static_cast<float>(H);
    p.Dy = (static_cast<float>(y) + 0.5f - static_cast<float>(H) / 2) / longer;
    for (int x = 0; x < W; ++x) {
      p.X = x;
      p.U = (static_cast<float>(x) + 0.5f) / static_cast<float>(W);
      p.Dx = (static_cast<float>(x) + 0.5f - static_cast<float>(W) / 2) / longer;
      raw[i++] = rank(p);
    }
  }
  // Stretching the raw values over the full range lets every transition start and end on time: the
  // smallest raw value becomes 0 and the largest 65535.
  const auto [lo, hi] = std::minmax_element(raw.begin(), raw.end());
  const float low = *lo, span = *hi - *lo;
  // A constant function gives span 0 and scale 0, so every rank is 0 and the whole frame switches
  // as soon as the threshold is above 0. The clamp keeps float rounding inside the uint16_t range
  // before the cast.
  const float scale = span > 0 ? 65535.0f / span : 0;
  map.Ranks.resize(raw.size());
  for (size_t k = 0; k < raw.size(); ++k)
    map.Ranks[k] = static_cast<uint16_t>(std::clamp((raw[k] - low) * scale, 0.0f, 65535.0f));
}

const TRankMap& RanksFor(int number, int W, int H) {
  // Each thread has its own cache, so parallel drawing never shares it. It holds only the last
  // number and size, so alternating between transitions or sizes rebuilds the ranks every time.
  thread_local TRankMap cache;
  if (cache.Number != number || cache.W != W || cache.H != H) {
    cache.Number = number, cache.W = W, cache.H = H;
    BuildRanks(cache, FindRank(number));
  }
  return cache;
}

// Bpp is a template argument so that memcpy gets a constant size. ranks must hold W * H entries in
// BuildRanks' order, and rank advances by one per pixel across all rows.
template <int Bpp>
void Select(const TFrame& f, const std::vector<uint16_t>& ranks, uint32_t threshold) {
  const uint16_t* rank = ranks.data();
  for (int y = 0; y < f.H; ++y) {
    const uint8_t* from = f.From.ScanLine(y);
    const uint8_t* to = f.To.ScanLine(y);
    uint8_t* out = f.Out.ScanLine(y);
    for (int x = 0; x < f.W; ++x, ++rank) {
      // A pixel shows the new picture once its rank is below the threshold, so as the threshold
      // rises the pixels with the smallest ranks switch first.
      const uint8_t* in = (*rank < threshold ? to : from) + x * Bpp;
      std::memcpy(out + x * Bpp, in, Bpp);
    }
  }
}

}  // namespace

void DrawRankTransition(int number, const TFrame& f) {
  const TRankMap& map = RanksFor(number, f.W, f.H);
  // Percent * 65536 / 100: 50 gives 32768, so about half the ranks are below it. 100 would give
  // 65536, above every rank, but when called from RenderTransition Percent lies in 1..99.
  const uint32_t threshold = static_cast<uint32_t>(f.Percent) * 65536u / 100u;
  // Any Bpp other than 4 is drawn as 3 bytes per pixel.
  if (f.Bpp == 4)
    Select<4>(f, map.Ranks, threshold);
  else
    Select<3>(f, map.Ranks, threshold);
}

}  // namespace pixolet::transitions
