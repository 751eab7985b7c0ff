// UTF-8 characters one at a time, and lower case by a C library locale.
#pragma once

#include <locale.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace pixolet {

// One well-formed UTF-8 character at the start of s (shortest form, no surrogates): its length,
// 0 when there is none.
size_t DecodeUtf8(std::string_view s, char32_t& cp);

void AppendUtf8(std::string& out, char32_t cp);

// The text in lower case by the locale's character classes; bytes that are not UTF-8 stay as they
// are. Without a locale only ASCII letters are folded.
std::string LowerUtf8(std::string_view text, locale_t locale);

}  // namespace pixolet
