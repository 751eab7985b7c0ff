#pragma once
// Writes a platform bitmap as a one-frame GIF89a through giflib. An indexed picture keeps its
// own palette; a picture of at most 256 colours gets them exactly; a picture with more is
// reduced by libimagequant to 256 colours, dithered. A 32-bit picture whose alpha bytes are not
// all zero keeps its transparency: pixels under half opacity become the transparent index.
// Throws EInvalidGraphic("Invalid GIF Image") when the encoder fails. Any thread.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Stream.h"

namespace pixolet {

void SaveGif(const TBitmap& bitmap, TStream& stream);

}  // namespace pixolet
