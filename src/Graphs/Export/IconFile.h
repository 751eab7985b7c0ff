#pragma once
// The icon file an extracted icon is written as (TIconEx): one 8-bit image with a 256-entry
// colour table of the icon's own colours (reduced when it has more) and its 1-bit mask, laid
// out as header, one directory entry, the image's 40-byte header (height doubled), colour
// table, colour rows and mask rows, bottom-up, each row padded to 32 bits. Any thread.

#include <cstdint>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

// The icon file's bytes for a picture of at most 256 x 256 pixels: a 32-bit picture with alpha
// is masked where its alpha is under half; any other picture is opaque. Throws
// EInvalidGraphic("Bitmap image is not valid") for an empty or larger picture.
std::vector<uint8_t> IconFileBytes(const TBitmap& picture);

}  // namespace pixolet
