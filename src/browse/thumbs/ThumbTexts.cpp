/*
 * Builds the display texts for entries: type names cached by extension with the MIME database as
 * fallback, a fixed 12-hour date format, and a black or white text colour chosen by luminance.
 */
#include "browse/thumbs/ThumbTexts.h"

#include <QMimeDatabase>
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
  // Per the header's "EXT File" rule, "scan.xyz" with no MIME description becomes "XYZ File"; the
  // cache keeps it, so the lookup runs once per extension.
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

std::string DateText(std::time_t time) {
  std::tm tm{};
  localtime_r(&time, &tm);
  int hour = tm.tm_hour % 12;
  // Hour 0 shows as 12 with AM, and hour 13 as 1 with PM.
  if (hour == 0) hour = 12;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d %s", tm.tm_mon + 1, tm.tm_mday,
                tm.tm_year + 1900, hour, tm.tm_min, tm.tm_hour < 12 ? "AM" : "PM");
  return buf;
}

QColor ContrastColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  const double luma = 0.3 * rgb.red() + 0.59 * rgb.green() + 0.11 * rgb.blue();
  // Weighted sum on 0 to 255: pure yellow (255,255,0) gives 226.95, so black text; pure blue gives
  // 28.05, so white.
  return luma > 127.5 ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace pixolet
