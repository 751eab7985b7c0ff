/*
 * Converts between doubles and text using the numeric locale of the environment, queried on each
 * call through newlocale, so the process's setlocale state is never read or changed.
 * FormatFloatLocale and ParseFloatLocale swap between the locale's separator and '.' around
 * to_chars and from_chars. FormatNumber and SizeText build text with fixed decimals and thousands
 * grouping.
 */
#include "platform/text/LocaleNumber.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/text/TextUtil.h"

namespace pixolet {

std::string LocaleDecimalSeparator() {
  // An empty locale name takes LC_NUMERIC from the environment variables.
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (!loc) return ".";
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  std::string sep = radix && *radix ? radix : ".";
  freelocale(loc);
  return sep;
}

std::string FormatFloatLocale(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // If the conversion fails, the string is empty.
  std::string s(buf, ec == std::errc() ? end : buf);
  // The shortest round-trip form may use an exponent; keep it, only the separator changes.
  if (auto dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, LocaleDecimalSeparator());
  return s;
}

std::optional<double> ParseFloatLocale(std::string_view text) {
  std::string s(Trim(text));
  if (s.empty()) return std::nullopt;
  const std::string sep = LocaleDecimalSeparator();
  // Only the first separator is replaced: in a comma locale "1,5" parses, "1.5" parses unchanged,
  // and "1,5,3" fails on its leftover text.
  if (sep != ".")
    if (auto pos = s.find(sep); pos != std::string::npos) s.replace(pos, sep.size(), ".");
  // from_chars rejects a leading '+', so it is removed here; a leading '-' is accepted by
  // from_chars itself.
  if (!s.empty() && s.front() == '+') s.erase(0, 1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Trailing text, out-of-range values and infinity or NaN all give nullopt.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string FormatNumber(double value, int decimals, const std::string& decimalSeparator,
                         const std::string& thousandSeparator) {
  const double scale = std::pow(10.0, decimals);
  // Half away from zero, on the scaled value, as the "%n" format rounds.
  const double rounded = std::round(std::fabs(value) * scale);
  // For example, -1234.567 with 2 decimals gives rounded = 123457, whole = 1234 and fraction = 57,
  // which is "-1,234.57".
  const auto whole = static_cast<uint64_t>(rounded / scale);
  const auto fraction = static_cast<uint64_t>(rounded - static_cast<double>(whole) * scale);
  std::string digits = std::to_string(whole);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit that starts a group of three, counted from the right.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += thousandSeparator;
    text += digits[i];
  }
  if (decimals > 0) {
    char buf[32];
    // The fraction is zero-padded to the number of decimals, so 5 hundredths prints as 05.
    std::snprintf(buf, sizeof buf, "%0*llu", decimals, static_cast<unsigned long long>(fraction));
    text += decimalSeparator + buf;
  }
  // No minus sign is added when the value rounds to zero: -0.004 with 2 decimals gives 0.00.
  return value < 0 && rounded != 0 ? "-" + text : text;
}

std::string LocaleThousandSeparator() {
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (!loc) return {};
  const char* sep = nl_langinfo_l(THOUSEP, loc);
  // A locale without grouping gives an empty separator, so the digits run together.
  std::string result = sep ? sep : "";
  freelocale(loc);
  return result;
}

std::string FormatNumber(double value, int decimals) {
  return FormatNumber(value, decimals, LocaleDecimalSeparator(), LocaleThousandSeparator());
}

std::string SizeText(uint64_t b, const std::string& dec, const std::string& thou) {
  constexpr uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  const double v = static_cast<double>(b);
  // The thresholds are inclusive: exactly 1024 prints as "1,024" with no unit, and 1025 prints as
  // "1 KB".
  if (b == 0) return "None";
  if (b <= kKB) return FormatNumber(v, 0, dec, thou);
  if (b <= kMB) return FormatNumber(v / kKB, 0, dec, thou) + " KB";
  if (b <= kGB) return FormatNumber(v / kMB, 2, dec, thou) + " MB";
  return FormatNumber(v / kGB, 2, dec, thou) + " GB";
}

std::string SizeText(uint64_t bytes) {
  return SizeText(bytes, LocaleDecimalSeparator(), LocaleThousandSeparator());
}

}  // namespace pixolet
