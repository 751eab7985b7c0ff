/*
 * Turns file rows into the lines of each list format. Each writer may add a title, then writes one
 * block per row, escaping every value for its format with HtmlEscape, XmlEscape, CsvField or a
 * file URL. Plain text aligns its detail columns by character width. DetailCells fixes the column
 * order, so header and data cells stay matched.
 */
#include "files/FileListWriters.h"

#include <algorithm>

#include "files/FileList.h"
#include "platform/fileops/PercentEncoding.h"
#include "platform/text/Markup.h"
#include "platform/text/TextUtil.h"
#include "platform/text/Utf8.h"

namespace pixolet {

namespace {

// Characters, not bytes, so that columns of non-ASCII names line up.
size_t Width(const std::string& text) {
  // Counts code points, so "Ä.jpg" is 6 bytes but 5 characters. A byte that does not decode (n is
  // 0) counts as one character and is skipped, so the loop always advances.
  size_t count = 0;
  std::string_view rest(text);
  while (!rest.empty()) {
    char32_t cp = 0;
    const size_t n = DecodeUtf8(rest, cp);
    rest.remove_prefix(n ? n : 1);
    ++count;
  }
  return count;
}

void AddTitle(std::vector<std::string>& lines, const std::string& title) {
  // A title is followed by an empty line; an empty title adds neither.
  if (title.empty()) return;
  lines.push_back(title);
  lines.emplace_back();
}

std::vector<std::string> DetailCells(const TFileListRow& row) {
  const TFileProperties& p = row.Props;
  // The order must match kDetailHeaders and the CSV header row: name, type, size, created,
  // modified, path.
  return {p.Name, p.TypeText, p.SizeText, p.Created, p.Modified, row.Path};
}

const std::vector<std::string> kDetailHeaders = {"FILE NAME", "FILE TYPE", "FILE SIZE",
                                                 "CREATED",   "MODIFIED",  "PATH"};

}  // namespace

std::vector<std::string> TextLines(const TFileListRows& rows, bool details,
                                   const std::string& title) {
  std::vector<std::string> lines;
  AddTitle(lines, title);
  if (!details) {
    for (const TFileListRow& row : rows) lines.push_back(row.Path);
    return lines;
  }
  std::vector<std::vector<std::string>> table = {kDetailHeaders};
  for (const TFileListRow& row : rows) table.push_back(DetailCells(row));
  for (auto& cells : table)
    for (auto& cell : cells) cell = std::string(Trim(cell));
  std::vector<size_t> widths(kDetailHeaders.size(), 0);
  for (const auto& cells : table)
    for (size_t c = 0; c < cells.size(); ++c) widths[c] = std::max(widths[c], Width(cells[c]));
  for (const auto& cells : table) {
    std::string line;
    for (size_t c = 0; c < cells.size(); ++c) {
      // Each cell is padded to its column's width. The size column (index 2) is padded on the
      // left, so a 5-character size under the 9-character "FILE SIZE" header gets 4 spaces before
      // it and lines up on the right.
      const std::string pad(widths[c] - Width(cells[c]), ' ');
      line += "  " + (c == 2 ? pad + cells[c] : cells[c] + pad);
    }
    // Trimming drops the two leading spaces of the first column and the trailing padding of the
    // last.
    lines.emplace_back(Trim(line));
  }
  return lines;
}

std::vector<std::string> M3uLines(const TFileListRows& rows, bool details) {
  std::vector<std::string> lines;
  // Without details the list is bare paths, with no #EXTM3U header.
  if (details) lines.emplace_back("#EXTM3U");
  for (const TFileListRow& row : rows) {
    if (details) lines.push_back("#EXTINF:-1," + row.Props.Name);
    const bool breaks = row.Path.find_first_of("\r\n") != std::string::npos;
    lines.push_back(breaks ? FileUriOfPath(row.Path) : row.Path);
  }
  // With details, the lines after the header alternate: odd indexes hold the #EXTINF lines and
  // even ones the paths, so only the titles are touched.
  if (details)
    for (size_t i = 1; i < lines.size(); i += 2) {
      // A title with a line break would start a new entry.
      std::replace(lines[i].begin(), lines[i].end(), '\n', ' ');
      std::replace(lines[i].begin(), lines[i].end(), '\r', ' ');
    }
  return lines;
}

namespace {

// Absolute links are file URLs. Relative links are paths from the list's folder, percent-encoded.
// Either URL is then HTML-escaped again for the attribute. With fllNone the cell is the escaped
// name alone.
std::string LinkCell(const TFileListRow& row, int linkType, const std::string& targetFolder) {
  const std::string name = HtmlEscape(row.Props.Name);
  std::string url;
  if (linkType == fllAbsolute)
    url = FileUriOfPath(row.Path);
  else if (linkType == fllRelative)
    url = PercentEncodePath(RelativePath(row.Path, targetFolder));
  else
    return name;
  return "<a href=\"" + HtmlEscape(url) + "\">" + name + "</a>";
}

const char* const kHtmlStyle[] = {
    "<style>",
    "body, td {",
    "  font-family: Verdana, Arial, Helvetica, sans-serif;",
    "  font-size: 8pt;",
    "}",
    "",
    "td.header {",
    "  font-family: Verdana, Arial, Helvetica, sans-serif;",
    "  font-size: 8pt;",
    "  color: white;",
    "  text-align: center;",
    "}",
    "",
    "h1 {",
    "  font-family: Verdana, Arial, Helvetica, sans-serif;",
    "  font-size: 16pt;",
    "  text-align: center;",
    "}",
    "",
    "h2 {",
    "  font-family: Verdana, Arial, Helvetica, sans-serif;",
    "  font-size: 12pt;",
    "}",
    "",
    "table { width: 90%; margin: 0 auto; background: gray; border-spacing: 1px; }",
    "td { padding: 5px; }",
    "tr.file { background: white; }",
    "td.size { text-align: right; }",
    "td.date { text-align: center; }",
    "</style>",
};

}  // namespace

std::vector<std::string> HtmlLines(const TFileListRows& rows, bool details,
                                   const std::string& title, int linkType,
                                   const std::string& targetFolder) {
  std::vector<std::string> lines = {"<!DOCTYPE html>", "<html>", "<head>",
                                    "<meta charset=\"utf-8\">",
                                    "<meta name=\"viewport\" content=\"width=device-width, "
                                    "initial-scale=1\">"};
  // A page without a title is not valid HTML: an untitled list is called what it is.
  lines.push_back("  <title>" + HtmlEscape(title.empty() ? "File List" : title) + "</title>");
  lines.insert(lines.end(), std::begin(kHtmlStyle), std::end(kHtmlStyle));
  lines.insert(lines.end(), {"</head>", "<body>", "<br><br>"});
  // The visible heading appears only for a real title, not for the "File List" fallback.
  if (!title.empty()) {
    lines.push_back("<h1>" + HtmlEscape(title) + "</h1>");
    lines.emplace_back("<br>");
  }
  lines.emplace_back("<table>");
  if (details) {
    lines.emplace_back("  <tr>");
    // There is no path column; in HTML the path shows only through the link, when there is one.
    for (const char* header :
         {"File Name", "File Type", "File Size", "Date Created", "Date Modified"})
      lines.push_back(std::string("    <td class=\"header\">") + header + "</td>");
    lines.emplace_back("  </tr>");
  }
  for (const TFileListRow& row : rows) {
    lines.emplace_back("  <tr class=\"file\">");
    lines.push_back("    <td>" + LinkCell(row, linkType, targetFolder) + "</td>");
    if (details) {
      lines.push_back("    <td>" + HtmlEscape(row.Props.TypeText) + "</td>");
      lines.push_back("    <td class=\"size\">" + HtmlEscape(row.Props.SizeText) + "</td>");
      lines.push_back("    <td class=\"date\">" + HtmlEscape(row.Props.Created) + "</td>");
      lines.push_back("    <td class=\"date\">" + HtmlEscape(row.Props.Modified) + "</td>");
    }
    lines.emplace_back("  </tr>");
  }
  lines.insert(lines.end(), {"</table>", "</body>", "</html>"});
  return lines;
}

std::vector<std::string> XmlLines(const TFileListRows& rows, bool details,
                                  const std::string& title) {
  std::vector<std::string> lines = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<xml>"};
  // The title element takes three lines, with its text on the middle one.
  if (!title.empty()) lines.insert(lines.end(), {"<title>", XmlEscape(title), "</title>"});
  // Each file element gets an id, counting from 1 in row order.
  int id = 1;
  for (const TFileListRow& row : rows) {
    lines.push_back("<file id=\"" + std::to_string(id++) + "\">");
    lines.push_back("  <name>" + XmlEscape(row.Props.Name) + "</name>");
    lines.push_back("  <path>" + XmlEscape(row.Path) + "</path>");
    if (details) {
      lines.push_back("  <type>" + XmlEscape(row.Props.TypeText) + "</type>");
      lines.push_back("  <size>" + XmlEscape(row.Props.SizeText) + "</size>");
      lines.push_back("  <created>" + XmlEscape(row.Props.Created) + "</created>");
      lines.push_back("  <modified>" + XmlEscape(row.Props.Modified) + "</modified>");
    }
    lines.emplace_back("</file>");
  }
  lines.emplace_back("</xml>");
  return lines;
}

std::vector<std::string> CsvLines(const TFileListRows& rows, bool details,
                                  const std::string& title) {
  std::vector<std::string> lines;
  if (!title.empty()) {
    // The title is one CSV field, followed by an empty line.
    lines.push_back(CsvField(title));
    lines.emplace_back();
  }
  if (!details) {
    for (const TFileListRow& row : rows) lines.push_back(CsvField(row.Path));
    return lines;
  }
  // The header names need no quoting, so they are written as they are.
  lines.emplace_back("FILE NAME,FILE TYPE,FILE SIZE,CREATED,MODIFIED,PATH");
  for (const TFileListRow& row : rows) {
    std::string line;
    const std::vector<std::string> cells = DetailCells(row);
    // Cells are joined with commas, each one passed through CsvField.
    for (size_t c = 0; c < cells.size(); ++c) line += (c ? "," : "") + CsvField(cells[c]);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace pixolet
