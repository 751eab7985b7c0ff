#pragma once
// An advisory lock between processes (flock) on a sidecar file "<target>.lock".
// Blocking; released by the destructor. Throws std::system_error when the lock file cannot be
// created (the folder is missing or read-only).

#include <filesystem>

namespace pixolet {

class FileLock {
 public:
  enum class Mode { Shared, Exclusive };
  FileLock(const std::filesystem::path& target, Mode mode);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace pixolet
