#pragma once
// Free names for rename on collision, in the style of the desktop's file managers:
// "photo.jpg" gives "photo (copy).jpg", then "photo (2).jpg", "photo (3).jpg", ...
// The extension is the part after the last dot of a file name (a leading dot starts no
// extension); folders keep their whole name before the suffix. No Qt, any thread.

#include <filesystem>
#include <functional>
#include <string>

namespace pixolet {

// The n-th candidate for a name: n = 1 gives "(copy)", n >= 2 gives "(n)".
std::string CollisionCandidate(const std::string& name, bool isFolder, int n);

// The first candidate in folder for which taken() is false.
std::filesystem::path FreeCollisionName(
    const std::filesystem::path& folder, const std::string& name, bool isFolder,
    const std::function<bool(const std::filesystem::path&)>& taken);

}  // namespace pixolet
