#pragma once
// How the image views fit a picture to their client area, and the geometry both image views
// share: the centred placement of a picture and the drag cursor it calls for.

namespace pixolet {

struct TViewFit {
  bool Fitted = false;
  int Width = 0;  // the size to show: the fitted size, or the picture's own
  int Height = 0;
};

// A picture of width x height in a client area of clientWidth x clientHeight. The room is the
// client less 2 pixels on every side; a picture is fitted when shrinkIfLarger and it exceeds
// the room in one direction, or stretchIfSmaller and it is smaller in both. The fitted size
// keeps the aspect ratio, the shorter side rounded to nearest (ties to even). With no room at
// all nothing is fitted.
TViewFit FitToView(int width, int height, int clientWidth, int clientHeight, bool shrinkIfLarger,
                   bool stretchIfSmaller);

// A side times percent / 100, rounded half away from zero; never below one pixel.
int PercentSide(int side, int percent);

// The drag cursor a picture of this size needs in the client area: 101 when it is wider and
// taller, 102 only wider, 103 only taller, 0 when it fits.
int DragCursorKind(int width, int height, int clientWidth, int clientHeight);

// Where a picture side starts in the client: centred ((client - side) div 2) when smaller,
// else at 0.
int CentredOffset(int side, int client);

}  // namespace pixolet
