#pragma once
// Quarter turns, half turns and mirrors of the image view's working picture. No Qt.

#include "platform/graphics/Bitmap.h"

namespace pixolet {

// Turns or mirrors image in place, converting it to 24 bits first. With W x H the source size:
// 0 rotates clockwise (target (x, y) = source (y, H - 1 - x)), 5 and 2 counter-clockwise
// (source (W - 1 - y, x)), 1 and 6 by half a turn, 3 mirrors left-right and 4 top-bottom. A
// quarter turn exchanges width and height. Any other code leaves the image as it is.
// Throws EOutOfResources when memory for a quarter turn runs out (the image is unchanged).
void RotateFlip(TBitmap& image, int code);

}  // namespace pixolet
