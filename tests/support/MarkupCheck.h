#pragma once
// Checks of written HTML, XML and CSV for the tools' tests: HTML parsed by libxml2's HTML
// parser (its complaints about HTML5 element names aside, which it predates), its links and
// pictures resolved to files; XML parsed strictly; CSV read back by RFC 4180.

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pixolet::test {

struct ParsedHtml {
  std::vector<std::string> errors;
  std::vector<std::string> links;    // href of every a, in document order
  std::vector<std::string> sources;  // src of every img
  std::vector<std::string> scripts;  // text of every script
  std::string text;                  // all text content
};

inline void CollectErrors(void* context, xmlErrorPtr error) {
  // HTML_UNKNOWN_TAG: libxml2's HTML 4 parser does not know <main>, <figure>, <header> ...
  if (error->code == XML_HTML_UNKNOWN_TAG) return;
  static_cast<std::vector<std::string>*>(context)->push_back(
      std::to_string(error->line) + ": " + (error->message ? error->message : "?"));
}

inline void Walk(xmlNode* node, ParsedHtml& out) {
  for (xmlNode* n = node; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      const std::string name = reinterpret_cast<const char*>(n->name);
      const auto attribute = [n](const char* a) {
        xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(a));
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
      };
      if (name == "a" && !attribute("href").empty()) out.links.push_back(attribute("href"));
      if (name == "img") out.sources.push_back(attribute("src"));
      if (name == "script") {
        xmlChar* t = xmlNodeGetContent(n);
        out.scripts.push_back(t ? reinterpret_cast<const char*>(t) : "");
        xmlFree(t);
      }
    } else if (n->type == XML_TEXT_NODE && n->content) {
      out.text += reinterpret_cast<const char*>(n->content);
    }
    Walk(n->children, out);
  }
}

inline ParsedHtml ParseHtml(const std::string& html) {
  ParsedHtml out;
  xmlSetStructuredErrorFunc(&out.errors, CollectErrors);
  htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", "UTF-8",
                                  HTML_PARSE_NONET);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc) {
    out.errors.push_back("no document");
    return out;
  }
  Walk(xmlDocGetRootElement(doc), out);
  xmlFreeDoc(doc);
  return out;
}

// Errors of a strict XML parse; empty for a well-formed document.
inline std::vector<std::string> XmlErrors(const std::string& xml) {
  std::vector<std::string> errors;
  xmlSetStructuredErrorFunc(&errors, CollectErrors);
  xmlDocPtr doc =
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "list.xml", nullptr, XML_PARSE_NONET);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc) errors.push_back("no document");
  xmlFreeDoc(doc);
  return errors;
}

inline std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The file a link of a page in folder names: "file://" URLs and relative paths, decoded.
inline std::filesystem::path LinkTarget(const std::string& link,
                                        const std::filesystem::path& folder) {
  if (link.rfind("file://", 0) == 0) return PercentDecode(link.substr(7));
  return (folder / PercentDecode(link)).lexically_normal();
}

// Rows of RFC 4180 CSV (quoted fields may hold commas, quotes and line breaks).
inline std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
      any = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
    } else {
      field += c;
      any = true;
    }
  }
  if (!field.empty() || !row.empty()) {
    row.push_back(field);
    rows.push_back(row);
  }
  (void)any;
  return rows;
}

}  // namespace pixolet::test
