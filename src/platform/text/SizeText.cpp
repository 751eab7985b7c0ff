#include "platform/text/SizeText.h"

#include <cmath>
#include <cstdio>

namespace pixolet {

namespace {

constexpr uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;

std::string UnitText(uint64_t bytes) {
  const double v = static_cast<double>(bytes);
  if (bytes <= kMB) return GroupedNumber(v / kKB, 0) + " KB";
  if (bytes <= kGB) return GroupedNumber(v / kMB, 2) + " MB";
  return GroupedNumber(v / kGB, 2) + " GB";
}

}  // namespace

std::string GroupedNumber(double value, int decimals, const std::string& decimalSeparator,
                          const std::string& thousandSeparator) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(std::fabs(value) * scale);
  const auto whole = static_cast<uint64_t>(rounded / scale);
  const auto fraction = static_cast<uint64_t>(rounded - static_cast<double>(whole) * scale);
  const std::string digits = std::to_string(whole);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += thousandSeparator;
    text += digits[i];
  }
  if (decimals > 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*llu", decimals, static_cast<unsigned long long>(fraction));
    text += decimalSeparator + buf;
  }
  return value < 0 && rounded != 0 ? "-" + text : text;
}

std::string ShortSizeText(uint64_t bytes) {
  if (bytes == 0) return "None";
  if (bytes <= kKB) return GroupedNumber(static_cast<double>(bytes), 0);
  return UnitText(bytes);
}

std::string LongSizeText(uint64_t bytes) {
  if (bytes == 0) return "None";
  const std::string plain = GroupedNumber(static_cast<double>(bytes), 0) + " Bytes";
  if (bytes <= kKB) return plain;
  return plain + " (" + UnitText(bytes) + ")";
}

}  // namespace pixolet
