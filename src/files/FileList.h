#pragma once
// TFileList: writes a list of files as plain text, an M3U play list, an HTML page, an XML
// document or CSV, with an optional title and per-file details, and for HTML links to the files.
// Every name is escaped for where it goes (HTML and XML references, %-encoded links, RFC 4180
// CSV fields), so any file name gives a valid document. The object lives for one run. No Qt.

#include <functional>
#include <string>
#include <vector>

namespace pixolet {

enum TFileListFormat : int { flfText = 0, flfM3u = 1, flfHtml = 2, flfXml = 3, flfCsv = 4 };
enum TFileListLink : int { fllNone = 0, fllAbsolute = 1, fllRelative = 2 };

// The extension of a format (".txt", ".m3u", ".html", ".xml", ".csv").
const char* FileListExtension(int format);
// The format of a file name's extension, ignoring case; plain text for any other.
int FileListFormatOf(const std::string& fileName);

// Called after each file with its full name and index; false stops the listing.
using TFileListStep = std::function<bool(const std::string& file, int index)>;

class TFileList {
 public:
  std::vector<std::string> Files;  // full paths, in the caller's order
  int Format = flfText;            // TFileListFormat
  int LinkType = fllNone;          // TFileListLink, HTML only
  std::string Target;              // the file written
  bool Details = false;
  bool Titled = false;
  std::string Title;

  // The lines of the list (without line ends); nothing when step stopped it.
  bool Lines(std::vector<std::string>& lines, const TFileListStep& step = {}) const;
  // Writes Target (replaced atomically, "\n" after every line); false when step stopped it,
  // and then nothing is written. Nothing happens for empty Files. Throws std::system_error
  // when the target cannot be written.
  bool Build(const TFileListStep& step = {}) const;
};

}  // namespace pixolet
