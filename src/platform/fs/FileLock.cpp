/*
 * Holds an advisory flock on a sidecar "<target>.lock" file for the object's lifetime. The
 * constructor opens or creates the file and blocks until the lock is granted; the destructor
 * closes the descriptor, which drops the lock.
 */
#include "platform/fs/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace pixolet {

FileLock::FileLock(const std::filesystem::path& target, Mode mode) {
  const std::filesystem::path lockFile = target.string() + ".lock";
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0)
    throw std::system_error(errno, std::generic_category(), "cannot lock " + target.string());
  const int op = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
  while (::flock(fd_, op) != 0) {
    // A signal that interrupts the wait retries the flock instead of failing.
    if (errno == EINTR) continue;
    // errno is saved first because close may overwrite it.
    int e = errno;
    ::close(fd_);
    throw std::system_error(e, std::generic_category(), "cannot lock " + target.string());
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the flock
}

}  // namespace pixolet
