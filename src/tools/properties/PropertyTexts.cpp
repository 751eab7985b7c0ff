#include "tools/properties/PropertyTexts.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "platform/text/LocaleNumber.h"

namespace pixolet {

namespace {

// The "%.Nn" format: thousands separators, N decimals, half away from zero.
std::string Number(double value, int decimals, const std::string& dec, const std::string& thou) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale);
  const auto whole = static_cast<uint64_t>(rounded / scale);
  const auto fraction = static_cast<uint64_t>(rounded - static_cast<double>(whole) * scale);
  const std::string digits = std::to_string(whole);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += thou;
    text += digits[i];
  }
  if (decimals > 0) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*llu", decimals, static_cast<unsigned long long>(fraction));
    text += dec + buf;
  }
  return text;
}

std::string ThousandSeparator() {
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
  constexpr uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  const double v = static_cast<double>(bytes);
  if (bytes == 0) return "None";
  const std::string text = Number(v, 0, dec, thou) + " Bytes";
  if (bytes <= kKB) return text;
  if (bytes <= kMB) return text + " (" + Number(v / kKB, 0, dec, thou) + " KB)";
  if (bytes <= kGB) return text + " (" + Number(v / kMB, 2, dec, thou) + " MB)";
  return text + " (" + Number(v / kGB, 2, dec, thou) + " GB)";
}

std::string FileSizeText(uint64_t bytes) {
  return FileSizeText(bytes, LocaleDecimalSeparator(), ThousandSeparator());
}

std::optional<std::time_t> FileCreationTime(const std::filesystem::path& file) {
  struct statx info {};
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
    case TPixelFormat::pfCustom:
      break;
  }
  // Our bitmaps are all device-independent: no "(DDB)".
  return std::to_string(b.Width()) + " by " + std::to_string(b.Height()) + " pixels by " + format +
         " color";
}

}  // namespace pixolet
