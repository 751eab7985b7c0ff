#pragma once
// Writes a bitmap as a TIFF file through libtiff: 24-bit RGB, LZW with horizontal
// differencing, 8 rows per strip, Intel byte order. Any thread. No Qt.

#include <filesystem>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

// Any pixel format is written as 24-bit RGB. Throws std::runtime_error when the file cannot be
// created or written (the partly written file is left for the caller to remove).
void SaveTiff(const TBitmap& bitmap, const std::filesystem::path& file);

}  // namespace pixolet
