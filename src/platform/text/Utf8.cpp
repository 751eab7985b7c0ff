/*
 * Decodes and encodes single UTF-8 characters; LowerUtf8 decodes each multibyte character, lowers
 * its code point with towlower_l and re-encodes it, while a byte that starts no valid character
 * passes through with only A-Z folded.
 */
#include "platform/text/Utf8.h"

#include <wctype.h>

namespace pixolet {

size_t DecodeUtf8(std::string_view s, char32_t& cp) {
  if (s.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(s[0]);
  // Lead bytes below 0xC2 (ASCII, continuation bytes, the overlong leads C0 and C1) or above F4
  // give 0, so LowerUtf8 takes ASCII as one byte itself.
  const size_t n = b0 < 0xC2 ? 0 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : b0 < 0xF5 ? 4 : 0;
  if (n == 0 || n > s.size()) return 0;
  // 0x7F >> n keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  cp = b0 & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  return cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? 0 : n;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string LowerUtf8(std::string_view text, locale_t locale) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    char32_t cp = c;
    // Without a locale n is 0 for every byte, so all of the text takes the ASCII path.
    const size_t n = !locale ? 0 : c < 0x80 ? 1 : DecodeUtf8(text.substr(i), cp);
    if (n == 0) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
      continue;
    }
    AppendUtf8(out, static_cast<char32_t>(::towlower_l(static_cast<wint_t>(cp), locale)));
    i += n;
  }
  return out;
}

}  // namespace pixolet
