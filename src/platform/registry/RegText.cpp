/*
 * Converts a RegKey tree to and from registry export text. FormatRegText writes the header, then
 * each key depth-first as a bracketed path beginning with rootName, followed by its values;
 * AppendValue chooses a notation for each value type. ParseRegText splits the text into lines and
 * requires the header on the first line that is neither blank nor a ';' comment. It then sends key
 * lines to KeyLine and value lines to ValueLine for the current key. Hex data may continue over
 * later lines, which HexBytes consumes by advancing the shared line index, and every error throws
 * ERegistryFormat with a line number.
 */
#include "platform/registry/RegText.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

// Reading accepts either header; writing always uses this one.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";

// ---- writing ----

void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    // Only backslash and double quote are escaped; every other byte, including UTF-8 sequences,
    // passes through unchanged.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

bool HasControlChars(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

std::vector<uint8_t> Utf16leBytes(std::string_view s) {
  std::vector<uint8_t> b;
  for (char16_t c : Utf8ToUtf16(s)) {
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  // Two zero bytes end the data as a UTF-16 terminator; "%1" becomes 25,00,31,00,00,00.
  b.push_back(0);
  b.push_back(0);
  return b;
}

void AppendHex(std::string& out, std::string_view prefix, const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  out += prefix;
  // The column counts from the last line break, so the value name and prefix count toward the line
  // width.
  size_t column = out.size() - out.rfind('\n');
  for (size_t i = 0; i < bytes.size(); ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
    column += 2;
    if (i + 1 < bytes.size()) {
      out += ',';
      ++column;
      // Once a comma passes column 76, the line continues with a backslash and a two-space indent,
      // and counting restarts at 2. The last byte gets neither a comma nor a break.
      if (column > 76) {
        out += "\\\n  ";
        column = 2;
      }
    }
  }
}

void AppendValue(std::string& out, const std::string& name, const RegValue& v) {
  if (name.empty())
    out += '@';
  else
    AppendQuoted(out, name);
  out += '=';
  switch (v.type) {
    case REG_SZ:
      if (!HasControlChars(v.text)) {
        AppendQuoted(out, v.text);
        break;
      }
      // A line break inside the text would split the value over lines, so such text is written as
      // UTF-16LE under hex(1).
      AppendHex(out, "hex(1):", Utf16leBytes(v.text));
      break;
    case REG_EXPAND_SZ:
      AppendHex(out, "hex(2):", Utf16leBytes(v.text));
      break;
    case REG_DWORD: {
      char buf[16];
      // Always eight hex digits: 100 is written as dword:00000064.
      std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
      out += buf;
      break;
    }
    case REG_BINARY:
      AppendHex(out, "hex:", v.bytes);
      break;
    default: {
      char buf[24];
      // Any other type keeps its number in hex: type 7 writes "hex(7):" followed by its raw bytes.
      std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
      AppendHex(out, buf, v.bytes);
    }
  }
  out += '\n';
}

void AppendKey(std::string& out, const RegKey& key, const std::string& path, bool isRoot) {
  // The root gets a header only when it holds values. Every other key gets one even when empty, so
  // empty keys survive a round trip.
  if (!isRoot || !key.Values().empty()) {
    out += '\n';
    out += '[' + path + "]\n";
    for (const auto& [name, value] : key.Values()) AppendValue(out, name, value);
  }
  for (const auto& child : key.Children())
    AppendKey(out, *child, path + '\\' + child->Name(), false);
}

// ---- reading ----

class Parser {
 public:
  Parser(std::string_view text, std::string_view rootName) : rootName_(rootName) {
    // A leading UTF-8 byte-order mark is dropped.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
      size_t cut = text.find('\n');
      std::string_view line = text.substr(0, cut);
      // Dropping a trailing carriage return accepts CRLF line endings.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      // Text without a final line break keeps its last line; a final break adds no empty line.
      if (cut == std::string_view::npos) break;
      text.remove_prefix(cut + 1);
    }
  }

  RegKey Parse() {
    RegKey root;
    bool headerSeen = false;
    RegKey* current = nullptr;
    for (index_ = 0; index_ < lines_.size(); ++index_) {
      // Lines are trimmed first, so indented comments, headers and keys are accepted.
      std::string_view line = Trim(lines_[index_]);
      if (line.empty() || line.front() == ';') continue;
      if (!headerSeen) {
        if (line != kHeader && line != kHeader4) Fail("not a registry file");
        headerSeen = true;
        continue;
      }
      if (line.front() == '[') {
        current = KeyLine(root, line);
        continue;
      }
      // Values before any key, or after a "[-key]" line, fail here because current is null.
      if (!current) Fail("value outside of a key");
      ValueLine(*current, line);
    }
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    // index_ counts from zero, while messages count from 1. HexBytes advances index_, so an error
    // in continued hex data names the continuation line.
    throw ERegistryFormat("line " + std::to_string(index_ + 1) + ": " + why);
  }

  // Returns the key that the following values go to, or nullptr after a deletion line.
  RegKey* KeyLine(RegKey& root, std::string_view line) {
    // The line begins with '[', so it is not empty here.
    if (line.back() != ']') Fail("unterminated key name");
    line = line.substr(1, line.size() - 2);
    bool remove = !line.empty() && line.front() == '-';
    if (remove) line.remove_prefix(1);
    // The root name matches without regard to case and must be followed by a backslash or end the
    // name, so "[HKEY_CLASSES_ROOTX]" is refused.
    if (line.size() < rootName_.size() ||
        !EqualsIgnoreCase(line.substr(0, rootName_.size()), rootName_))
      Fail("key outside of " + std::string(rootName_));
    std::string_view rest = line.substr(rootName_.size());
    if (!rest.empty() && rest.front() != '\\') Fail("key outside of " + std::string(rootName_));
    if (remove) {
      // Deleting a key that is not there is no error.
      root.RemovePath(rest);
      return nullptr;
    }
    // "[HKEY_CLASSES_ROOT]" alone leaves rest empty and selects the root itself.
    return &root.FindOrCreate(rest);
  }

  // A quoted string starting at s[0] == '"'; returns its text and advances s past it.
  std::string Quoted(std::string_view& s) const {
    std::string out;
    size_t i = 1;
    for (; i < s.size(); ++i) {
      char c = s[i];
      if (c == '"') break;
      if (c == '\\') {
        if (++i == s.size()) Fail("unterminated string");
        c = s[i];
      }
      out += c;
    }
    if (i >= s.size()) Fail("unterminated string");
    // s is left at the character after the closing quote.
    s.remove_prefix(i + 1);
    return out;
  }

  void ValueLine(RegKey& key, std::string_view line) {
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (line.front() == '"') {
      name = Quoted(line);
    } else {
      Fail("value name expected");
    }
    line = Trim(line);
    // Spaces are allowed on both sides of '='.
    if (line.empty() || line.front() != '=') Fail("'=' expected");
    line = Trim(line.substr(1));
    if (line == "-") {
      // "@=-" removes the default value; removing a value that does not exist is not an error.
      key.RemoveValue(name);
      return;
    }
    key.SetValue(name, data(line));
  }

  RegValue data(std::string_view s) {
    if (!s.empty() && s.front() == '"') {
      std::string text = Quoted(s);
      // Only spaces may follow the closing quote.
      if (!Trim(s).empty()) Fail("text after the closing quote");
      return RegValue::Sz(std::move(text));
    }
    if (s.substr(0, 6) == "dword:") {
      std::string_view digits = s.substr(6);
      uint32_t v = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
      // The size check refuses runs of more than 8 digits even when the value fits, such as
      // "000000064".
      if (digits.empty() || digits.size() > 8 || ec != std::errc() ||
          end != digits.data() + digits.size())
        Fail("bad dword");
      return RegValue::FromDword(v);
    }
    uint32_t type = REG_BINARY;
    if (s.substr(0, 4) == "hex:") {
      s.remove_prefix(4);
    } else if (s.substr(0, 4) == "hex(") {
      size_t close = s.find("):");
      // close must lie from 5 to 12, so the type has 1 to 8 hex digits; in "hex(2):", close is 5.
      if (close == std::string_view::npos || close < 5 || close > 12) Fail("bad hex type");
      std::string_view t = s.substr(4, close - 4);
      auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), type, 16);
      if (ec != std::errc() || end != t.data() + t.size()) Fail("bad hex type");
      s.remove_prefix(close + 2);
    } else {
      Fail("unknown value data");
    }
    std::vector<uint8_t> bytes = HexBytes(s);
    RegValue v;
    v.type = type;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      v.text = FromUtf16le(bytes);
    } else if (type == REG_DWORD && bytes.size() == 4) {
      // The bytes are little-endian: 64,00,00,00 gives 100.
      v.dword = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    } else {
      if (type == REG_DWORD) v.type = REG_BINARY;  // a dword of the wrong size is kept as bytes
      v.bytes = std::move(bytes);
    }
    return v;
  }

  // Comma-separated byte pairs, continued on following lines after a trailing backslash.
  std::vector<uint8_t> HexBytes(std::string_view s) {
    std::vector<uint8_t> bytes;
    for (;;) {
      s = Trim(s);
      // A trailing backslash means the data continues on the next line.
      bool more = !s.empty() && s.back() == '\\';
      if (more) s.remove_suffix(1);
      while (!s.empty()) {
        s = Trim(s);
        size_t comma = s.find(',');
        std::string_view pair = Trim(s.substr(0, comma));
        // Empty entries are skipped, such as the one left by a comma before the backslash.
        if (!pair.empty()) {
          uint8_t b = 0;
          auto [end, ec] = std::from_chars(pair.data(), pair.data() + pair.size(), b, 16);
          // A pair longer than two digits, such as "100", fails even when it parses.
          if (pair.size() > 2 || ec != std::errc() || end != pair.data() + pair.size())
            Fail("bad hex byte");
          bytes.push_back(b);
        }
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
      }
      if (!more) break;
      if (++index_ >= lines_.size()) Fail("hex data continues past the end");
      // The continuation line is trimmed at the top of the loop; Parse then resumes after the last
      // line consumed.
      s = lines_[index_];
    }
    return bytes;
  }

  static std::string FromUtf16le(const std::vector<uint8_t>& b) {
    std::u16string u;
    // An odd trailing byte is dropped.
    for (size_t i = 0; i + 1 < b.size(); i += 2) u += static_cast<char16_t>(b[i] | b[i + 1] << 8);
    if (!u.empty() && u.back() == 0) u.pop_back();  // the terminator; other NULs are data
    return Utf16ToUtf8(u);
  }

  std::string_view rootName_;
  std::vector<std::string_view> lines_;
  size_t index_ = 0;
};

}  // namespace

RegKey ParseRegText(std::string_view text, std::string_view rootName) {
  // The parser keeps views into text, so it must not outlive this call.
  return Parser(text, rootName).Parse();
}

std::string FormatRegText(const RegKey& root, std::string_view rootName) {
  std::string out(kHeader);
  out += '\n';
  // rootName heads the first path, and every child path is built from it.
  AppendKey(out, root, std::string(rootName), true);
  return out;
}

}  // namespace pixolet
