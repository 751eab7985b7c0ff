#pragma once
// Percent-encoding of file paths, as file URIs and the trash's ".trashinfo" files carry them.
// Pure functions, any thread, no Qt.

#include <optional>
#include <string>
#include <string_view>

namespace pixolet {

// Bytes other than letters, digits, "-._~", "!$&'()*+,;=", ":@" and "/" become "%XX"
// (upper-case hex); the desktop's file managers leave exactly these as they are.
std::string PercentEncodePath(std::string_view path);

// "%XX" back to bytes; nullopt when a "%" is not followed by two hex digits.
std::optional<std::string> PercentDecode(std::string_view text);

// "file:///a%20b" for "/a b". The path must be absolute.
std::string FileUriOfPath(std::string_view path);

// The local path of a "file:" URI ("file:///p" or "file://localhost/p"); nullopt for other
// schemes, other hosts and bad escapes.
std::optional<std::string> PathOfFileUri(std::string_view uri);

}  // namespace pixolet
