/*
 * Integer sizing for the picture view. One helper fits a picture into the client less a 4-pixel
 * margin, keeping its aspect ratio with ties-to-even rounding. The others compute percentage
 * sides, a drag-cursor code for pictures larger than the client, and centring offsets. Products
 * are taken in 64 bits.
 */
#include "Graphs/View/ViewFit.h"

#include <algorithm>
#include <cstdint>

namespace pixolet {

namespace {

// numerator / denominator rounded to nearest, ties to even (both positive).
int64_t RoundHalfEven(int64_t numerator, int64_t denominator) {
  const int64_t quotient = numerator / denominator;
  const int64_t twice = 2 * (numerator % denominator);
  // Examples: 5/2 gives 2 (2.5 goes to the even quotient), 7/2 gives 4 and 7/3 gives 2.
  if (twice > denominator || (twice == denominator && (quotient & 1))) return quotient + 1;
  return quotient;
}

}  // namespace

TViewFit FitToView(int width, int height, int clientWidth, int clientHeight, bool shrinkIfLarger,
                   bool stretchIfSmaller) {
  TViewFit fit{false, width, height};
  const int64_t aw = clientWidth - 4, ah = clientHeight - 4;
  if (width <= 0 || height <= 0 || aw <= 0 || ah <= 0) return fit;
  const bool larger = width > aw || height > ah;
  // Shrinking needs either side larger than the available area, but stretching needs both sides
  // smaller.
  const bool smaller = width < aw && height < ah;
  if (!(shrinkIfLarger && larger) && !(stretchIfSmaller && smaller)) return fit;
  fit.Fitted = true;
  // Compares width / height with aw / ah exactly, by cross-multiplying.
  if (int64_t{width} * ah > aw * height) {
    fit.Width = static_cast<int>(aw);
    // Example: a 1000x500 picture in 400x400 of available space becomes 400x200.
    fit.Height = static_cast<int>(RoundHalfEven(aw * height, width));
  } else {
    fit.Width = static_cast<int>(RoundHalfEven(ah * width, height));
    fit.Height = static_cast<int>(ah);
  }
  // A sliver of a picture still shows one pixel.
  if (fit.Width < 1) fit.Width = 1;
  if (fit.Height < 1) fit.Height = 1;
  return fit;
}

int PercentSide(int side, int percent) {
  // Adding 50 before dividing rounds halves up. For example, 3 at 50% gives 2, and no result is
  // below 1.
  return std::max<int>(1, static_cast<int>((int64_t{side} * percent + 50) / 100));
}

int DragCursorKind(int width, int height, int clientWidth, int clientHeight) {
  const bool wider = width > clientWidth, taller = height > clientHeight;
  // Returns 101 when the picture is both wider and taller than the client, 102 when only wider,
  // 103 when only taller, and 0 when it fits.
  if (wider && taller) return 101;
  if (wider) return 102;
  if (taller) return 103;
  return 0;
}

int CentredOffset(int side, int client) {
  return side < client ? (client - side) / 2 : 0;
}

}  // namespace pixolet
