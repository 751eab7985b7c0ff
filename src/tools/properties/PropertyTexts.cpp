/*
 * Formats the file size, the creation date and time, and the bitmap description for the properties
 * report. The size takes its separators from the environment's numeric locale. The times are
 * broken down in UTC with gmtime_r, using English month names and a 12-hour clock.
 */
#include "tools/properties/PropertyTexts.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/text/LocaleNumber.h"
#include "platform/text/SizeText.h"

namespace pixolet {

namespace {

std::string ThousandSeparator() {
  // The empty locale name takes the numeric locale from the environment. If no locale can be made,
  // the separator falls back to a comma; a null answer gives an empty separator.
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (!loc) return ",";
  const char* sep = nl_langinfo_l(THOUSEP, loc);
  std::string result = sep ? sep : "";
  freelocale(loc);
  return result;
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string FileSizeText(uint64_t bytes, const std::string& dec, const std::string& thou) {
  return LongSizeText(bytes, dec, thou);
}

std::string FileSizeText(uint64_t bytes) {
  return FileSizeText(bytes, LocaleDecimalSeparator(), ThousandSeparator());
}

std::optional<std::time_t> FileCreationTime(const std::filesystem::path& file) {
  struct statx info {};
  // Both the birth time and the status-change time are asked for; the returned mask says whether
  // the file system supplied the birth time.
  if (statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_CTIME, &info) != 0) return std::nullopt;
  // File systems without birth times: the last status change is the nearest.
  if (info.stx_mask & STATX_BTIME) return static_cast<std::time_t>(info.stx_btime.tv_sec);
  return static_cast<std::time_t>(info.stx_ctime.tv_sec);
}

std::string CreationDateText(std::time_t utc) {
  std::tm t{};
  gmtime_r(&utc, &t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s %d, %04d", kMonths[t.tm_mon], t.tm_mday, t.tm_year + 1900);
  return buf;
}

std::string CreationTimeText(std::time_t utc) {
  std::tm t{};
  gmtime_r(&utc, &t);
  // Hours 0 and 12 show as 12: 00:30 reads as 12:30:00 AM and 21:05 as 09:05:00 PM.
  const int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s", hour, t.tm_min, t.tm_sec,
                t.tm_hour < 12 ? "AM" : "PM");
  return buf;
}

std::string BitmapAttributesText(const TBitmap& b) {
  const char* format = "Unknown";
  switch (b.PixelFormat()) {
    case TPixelFormat::pfDevice:
      format = "Device";
      break;
    case TPixelFormat::pf1bit:
      format = "1 bit";
      break;
    case TPixelFormat::pf4bit:
      format = "4 bit";
      break;
    case TPixelFormat::pf8bit:
      format = "8 bit";
      break;
    case TPixelFormat::pf15bit:
      format = "15 bit";
      break;
    case TPixelFormat::pf16bit:
      format = "16 bit";
      break;
    case TPixelFormat::pf24bit:
      format = "24 bit";
      break;
    case TPixelFormat::pf32bit:
      format = "32 bit";
      break;
    // A custom format, like any unlisted value, stays "Unknown", as in "1 by 1 pixels by Unknown
    // color".
    case TPixelFormat::pfCustom:
      break;
  }
  // Our bitmaps are all device-independent: no "(DDB)".
  return std::to_string(b.Width()) + " by " + std::to_string(b.Height()) + " pixels by " + format +
         " color";
}

}  // namespace pixolet
