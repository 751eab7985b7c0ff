/*
 * Builds file lists. Lines reads each file's properties into rows and hands them to the writer of
 * the chosen format. Build joins those lines and writes Target in one atomic replace.
 */
#include "files/FileList.h"

#include <algorithm>
#include <filesystem>

#include "files/FileListWriters.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace fs = std::filesystem;

const char* FileListExtension(int format) {
  static const char* const kExtensions[] = {".txt", ".m3u", ".html", ".xml", ".csv"};
  // Out-of-range formats clamp to the nearest: 7 gives ".csv" and -1 gives ".txt".
  return kExtensions[std::clamp(format, 0, 4)];
}

int FileListFormatOf(const std::string& fileName) {
  // Lowercased, so "List.HTML" yields flfHtml. ".htm" matches no extension and falls back to plain
  // text.
  const std::string ext = AsciiLower(fs::path(fileName).extension().string());
  for (int f = flfText; f <= flfCsv; ++f)
    if (ext == FileListExtension(f)) return f;
  return flfText;
}

bool TFileList::Lines(std::vector<std::string>& lines, const TFileListStep& step) const {
  lines.clear();
  TFileListRows rows;
  rows.reserve(Files.size());
  for (size_t i = 0; i < Files.size(); ++i) {
    TFileListRow row;
    row.Path = Files[i];
    // Properties are read only when they are used: with details, or for HTML, whose cells always
    // show the name.
    if (Details || Format == flfHtml) row.Props = ReadFileProperties(Files[i]);
    if (row.Props.Name.empty()) row.Props.Name = fs::path(Files[i]).filename().string();
    rows.push_back(std::move(row));
    // On a stop, lines is left empty because it was cleared above.
    if (step && !step(Files[i], static_cast<int>(i))) return false;
  }
  const std::string title = Titled ? Title : std::string();
  switch (Format) {
    case flfM3u:
      lines = M3uLines(rows, Details);
      break;
    case flfHtml:
      lines =
          HtmlLines(rows, Details, title, LinkType, fs::absolute(Target).parent_path().string());
      break;
    case flfXml:
      lines = XmlLines(rows, Details, title);
      break;
    case flfCsv:
      lines = CsvLines(rows, Details, title);
      break;
    default:
      lines = TextLines(rows, Details, title);
  }
  return true;
}

bool TFileList::Build(const TFileListStep& step) const {
  if (Files.empty()) return true;
  std::vector<std::string> lines;
  if (!Lines(lines, step)) return false;
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  WriteFileAtomically(Target, text);
  return true;
}

}  // namespace pixolet
