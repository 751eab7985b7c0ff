#pragma once
// Writes a platform bitmap as a baseline JPEG through libjpeg-turbo at a quality of 0..100.
// 8-bit pictures whose palette is the gray ramp become gray JPEGs; every other picture is
// written as 24-bit colour. Throws EInvalidGraphic("Invalid JPEG Image") when the encoder fails.

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Stream.h"

namespace pixolet {

void SaveJpeg(const TBitmap& bitmap, TStream& stream, int quality);

// Whether SaveJpeg writes the picture as a gray JPEG (8 bits with the gray-ramp palette).
bool IsGrayRamp(const TBitmap& bitmap);

}  // namespace pixolet
