#include "platform/fs/AtomicFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

namespace pixolet {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what, const std::filesystem::path& p) {
  throw std::system_error(errno, std::generic_category(), what + " " + p.string());
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& p) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("cannot write", p);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Six characters of a temporary name, from the kernel's random source (a clock as fallback).
std::string RandomSuffix() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    auto t = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(t >>= 5);
  }
  std::string out;
  for (unsigned char b : bytes) out += kChars[b % (sizeof kChars - 1)];
  return out;
}

void SyncFolder(const std::filesystem::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename is done; a folder we cannot open cannot be synced
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Not mkstemp: its 0600 would become the mode of every new file. The kernel applies the umask
// and the folder's default ACL to 0666, as for any new file.
int OpenTemporaryBeside(const std::filesystem::path& target, std::string_view infix,
                        std::filesystem::path& tmp) {
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  const std::string prefix = "." + target.filename().string() + "." + std::string(infix);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = dir / (prefix + RandomSuffix());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::filesystem::path tmp;
  int fd = OpenTemporaryBeside(target, "", tmp);
  if (fd < 0) ThrowErrno("cannot create a temporary file for", target);
  try {
    // Keep the permissions of the file we replace.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    WriteAll(fd, bytes, tmp);
    if (::fsync(fd) != 0) ThrowErrno("cannot flush", tmp);
    if (::close(fd) != 0) {
      fd = -1;
      ThrowErrno("cannot close", tmp);
    }
    fd = -1;
    if (::rename(tmp.c_str(), target.c_str()) != 0) ThrowErrno("cannot replace", target);
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  SyncFolder(dir);
}

mode_t CreationMode(mode_t requested) {
  // Reading the umask through umask() changes it for a moment, for every thread: the kernel
  // reports it in the status file (Linux 4.7 and later); the other way is the fallback.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    unsigned mask = 0;
    if (std::sscanf(line.c_str(), "Umask: %o", &mask) == 1) return requested & ~mask & 07777;
  }
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return requested & ~mask & 07777;
}

namespace {

// Reads straight into the container, sized from the file's length (a file that grows while it
// is read is still read to its end).
template <typename Container>
void ReadInto(const std::filesystem::path& file, Container& data) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("cannot open", file);
  struct stat st {};
  size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  data.resize(size + 1);
  size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2 + 65536);
    ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      errno = e;
      ThrowErrno("cannot read", file);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(used);
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::string data;
  ReadInto(file, data);
  return data;
}

void ReadWholeFile(const std::filesystem::path& file, std::vector<uint8_t>& data) {
  ReadInto(file, data);
}

}  // namespace pixolet
