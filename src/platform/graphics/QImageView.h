#pragma once
// The GUI's view of a TBitmap: a QImage over the bitmap's own rows (no copy) for every format
// Qt shares with it (1, 8, 15, 16, 24, 32 bits); 4-bit bitmaps are widened to 8-bit indices,
// which copies. The view is valid while the bitmap lives and keeps its size and format; draw
// text through QPainter on it to change the bitmap's pixels.

#include <QImage>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

QImage QImageView(TBitmap& bitmap);
QImage QImageView(const TBitmap& bitmap);  // read-only use

}  // namespace pixolet
