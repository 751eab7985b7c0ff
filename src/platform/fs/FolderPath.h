#pragma once
// The one form in which the program names a folder, so that the tree, the thumbnail view and
// the thumbnail store agree on it. No Qt.

#include <string>

namespace pixolet {

// The path without "." and ".." parts and without a trailing "/" (the root stays "/").
std::string NormalFolderPath(const std::string& path);

}  // namespace pixolet
