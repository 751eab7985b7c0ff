#pragma once
// The caption texts of printed cells and contact sheet cells, from the file's directory entry.
// Times are shown as the file system stores them (universal time, not local time), with 12-hour
// clocks: "mm/dd/yyyy", "hh:nn AM/PM", "hh:nn:ss AM/PM". Any thread. No Qt.

#include <ctime>
#include <string>
#include <vector>

namespace pixolet {

struct TCaptionOptions {
  bool ShowFileName = true;
  bool HideFileExt = true;
  bool ShowFilePath = true;
  bool ShowFileSize = true;
  bool ShowFileDate = true;
  bool ShowFileTime = true;
  bool ShowImageSize = true;
  bool ShowImageType = true;

  bool AnyDetail() const {
    return ShowFileSize || ShowFileDate || ShowFileTime || ShowImageSize || ShowImageType;
  }
  // The number of caption lines: name, path, details.
  int Lines() const { return int{ShowFileName} + int{ShowFilePath} + int{AnyDetail()}; }
};

// The lines under a printed picture, in order: the name (without folder, without extension when
// HideFileExt), the full name, and the details joined by ", " (size text, last-write date and
// time, "W x H pixels", type description). Nothing when the file is gone. width and height are
// the picture's; 0 leaves the pixel size out (a file that did not load).
std::vector<std::string> PrintCaptionLines(const std::string& file, const TCaptionOptions& options,
                                           int width, int height);

// Universal-time texts of a time.
std::string UtcDateText(std::time_t time);         // "mm/dd/yyyy"
std::string UtcTimeText(std::time_t time);         // "hh:nn AM/PM"
std::string UtcTimeSecondsText(std::time_t time);  // "hh:nn:ss AM/PM"
std::string UtcDateTimeText(std::time_t time);     // "mm/dd/yyyy hh:nn AM/PM"

// The caption kinds of the contact sheet.
enum TContactCaption {
  ckNone,
  ckFileName,
  ckFileNameNoExt,
  ckFileDate,
  ckFileTime,
  ckFileDateTime,
  ckFileSize,
  ckNumber,
};
inline constexpr int kContactCaptionCount = 8;

// The caption of file index (0-based) of a contact sheet; kinds 3 to 6 read the file's entry and
// give nothing when it is gone. The date kinds use the file's creation (birth) time where the
// file system keeps one, else its last change.
std::string ContactCaptionText(int kind, const std::string& file, int index);

}  // namespace pixolet
