#pragma once
// Text that goes into written HTML, XML and CSV: file names, titles and captions come from the
// user and may hold any character, so each place they go to gets its own escaping (links are
// %-encoded by platform/fileops/PercentEncoding.h). Pure functions over UTF-8 text. No Qt.

#include <string>
#include <string_view>

namespace pixolet {

// The text with every byte that is not part of a well-formed UTF-8 character as U+FFFD.
std::string ValidUtf8(std::string_view text);

// "&", "<", ">", '"' and "'" as character references: safe in element text and in quoted
// attribute values of HTML and XML.
std::string HtmlEscape(std::string_view text);
// The same for XML, where characters XML 1.0 forbids (control characters other than tab, line
// feed and carriage return) are dropped, so the document stays well-formed.
std::string XmlEscape(std::string_view text);

// The path of file relative to folder (both absolute, normalised lexically), "/" separated,
// with ".." steps where file lies outside folder.
std::string RelativePath(std::string_view file, std::string_view folder);

// One CSV field by RFC 4180: quoted when it holds a comma, a quote, a carriage return or a line
// feed, with each quote doubled.
std::string CsvField(std::string_view text);

}  // namespace pixolet
