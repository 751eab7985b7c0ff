#pragma once
// Small text helpers used across the program. ASCII-only case rules, as the program compares
// extensions, registry names and switches.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet {

std::string asciiLower(std::string_view s);
std::string asciiUpper(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool containsIgnoreCase(std::string_view haystack, std::string_view needle);

// Trims blanks and control characters (<= ' ') at both ends, as the program's trim does.
std::string_view trim(std::string_view s);

// The parts between the delimiters, empty parts skipped: "a,b,,c," -> {"a", "b", "c"}.
std::vector<std::string_view> splitNonEmpty(std::string_view s, char delimiter);

// The extension from the last "." after the last path delimiter, dot included, A-Z lowered;
// empty when there is none.
std::string LowerExt(std::string_view name);

// Removes every double quote.
std::string removeQuotes(std::string_view s);

// A whole decimal integer with an optional sign, within the 32-bit range; no blanks.
std::optional<int32_t> parseInt32(std::string_view s);

// UTF-8 <-> UTF-16LE. Bytes that are not valid UTF-8 travel as U+DC80..U+DCFF (lone low
// surrogates), so that any byte string survives the round trip.
std::u16string utf8ToUtf16(std::string_view s);
std::string utf16ToUtf8(std::u16string_view s);

}  // namespace pixolet
