/*
 * Byte-string helpers: ASCII case folding and matching, trimming, splitting, extensions, strict
 * integer parsing, and a UTF-8/UTF-16 pair in which invalid bytes travel as lone low surrogates
 * that Utf16ToUtf8 turns back into the same bytes. Trim and SplitNonEmpty return views into their
 * input, so their results last only as long as its buffer.
 */
#include "platform/text/TextUtil.h"

#include <charconv>

namespace pixolet {

std::string AsciiLower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string AsciiUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // ASCII lowering never changes a length, so differing sizes settle the answer without the two
  // copies.
  return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle) {
  // An empty needle is found in any haystack, an empty one too.
  return AsciiLower(haystack).find(AsciiLower(needle)) != std::string::npos;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> SplitNonEmpty(std::string_view s, char delimiter) {
  std::vector<std::string_view> parts;
  while (!s.empty()) {
    const size_t cut = s.find(delimiter);
    // cut is 0 when the text starts with the delimiter, an empty part; at npos, substr takes the
    // rest.
    if (cut != 0) parts.push_back(s.substr(0, cut));
    if (cut == std::string_view::npos) break;
    s.remove_prefix(cut + 1);
  }
  return parts;
}

std::string LowerExt(std::string_view name) {
  // The dot must follow the last '/', '\\' or ':', so "dir.v2/file" has no extension and "a:b.TXT"
  // gives ".txt".
  const size_t delim = name.find_last_of("/\\:");
  const size_t start = delim == std::string_view::npos ? 0 : delim + 1;
  const size_t dot = name.rfind('.');
  // A name that starts with its only dot, like ".profile", gives the whole name.
  if (dot == std::string_view::npos || dot < start) return {};
  std::string ext(name.substr(dot));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

std::string RemoveQuotes(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s)
    if (c != '"') r += c;
  return r;
}

std::optional<int32_t> ParseInt32(std::string_view s) {
  // Only a '+' is removed here; from_chars takes a leading '-' and nothing else, so " 5" and "5 "
  // fail.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  int32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // A value outside int32_t yields an error code and trailing characters leave end short; both are
  // refused.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte picks the length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; continuation
    // bytes and F8..FF give 0.
    int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    char32_t cp = 0;
    bool ok = len > 0 && i + len <= s.size();
    if (ok) {
      // For "é" (C3 A9): 0xC3 & (0xFF >> 3) = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
      cp = len == 1 ? b0 : b0 & (0xFF >> (len + 1));
      for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (b & 0x3F);
      }
      static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      // Overlong forms, values past U+10FFFF and encoded surrogates are refused, so each code
      // point has one accepted spelling.
      if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    }
    if (!ok) {
      // Only this one byte is consumed, so decoding resumes at the next; ASCII is always valid, so
      // these units fall in U+DC80..U+DCFF.
      out += static_cast<char16_t>(0xDC00 + b0);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 gives 0xF600 here, then the pair D83D DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += static_cast<size_t>(len);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  auto put = [&out](char32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // The pair is tested before the raw-byte range, so a low half such as DC80 inside a pair is
    // not taken as a byte.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      put(0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      out += static_cast<char>(c - 0xDC00);  // a raw byte carried through
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // High surrogates and DC00..DC7F alone have no byte to give back.
      put(0xFFFD);
    } else {
      put(c);
    }
  }
  return out;
}

}  // namespace pixolet
