// Transitions drawn line by line along one axis: each column (or row) of the frame is a column
// of the old or the new picture. Unroll: the new picture unrolls with a mirrored roll at its
// edge; build up: blocks of the new picture fly in one after the other and pile up.

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/slideshow/transitions/TransitionKit.h"

namespace pixolet::transitions {

namespace {

struct TSource {
  bool New = false;
  int Line = 0;
};

enum class TLineKind { Unroll, BuildUp };

struct TLineDef {
  int Number;
  TLineKind Kind;
  bool Vertical;  // along the rows (top, bottom) instead of the columns
  bool FromEnd;   // starts at the right or the bottom
};

constexpr TLineDef kDefs[] = {
    {14, TLineKind::Unroll, false, false}, {15, TLineKind::Unroll, false, true},
    {16, TLineKind::BuildUp, false, true}, {17, TLineKind::BuildUp, false, false},
    {31, TLineKind::Unroll, true, false},  {32, TLineKind::Unroll, true, true},
};

const TLineDef* FindDef(int number) {
  for (const TLineDef& def : kDefs)
    if (def.Number == number) return &def;
  return nullptr;
}

// Lines [0, d) are the new picture's; the next r lines show the roll: the new picture's coming
// lines mirrored, as the back of the rolled-up part.
std::vector<TSource> Unroll(int n, int percent) {
  std::vector<TSource> map(static_cast<size_t>(n));
  const int d = (n * percent + 50) / 100;
  const int r = std::min({std::max(1, n / 10), d, n - d});
  for (int i = 0; i < n; ++i) {
    if (i < d)
      map[static_cast<size_t>(i)] = {true, i};
    else if (i < d + r)
      map[static_cast<size_t>(i)] = {true, d + r - 1 - (i - d)};
    else
      map[static_cast<size_t>(i)] = {false, i};
  }
  return map;
}

// Eight blocks fly in from the far side one after the other and settle from the start.
std::vector<TSource> BuildUp(int n, int percent) {
  constexpr int kBlocks = 8;
  std::vector<TSource> map(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) map[static_cast<size_t>(i)] = {false, i};
  const int block = (n + kBlocks - 1) / kBlocks;
  const int progress = percent * kBlocks * 1000 / 100;  // blocks done, in thousandths
  const int settled = progress / 1000;
  const int fraction = progress % 1000;
  const int settledEnd = std::min(n, settled * block);
  for (int i = 0; i < settledEnd; ++i) map[static_cast<size_t>(i)] = {true, i};
  if (settled >= kBlocks || settledEnd >= n) return map;
  const int start = settledEnd, end = std::min(n, start + block);
  // The flying block goes from beyond the far end to its place.
  const int far = n, position = far + (start - far) * fraction / 1000;
  for (int i = std::max(position, start); i < std::min(n, position + (end - start)); ++i)
    map[static_cast<size_t>(i)] = {true, start + (i - position)};
  return map;
}

}  // namespace

bool IsLineTransition(int number) {
  return FindDef(number) != nullptr;
}

void DrawLineTransition(int number, const TFrame& f) {
  const TLineDef& def = *FindDef(number);
  const int n = def.Vertical ? f.H : f.W;
  std::vector<TSource> map =
      def.Kind == TLineKind::Unroll ? Unroll(n, f.Percent) : BuildUp(n, f.Percent);
  if (def.FromEnd) {
    std::reverse(map.begin(), map.end());
    for (TSource& s : map) s.Line = n - 1 - s.Line;
  }
  if (def.Vertical) {
    const size_t bytes = static_cast<size_t>(f.W) * f.Bpp;
    for (int y = 0; y < f.H; ++y) {
      const TSource& s = map[static_cast<size_t>(y)];
      std::memcpy(f.Out.ScanLine(y), (s.New ? f.To : f.From).ScanLine(s.Line), bytes);
    }
    return;
  }
  for (int y = 0; y < f.H; ++y) {
    const uint8_t* from = f.From.ScanLine(y);
    const uint8_t* to = f.To.ScanLine(y);
    uint8_t* out = f.Out.ScanLine(y);
    for (int x = 0; x < f.W; ++x, out += f.Bpp) {
      const TSource& s = map[static_cast<size_t>(x)];
      std::memcpy(out, (s.New ? to : from) + s.Line * f.Bpp, static_cast<size_t>(f.Bpp));
    }
  }
}

}  // namespace pixolet::transitions
