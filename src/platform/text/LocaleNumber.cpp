#include "platform/text/LocaleNumber.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>

#include "platform/text/TextUtil.h"

namespace pixolet {

std::string LocaleDecimalSeparator() {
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
  std::string s(buf, ec == std::errc() ? end : buf);
  // The shortest round-trip form may use an exponent; keep it, only the separator changes.
  if (auto dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, LocaleDecimalSeparator());
  return s;
}

std::optional<double> ParseFloatLocale(std::string_view text) {
  std::string s(Trim(text));
  if (s.empty()) return std::nullopt;
  const std::string sep = LocaleDecimalSeparator();
  if (sep != ".")
    if (auto pos = s.find(sep); pos != std::string::npos) s.replace(pos, sep.size(), ".");
  if (!s.empty() && s.front() == '+') s.erase(0, 1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace pixolet
