/*
 * Builds caption text from the file's status: name, path, size, and modification or creation time.
 * Times are formatted in UTC as month/day/year and a 12-hour clock. Print captions have up to
 * three lines: name, path and one comma-joined detail line. Contact-sheet captions are a single
 * text of a chosen kind.
 */
#include "tools/print/PrintCaptions.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/text/LocaleNumber.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

namespace fs = std::filesystem;

struct TEntry {
  uint64_t Size = 0;
  std::time_t Modified = 0;
  std::time_t Created = 0;
};

// A path that is missing, or is not a regular file such as a directory, counts as unreadable.
bool ReadEntry(const std::string& file, TEntry& entry) {
  struct statx sx {};
  if (statx(AT_FDCWD, file.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  if (!S_ISREG(sx.stx_mode)) return false;
  entry.Size = sx.stx_size;
  entry.Modified = static_cast<std::time_t>(sx.stx_mtime.tv_sec);
  // Not every file system keeps a birth time; the last change of the entry is the next best.
  entry.Created = static_cast<std::time_t>((sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec
                                                                       : sx.stx_ctime.tv_sec);
  return true;
}

std::tm Utc(std::time_t time) {
  std::tm tm{};
  gmtime_r(&time, &tm);
  return tm;
}

int Hour12(const std::tm& tm) {
  // Hours 0 and 12 both show as 12: hour 0 reads 12 AM and hour 13 reads 1 PM.
  return tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
}

const char* Meridiem(const std::tm& tm) {
  return tm.tm_hour < 12 ? "AM" : "PM";
}

}  // namespace

std::string UtcDateText(std::time_t time) {
  const std::tm tm = Utc(time);
  char buf[32];
  // For example, time 0 gives 01/01/1970.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return buf;
}

std::string UtcTimeText(std::time_t time) {
  const std::tm tm = Utc(time);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d %s", Hour12(tm), tm.tm_min, Meridiem(tm));
  return buf;
}

std::string UtcTimeSecondsText(std::time_t time) {
  const std::tm tm = Utc(time);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s", Hour12(tm), tm.tm_min, tm.tm_sec,
                Meridiem(tm));
  return buf;
}

std::string UtcDateTimeText(std::time_t time) {
  return UtcDateText(time) + " " + UtcTimeText(time);
}

std::vector<std::string> PrintCaptionLines(const std::string& file, const TCaptionOptions& o,
                                           int width, int height) {
  std::vector<std::string> lines;
  TEntry entry;
  // An unreadable file gets no caption at all, not even its name.
  if (o.Lines() == 0 || !ReadEntry(file, entry)) return lines;
  const fs::path path(file);
  if (o.ShowFileName) lines.push_back((o.HideFileExt ? path.stem() : path.filename()).string());
  if (o.ShowFilePath) lines.push_back(file);
  if (o.AnyDetail()) {
    std::vector<std::string> parts;
    if (o.ShowFileSize) parts.push_back(SizeText(entry.Size));
    // Date and time become one part when both are chosen, and they use the modification time.
    if (o.ShowFileDate && o.ShowFileTime)
      parts.push_back(UtcDateTimeText(entry.Modified));
    else if (o.ShowFileDate)
      parts.push_back(UtcDateText(entry.Modified));
    else if (o.ShowFileTime)
      parts.push_back(UtcTimeText(entry.Modified));
    // The pixel size is shown only when the decoded picture has a size.
    if (o.ShowImageSize && width > 0 && height > 0)
      parts.push_back(std::to_string(width) + " x " + std::to_string(height) + " pixels");
    if (o.ShowImageType) parts.push_back(GetFileTypeDescription(path.filename().string()));
    std::string details;
    for (const std::string& part : parts) {
      // Empty parts are skipped so the line has no stray separators.
      if (part.empty()) continue;
      if (!details.empty()) details += ", ";
      details += part;
    }
    lines.push_back(details);
  }
  return lines;
}

std::string ContactCaptionText(int kind, const std::string& file, int index) {
  const fs::path path(file);
  switch (kind) {
    case ckFileName:
      return path.filename().string();
    case ckFileNameNoExt:
      return path.stem().string();
    case ckNumber: {
      char buf[24];
      // %.3d pads to at least three digits: index 0 gives 001 and index 999 gives 1000.
      std::snprintf(buf, sizeof buf, "%.3d", index + 1);
      return buf;
    }
    case ckFileDate:
    case ckFileTime:
    case ckFileDateTime:
    case ckFileSize: {
      TEntry entry;
      if (!ReadEntry(file, entry)) return {};
      // Contact-sheet dates use the creation time, while print captions use the modification time.
      if (kind == ckFileDate) return UtcDateText(entry.Created);
      if (kind == ckFileTime) return UtcTimeSecondsText(entry.Created);
      if (kind == ckFileDateTime) return UtcDateTimeText(entry.Created);
      return SizeText(entry.Size);
    }
    default:
      return {};
  }
}

}  // namespace pixolet
