#pragma once
// Small text helpers used across the program. ASCII-only case rules, as the program compares
// extensions, registry names and switches.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet {

std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool ContainsIgnoreCase(std::string_view haystack, std::string_view needle);

// Trims blanks and control characters (<= ' ') at both ends, as the program's trim does.
std::string_view Trim(std::string_view s);

// The parts between the delimiters, empty parts skipped: "a,b,,c," -> {"a", "b", "c"}.
std::vector<std::string_view> SplitNonEmpty(std::string_view s, char delimiter);

// The extension from the last "." after the last path delimiter, dot included, A-Z lowered;
// empty when there is none.
std::string LowerExt(std::string_view name);

// Removes every double quote.
std::string RemoveQuotes(std::string_view s);

// A whole decimal integer with an optional sign, within the 32-bit range; no blanks.
std::optional<int32_t> ParseInt32(std::string_view s);

// UTF-8 <-> UTF-16LE. Bytes that are not valid UTF-8 travel as U+DC80..U+DCFF (lone low
// surrogates), so that any byte string survives the round trip.
std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

}  // namespace pixolet
