/*
 * Escapes user text for HTML, XML and CSV output and builds relative link paths. HtmlEscape and
 * XmlEscape first pass the text through ValidUtf8, so malformed bytes become U+FFFD. AppendEscaped
 * then replaces the five markup characters, and XmlEscape also drops control bytes.
 */
#include "platform/text/Markup.h"

#include <filesystem>

#include "platform/text/Utf8.h"

namespace pixolet {

namespace {

void AppendEscaped(std::string& out, char c) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      out += c;
  }
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t cp = 0;
    // DecodeUtf8 takes the multi-byte characters only.
    size_t length = static_cast<unsigned char>(text[0]) < 0x80 ? 1 : DecodeUtf8(text, cp);
    // When DecodeUtf8 reports a length of 0, one byte becomes U+FFFD and decoding resumes at the
    // next byte.
    if (length == 0) {
      AppendUtf8(out, 0xFFFD);
      length = 1;
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Escaping byte by byte is sound after validation, because the five characters are ASCII and
  // never occur inside a multi-byte UTF-8 sequence.
  for (char c : ValidUtf8(text)) AppendEscaped(out, c);
  return out;
}

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : ValidUtf8(text)) {
    const auto u = static_cast<unsigned char>(c);
    // Tab, line feed and carriage return are kept; other C0 controls and DEL are removed rather
    // than escaped.
    if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
    if (u == 0x7f) continue;
    AppendEscaped(out, c);
  }
  return out;
}

std::string RelativePath(std::string_view file, std::string_view folder) {
  namespace fs = std::filesystem;
  const fs::path f = fs::path(file).lexically_normal();
  const fs::path d = fs::path(folder).lexically_normal();
  fs::path relative = f.lexically_relative(d);
  // lexically_relative gives an empty path when there is no relative path between the two (for
  // example, one path absolute and one relative), and then the normalised file path is used as it
  // is.
  if (relative.empty()) relative = f;
  return relative.generic_string();
}

std::string CsvField(std::string_view text) {
  // Spaces alone do not cause quoting: "a b" stays unquoted, while a,b becomes "a,b".
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace pixolet
