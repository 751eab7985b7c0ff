#pragma once
// The texts of the image-properties dialog that do not come from the picture's reader: the file
// size ("None", bytes, with KB, MB or GB in brackets, the locale's separators), the creation
// date and time (as the file system stores them, in UTC), and the description of the histogram's
// bitmap. No Qt.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

// "None"; "1,000 Bytes"; "1,536 Bytes (2 KB)"; "... (1.50 MB)"; "... (2.00 GB)".
std::string FileSizeText(uint64_t bytes, const std::string& decimalSeparator,
                         const std::string& thousandSeparator);
std::string FileSizeText(uint64_t bytes);

// The file's birth time (statx), else its last status change, seconds since 1970 in UTC;
// nothing when the file cannot be read.
std::optional<std::time_t> FileCreationTime(const std::filesystem::path& file);
// "Mar 7, 2024" and "09:05:03 PM", of the UTC time as it is (not converted).
std::string CreationDateText(std::time_t utc);
std::string CreationTimeText(std::time_t utc);

// "640 by 480 pixels by 24 bit color".
std::string BitmapAttributesText(const TBitmap& bitmap);

}  // namespace pixolet
