/*
 * Converts between raw path bytes and their percent-encoded form, and between absolute paths and
 * "file:" URIs. Encoding keeps a fixed set of bytes and writes every other byte as "%XX". Decoding
 * rejects a malformed escape, and the URI parser, which builds on it, also rejects an escaped NUL.
 */
#include "platform/fileops/PercentEncoding.h"

#include <cstring>

namespace pixolet {

namespace {

bool KeptAsIs(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // The c != 0 test is needed because strchr also matches the string's terminating NUL, which
  // would let a zero byte through unescaped.
  return c != 0 && std::strchr("-._~!$&'()*+,;=:@/", c) != nullptr;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string PercentEncodePath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (KeptAsIs(c)) {
      out += ch;
    } else {
      out += '%';
      // High nibble first, then low: a space (0x20) becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Fewer than two characters after the "%" fail the whole decode; for "a%4", i is 1 and i + 2
    // equals the size of 3.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string FileUriOfPath(std::string_view path) {
  return "file://" + PercentEncodePath(path);
}

std::optional<std::string> PathOfFileUri(std::string_view uri) {
  std::string_view rest;
  if (StartsWith(uri, "file:///")) {
    rest = uri.substr(7);
  } else if (StartsWith(uri, "file://localhost/")) {
    rest = uri.substr(16);
  } else {
    return std::nullopt;
  }
  auto path = PercentDecode(rest);
  // A NUL cannot be in a path; an escaped one would cut the name short.
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace pixolet
