#pragma once
// The slideshow's transitions: pure drawing on bitmaps, no Qt, usable from any thread (one call
// at a time per output bitmap).
//
// RenderTransition draws into out the state of a transition at a percentage from the picture
// `from` to the picture `to`: at 0 out equals from, at 100 out equals to, in between a mix that
// depends only on the number and the percentage (so frames can be drawn in any order, and a
// show and pixolet-cli draw the same frame). from and to must have the same size and the same
// format, 24 or 32 bits per pixel; out is given that size and format. Throws
// std::invalid_argument for other numbers or mismatched pictures.

#include "platform/graphics/Bitmap.h"

namespace pixolet {

void RenderTransition(int number, const TBitmap& from, const TBitmap& to, TBitmap& out,
                      int percent);

// Nearest-pixel stretch of a 24- or 32-bit frame over the whole of screen, a 32-bit bitmap of
// the screen's size (a frame is drawn small and shown large).
void StretchFrame(const TBitmap& frame, TBitmap& screen);

}  // namespace pixolet
