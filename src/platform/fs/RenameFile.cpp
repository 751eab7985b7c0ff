#include "platform/fs/RenameFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

namespace pixolet {

bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code& error) {
  error.clear();
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) {
    error.assign(errno, std::generic_category());
    return false;
  }
  // A file system without the flag: check first (a race with another program remains).
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    error = std::make_error_code(std::errc::file_exists);
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    error.assign(errno, std::generic_category());
    return false;
  }
  return true;
}

}  // namespace pixolet
