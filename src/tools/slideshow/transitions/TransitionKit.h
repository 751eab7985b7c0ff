#pragma once
// What the transition families share: the frame being drawn and row-level copies between
// bitmaps of one format (24 or 32 bits per pixel). Internal to the transitions.

#include <cstdint>

#include "platform/graphics/Bitmap.h"

namespace pixolet::transitions {

struct TFrame {
  const TBitmap& From;
  const TBitmap& To;
  TBitmap& Out;
  int W = 0;
  int H = 0;
  int Bpp = 3;  // bytes per pixel
  int Percent = 0;
};

// Copies the pixels of src at (x - dx, y - dy) to out at (x, y) for every (x, y) of clip that
// lies inside both pictures.
void CopyShifted(const TFrame& f, const TBitmap& src, const TRect& clip, int dx, int dy);
// Copies the same rectangle of src into out.
inline void CopyRect(const TFrame& f, const TBitmap& src, const TRect& rect) {
  CopyShifted(f, src, rect, 0, 0);
}
// Nearest-pixel stretch of the part source of src into the part dest of out; a size kept is an
// exact copy.
void StretchRect(const TFrame& f, const TBitmap& src, const TRect& source, const TRect& dest);

// A deterministic value in [0, 1) for a cell and a seed (the shreds, speckles, random squares).
float Hash01(uint32_t a, uint32_t b, uint32_t seed);

// The families, each drawing one frame of its transition numbers.
void DrawRectTransition(int number, const TFrame& f);  // expand, slide, reveal, push, contract
void DrawLineTransition(int number, const TFrame& f);  // unroll, build up
void DrawRankTransition(int number, const TFrame& f);  // masks: shreds, bars, sweeps ...
void DrawFade(const TFrame& f);
void DrawPivot(int number, const TFrame& f);

bool IsRectTransition(int number);
bool IsLineTransition(int number);

}  // namespace pixolet::transitions
