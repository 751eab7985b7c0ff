#pragma once
// The lines of each file-list format, from the files and their details. Pure functions; the
// escaping of each format is done here. No Qt.

#include <string>
#include <vector>

#include "files/FileProperties.h"

namespace pixolet {

struct TFileListRow {
  std::string Path;
  TFileProperties Props;
};
using TFileListRows = std::vector<TFileListRow>;

// title empty: no title lines.
std::vector<std::string> TextLines(const TFileListRows& rows, bool details,
                                   const std::string& title);
// "#EXTM3U" and an "#EXTINF" line per file with details; a path holding a line break is
// written as its file URL, which players read, so that it stays one entry.
std::vector<std::string> M3uLines(const TFileListRows& rows, bool details);
std::vector<std::string> HtmlLines(const TFileListRows& rows, bool details,
                                   const std::string& title, int linkType,
                                   const std::string& targetFolder);
std::vector<std::string> XmlLines(const TFileListRows& rows, bool details,
                                  const std::string& title);
std::vector<std::string> CsvLines(const TFileListRows& rows, bool details,
                                  const std::string& title);

}  // namespace pixolet
