#pragma once
// Renames within the file system without ever replacing an existing file: a rename onto a name
// that exists fails (as the original platform's rename did), so no file is lost by a rename.

#include <filesystem>
#include <system_error>

namespace pixolet {

// False, with the reason in error, when from cannot be renamed to to (to exists, from is gone,
// no permission, another file system...).
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code& error);

}  // namespace pixolet
