#pragma once
// A file's age: its modification time as the packed 32-bit local date-time of the original file
// system (the date in the high word: day in bits 0-4, month in 5-8, years since 1980 in 9-15;
// the time in the low word: seconds / 2 in bits 0-4, minutes in 5-10, hours in 11-15). The
// resolution is two seconds. The thumbnail store, the scanner's sort keys and the date texts
// use it. Any thread.

#include <cstdint>
#include <ctime>
#include <filesystem>

namespace pixolet {

// What FileAgeOf answers for a file that cannot be read (as the original's FileAge).
inline constexpr int32_t kNoFileAge = -1;

struct TDosDateTime {
  int Year = 1980, Month = 1, Day = 1;  // Month 1..12, Day 1..31
  int Hour = 0, Minute = 0, Second = 0;
  bool operator==(const TDosDateTime&) const = default;
};

// Packs a local date-time; years before 1980 give 1980-01-01 00:00:00, years after 2107 give
// 2107-12-31 23:59:58; odd seconds round down.
int32_t PackFileAge(const TDosDateTime& time);
TDosDateTime UnpackFileAge(int32_t age);

// The packed local time of a POSIX time (localtime_r), as an unsigned word; the earliest
// packed time when the time cannot be converted.
uint32_t PackedFileTime(std::time_t time);

// The age of a file or folder (following links); kNoFileAge when it cannot be read.
int32_t FileAgeOf(const std::filesystem::path& path);

}  // namespace pixolet
