/*
 * Converts between a broken-down local date-time and the packed 32-bit age word, and derives that
 * word from a file's modification time. FileAgeOf stats the path, PackedFileTime turns the POSIX
 * time into local fields with localtime_r, and PackFileAge clamps and packs those fields.
 * UnpackFileAge reverses the packing and doubles the stored two-second count.
 */
#include "platform/fs/FileAge.h"

#include <sys/stat.h>

#include <algorithm>

namespace pixolet {

int32_t PackFileAge(const TDosDateTime& t) {
  // Years outside the range are replaced by the nearest moment that can be packed, and the
  // recursive call packs that moment; the seven-bit year field holds offsets 0..127 from 1980.
  if (t.Year < 1980) return PackFileAge({1980, 1, 1, 0, 0, 0});
  if (t.Year > 2107) return PackFileAge({2107, 12, 31, 23, 59, 58});
  // Example: 2024-03-15 gives (44 << 9) | (3 << 5) | 15 = 22639, and 14:30:45 gives (14 << 11) |
  // (30 << 5) | 22 = 29654; the odd second is lost, so the age unpacks to 14:30:44.
  const uint32_t date = static_cast<uint32_t>(t.Year - 1980) << 9 |
                        static_cast<uint32_t>(std::clamp(t.Month, 1, 12)) << 5 |
                        static_cast<uint32_t>(std::clamp(t.Day, 1, 31));
  const uint32_t time = static_cast<uint32_t>(std::clamp(t.Hour, 0, 23)) << 11 |
                        static_cast<uint32_t>(std::clamp(t.Minute, 0, 59)) << 5 |
                        static_cast<uint32_t>(std::clamp(t.Second, 0, 59) / 2);
  return static_cast<int32_t>(date << 16 | time);
}

TDosDateTime UnpackFileAge(int32_t age) {
  const auto v = static_cast<uint32_t>(age);
  const uint32_t date = v >> 16, time = v & 0xFFFF;
  return {static_cast<int>(1980 + (date >> 9)), static_cast<int>(date >> 5 & 15),
          static_cast<int>(date & 31),          static_cast<int>(time >> 11),
          static_cast<int>(time >> 5 & 63),     static_cast<int>((time & 31) * 2)};
}

uint32_t PackedFileTime(std::time_t time) {
  std::tm local{};
  // When the time cannot be converted, the default TDosDateTime packs to 1980-01-01 00:00:00,
  // which is 0x00210000.
  if (!::localtime_r(&time, &local)) return static_cast<uint32_t>(PackFileAge({}));
  // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
  return static_cast<uint32_t>(PackFileAge({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                            local.tm_hour, local.tm_min, local.tm_sec}));
}

int32_t FileAgeOf(const std::filesystem::path& path) {
  struct stat st {};
  // stat follows symbolic links, and any failure gives kNoFileAge.
  if (::stat(path.c_str(), &st) != 0) return kNoFileAge;
  return static_cast<int32_t>(PackedFileTime(st.st_mtime));
}

}  // namespace pixolet
