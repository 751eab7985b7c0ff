#include "browse/thumbs/ThumbTexts.h"

#include <langinfo.h>
#include <locale.h>

#include <QMimeDatabase>
#include <cmath>
#include <cstdio>

#include "platform/text/LocaleNumber.h"
#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"

namespace pixolet {

std::string TTypeNameCache::TypeText(const std::string& name, bool isDirectory) {
  if (isDirectory) return name == ".." ? "Parent Folder" : "File Folder";
  const std::string ext = LowerExt(name);
  if (ext.empty()) return "Unknown Type";
  if (auto it = names_.find(ext); it != names_.end()) return it->second;
  std::string text = ShellTypeName(name);
  if (text.empty()) text = AsciiUpper(ext.substr(1)) + " File";
  names_.emplace(ext, text);
  return text;
}

std::string ShellTypeName(const std::string& fileName) {
  static QMimeDatabase db;
  const QMimeType type =
      db.mimeTypeForFile(QString::fromStdString(fileName), QMimeDatabase::MatchExtension);
  // The database's answer for an unknown extension is the generic byte stream.
  if (!type.isValid() || type.isDefault()) return {};
  return type.comment().toStdString();
}

std::string FormatNumber(double value, int decimals, const std::string& decimalSeparator,
                         const std::string& thousandSeparator) {
  const double scale = std::pow(10.0, decimals);
  // Half away from zero, on the scaled value, as the "%n" format rounds.
  const double rounded = std::round(std::fabs(value) * scale);
  const auto whole = static_cast<uint64_t>(rounded / scale);
  const auto fraction = static_cast<uint64_t>(rounded - static_cast<double>(whole) * scale);
  std::string digits = std::to_string(whole);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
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

std::string LocaleThousandSeparator() {
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (!loc) return {};
  const char* sep = nl_langinfo_l(THOUSEP, loc);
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
  if (b == 0) return "None";
  if (b <= kKB) return FormatNumber(v, 0, dec, thou);
  if (b <= kMB) return FormatNumber(v / kKB, 0, dec, thou) + " KB";
  if (b <= kGB) return FormatNumber(v / kMB, 2, dec, thou) + " MB";
  return FormatNumber(v / kGB, 2, dec, thou) + " GB";
}

std::string SizeText(uint64_t bytes) {
  return SizeText(bytes, LocaleDecimalSeparator(), LocaleThousandSeparator());
}

std::string DateText(std::time_t time) {
  std::tm tm{};
  localtime_r(&time, &tm);
  int hour = tm.tm_hour % 12;
  if (hour == 0) hour = 12;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d %s", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_year + 1900, hour, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
  return buf;
}

QColor ContrastColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  const double luma = 0.3 * rgb.red() + 0.59 * rgb.green() + 0.11 * rgb.blue();
  return luma > 127.5 ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace pixolet
