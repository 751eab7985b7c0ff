// Transitions made of rectangles that grow from an edge, a corner or the middle: the new picture
// is revealed in place, slid in, or stretched into them, while the old one stays, is pushed
// away, or is squeezed into what is left. "Contract" ones are the same played backwards with
// the pictures swapped.

#include <algorithm>
#include <vector>

#include "tools/slideshow/transitions/TransitionKit.h"

namespace pixolet::transitions {

namespace {

// Where the growing rectangles start: an edge, a corner, the middle, or several at once.
enum class TPieces { L, R, T, B, TL, TR, BL, BR, Centre, HMid, VMid, Sides, TopBottom, Quarters };
enum class TNew { Reveal, Slide, Expand };
enum class TOld { Stay, Push, Squeeze };

struct TRectDef {
  int Number;
  TPieces Pieces;
  TNew New;
  TOld Old = TOld::Stay;
  bool Backwards = false;  // the old picture shrinks away over the new one
};

constexpr TRectDef kDefs[] = {
    {1, TPieces::R, TNew::Expand},
    {2, TPieces::L, TNew::Expand},
    {3, TPieces::R, TNew::Slide},
    {4, TPieces::L, TNew::Slide},
    {5, TPieces::L, TNew::Reveal},
    {6, TPieces::R, TNew::Reveal},
    {7, TPieces::R, TNew::Expand, TOld::Squeeze},
    {8, TPieces::L, TNew::Expand, TOld::Squeeze},
    {9, TPieces::Sides, TNew::Expand},
    {10, TPieces::HMid, TNew::Expand},
    {11, TPieces::HMid, TNew::Reveal},
    {12, TPieces::Sides, TNew::Reveal},
    {13, TPieces::Sides, TNew::Expand, TOld::Squeeze},
    {18, TPieces::B, TNew::Expand},
    {19, TPieces::T, TNew::Expand},
    {20, TPieces::B, TNew::Slide},
    {21, TPieces::T, TNew::Slide},
    {22, TPieces::T, TNew::Reveal},
    {23, TPieces::B, TNew::Reveal},
    {24, TPieces::B, TNew::Expand, TOld::Squeeze},
    {25, TPieces::T, TNew::Expand, TOld::Squeeze},
    {26, TPieces::TopBottom, TNew::Expand},
    {27, TPieces::VMid, TNew::Expand},
    {28, TPieces::VMid, TNew::Reveal},
    {29, TPieces::TopBottom, TNew::Slide},
    {30, TPieces::TopBottom, TNew::Expand, TOld::Squeeze},
    {33, TPieces::B, TNew::Expand, TOld::Push},
    {34, TPieces::T, TNew::Expand, TOld::Push},
    {35, TPieces::BR, TNew::Expand},
    {36, TPieces::TR, TNew::Expand},
    {37, TPieces::TL, TNew::Expand},
    {38, TPieces::BL, TNew::Expand},
    {39, TPieces::BR, TNew::Slide},
    {40, TPieces::TR, TNew::Slide},
    {41, TPieces::TL, TNew::Slide},
    {42, TPieces::BL, TNew::Slide},
    {43, TPieces::TL, TNew::Reveal},
    {44, TPieces::BL, TNew::Reveal},
    {45, TPieces::BR, TNew::Reveal},
    {46, TPieces::TR, TNew::Reveal},
    {47, TPieces::TL, TNew::Expand, TOld::Stay, true},
    {48, TPieces::BL, TNew::Expand, TOld::Stay, true},
    {49, TPieces::BR, TNew::Expand, TOld::Stay, true},
    {50, TPieces::TR, TNew::Expand, TOld::Stay, true},
    {51, TPieces::Centre, TNew::Expand, TOld::Stay, true},
    {52, TPieces::Centre, TNew::Expand},
    {53, TPieces::Centre, TNew::Reveal},
    {54, TPieces::Centre, TNew::Reveal, TOld::Stay, true},
    {55, TPieces::Quarters, TNew::Reveal},
    {56, TPieces::Quarters, TNew::Expand},
    {57, TPieces::Quarters, TNew::Slide},
    {128, TPieces::L, TNew::Slide, TOld::Push},
    {129, TPieces::R, TNew::Slide, TOld::Push},
    {130, TPieces::L, TNew::Slide, TOld::Squeeze},
    {131, TPieces::R, TNew::Slide, TOld::Squeeze},
    {132, TPieces::T, TNew::Slide, TOld::Push},
    {133, TPieces::B, TNew::Slide, TOld::Push},
    {134, TPieces::T, TNew::Slide, TOld::Squeeze},
    {135, TPieces::B, TNew::Slide, TOld::Squeeze},
};

const TRectDef* FindDef(int number) {
  for (const TRectDef& def : kDefs)
    if (def.Number == number) return &def;
  return nullptr;
}

// How a piece grows along one axis: from its low side, its high side, its middle, or not at all
// (it always spans its whole extent).
enum class TGrow { Low, High, Middle, Whole };

struct TPiece {
  TRect Final;  // the part of the frame the piece covers at the end
  TGrow X, Y;
};

std::vector<TPiece> PiecesOf(TPieces kind, int W, int H) {
  const TRect all{0, 0, W, H};
  const int hw = W / 2, hh = H / 2;
  using G = TGrow;
  switch (kind) {
    case TPieces::L:
      return {{all, G::Low, G::Whole}};
    case TPieces::R:
      return {{all, G::High, G::Whole}};
    case TPieces::T:
      return {{all, G::Whole, G::Low}};
    case TPieces::B:
      return {{all, G::Whole, G::High}};
    case TPieces::TL:
      return {{all, G::Low, G::Low}};
    case TPieces::TR:
      return {{all, G::High, G::Low}};
    case TPieces::BL:
      return {{all, G::Low, G::High}};
    case TPieces::BR:
      return {{all, G::High, G::High}};
    case TPieces::Centre:
      return {{all, G::Middle, G::Middle}};
    case TPieces::HMid:
      return {{all, G::Middle, G::Whole}};
    case TPieces::VMid:
      return {{all, G::Whole, G::Middle}};
    case TPieces::Sides:
      return {{{0, 0, hw, H}, G::Low, G::Whole}, {{hw, 0, W, H}, G::High, G::Whole}};
    case TPieces::TopBottom:
      return {{{0, 0, W, hh}, G::Whole, G::Low}, {{0, hh, W, H}, G::Whole, G::High}};
    case TPieces::Quarters:
      return {{{0, 0, hw, hh}, G::Low, G::Low},
              {{hw, 0, W, hh}, G::High, G::Low},
              {{0, hh, hw, H}, G::Low, G::High},
              {{hw, hh, W, H}, G::High, G::High}};
  }
  return {};
}

// The span [lo, hi) of a piece along one axis at the percentage.
void Grow(TGrow grow, int lo, int hi, int percent, int& outLo, int& outHi) {
  const int d = ((hi - lo) * percent + 50) / 100;
  switch (grow) {
    case TGrow::Low:
      outLo = lo, outHi = lo + d;
      return;
    case TGrow::High:
      outLo = hi - d, outHi = hi;
      return;
    case TGrow::Middle:
      outLo = lo + (hi - lo - d) / 2, outHi = outLo + d;
      return;
    case TGrow::Whole:
      outLo = lo, outHi = hi;
      return;
  }
}

TRect GrownRect(const TPiece& piece, int percent) {
  TRect r;
  Grow(piece.X, piece.Final.Left, piece.Final.Right, percent, r.Left, r.Right);
  Grow(piece.Y, piece.Final.Top, piece.Final.Bottom, percent, r.Top, r.Bottom);
  return r;
}

// How far the new picture is moved to slide in: its far side follows the growing edge.
int SlideOffset(TGrow grow, int lo, int hi, int grownLo, int grownHi) {
  if (grow == TGrow::Low) return grownHi - hi;
  if (grow == TGrow::High) return grownLo - lo;
  return 0;
}

// What is left of the frame beside pieces that grow from edges, for the squeezed old picture.
TRect Remainder(const std::vector<TPiece>& pieces, const std::vector<TRect>& grown, int W, int H) {
  TRect rest{0, 0, W, H};
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].X == TGrow::Low) rest.Left = std::max(rest.Left, grown[i].Right);
    if (pieces[i].X == TGrow::High) rest.Right = std::min(rest.Right, grown[i].Left);
    if (pieces[i].Y == TGrow::Low) rest.Top = std::max(rest.Top, grown[i].Bottom);
    if (pieces[i].Y == TGrow::High) rest.Bottom = std::min(rest.Bottom, grown[i].Top);
  }
  return rest;
}

void DrawOld(const TRectDef& def, const TFrame& f, const TBitmap& old,
             const std::vector<TPiece>& pieces, const std::vector<TRect>& grown) {
  const TRect all{0, 0, f.W, f.H};
  if (def.Old == TOld::Stay) return CopyRect(f, old, all);
  if (def.Old == TOld::Squeeze) {
    const TRect rest = Remainder(pieces, grown, f.W, f.H);
    return StretchRect(f, old, all, rest);
  }
  // Pushed: moved away from the growing edge by what the new picture took.
  const TPiece& piece = pieces.front();
  const TRect& r = grown.front();
  const int dx = piece.X == TGrow::Low ? r.Width() : piece.X == TGrow::High ? -r.Width() : 0;
  const int dy = piece.Y == TGrow::Low ? r.Height() : piece.Y == TGrow::High ? -r.Height() : 0;
  CopyShifted(f, old, all, dx, dy);
}

}  // namespace

bool IsRectTransition(int number) {
  return FindDef(number) != nullptr;
}

void DrawRectTransition(int number, const TFrame& f) {
  const TRectDef& def = *FindDef(number);
  // Backwards: the old picture is the one that changes, from whole to nothing.
  const TBitmap& grower = def.Backwards ? f.From : f.To;
  const TBitmap& still = def.Backwards ? f.To : f.From;
  const int percent = def.Backwards ? 100 - f.Percent : f.Percent;
  const std::vector<TPiece> pieces = PiecesOf(def.Pieces, f.W, f.H);
  std::vector<TRect> grown;
  for (const TPiece& piece : pieces) grown.push_back(GrownRect(piece, percent));
  DrawOld(def, f, still, pieces, grown);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const TRect& final = pieces[i].Final;
    const TRect& r = grown[i];
    switch (def.New) {
      case TNew::Reveal:
        CopyRect(f, grower, r);
        break;
      case TNew::Expand:
        StretchRect(f, grower, final, r);
        break;
      case TNew::Slide:
        CopyShifted(f, grower, r,
                    SlideOffset(pieces[i].X, final.Left, final.Right, r.Left, r.Right),
                    SlideOffset(pieces[i].Y, final.Top, final.Bottom, r.Top, r.Bottom));
        break;
    }
  }
}

}  // namespace pixolet::transitions
