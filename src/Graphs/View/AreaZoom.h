#pragma once
// The geometry of the zooming view's area-zoom mode: a source rectangle of the picture fills
// the target rectangle of the client; a navigator border along the right and bottom edges shows
// where the source lies. Rounding is to nearest, ties to even, throughout.

#include "platform/graphics/Bitmap.h"

namespace pixolet {

// The client less the border on the right and at the bottom when the border shows.
TRect ZoomTarget(int clientWidth, int clientHeight, bool showBorder, int borderWidth);

// Replaces a right or bottom edge of 0 by the picture's side, then (keepAspect) narrows the
// source to the target's aspect ratio about its centre. False when the result starts left of
// or above the picture (the view beeps and goes on).
bool AdjustZoomSource(TRect& source, const TRect& target, int imageWidth, int imageHeight,
                      bool keepAspect);

// The source moved by a mouse movement of (mouseDx, mouseDy) client pixels, so that the
// picture follows the mouse; it stops at the picture's edges.
TRect PanZoomSource(TRect source, const TRect& target, int mouseDx, int mouseDy, int imageWidth,
                    int imageHeight);

// The source after a selection of client pixels (normalised, clamped to the target's right and
// bottom); the unchanged source when the selection is narrower than 5 pixels.
TRect ZoomToSelection(const TRect& source, const TRect& target, TRect selection);

struct TZoomNavigator {
  TRect RightStrip, BottomStrip, Corner;  // white strips, silver corner
  TRect HorzThumb, VertThumb;             // silver thumbs
};
// For a control of width x height.
TZoomNavigator ZoomNavigator(int width, int height, int border, const TRect& source, int imageWidth,
                             int imageHeight);

}  // namespace pixolet
