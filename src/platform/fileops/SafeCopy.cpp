/*
 * Copies one regular file or symbolic link so that the target name only ever appears whole. The
 * data goes in 1 MiB chunks to a temporary file beside the target, which then gets the source's
 * owner, mode and times, is synced, and may be read back and compared. It is then published by a
 * rename that either replaces an existing target or refuses it, followed by a sync of the folder.
 * TTempFile unlinks the temporary file on every throw or cancel before Keep.
 */
#include "platform/fileops/SafeCopy.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs/RenameFile.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = 1 << 20;

[[noreturn]] void ThrowErrno(const std::string& what, const fs::path& p) {
  throw std::system_error(errno, std::generic_category(), what + " " + p.string());
}

// Closes the descriptor and removes the temporary file unless it was kept.
class TTempFile {
 public:
  // The temporary file sits in the target's own folder so that the final rename stays within one
  // file system. mkostemp fills in the X's in place, which is why path_ is taken from pattern
  // after the call.
  explicit TTempFile(const fs::path& target) {
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".pixolet-XXXXXX")).string();
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) ThrowErrno("cannot create a file in", target.parent_path());
    path_ = pattern;
  }
  ~TTempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  int Fd() const { return fd_; }
  const fs::path& Path() const { return path_; }
  // Called only after the rename. The temporary name then no longer exists, and the destructor
  // must not unlink that name again.
  void Keep() { kept_ = true; }

 private:
  int fd_ = -1;
  fs::path path_;
  bool kept_ = false;
};

class TFd {
 public:
  explicit TFd(int fd) : fd_(fd) {}
  ~TFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

size_t ReadSome(int fd, char* buffer, size_t size, const fs::path& p) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) ThrowErrno("cannot read", p);
  }
}

// Loops until the buffer is full or the file ends, so Compare gets equal-length chunks from both
// files even when read returns short counts.
size_t ReadFull(int fd, char* buffer, size_t size, const fs::path& p) {
  size_t done = 0;
  while (done < size) {
    size_t n = ReadSome(fd, buffer + done, size - done, p);
    if (n == 0) break;
    done += n;
  }
  return done;
}

void WriteAll(int fd, const char* data, size_t size, const fs::path& p) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno("cannot write", p);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Reads both files from the start and throws unless they hold the same bytes.
void Compare(int a, const fs::path& pa, int b, const fs::path& pb) {
  // Both offsets must be rewound: the copy loop read the source to its end, and the temporary
  // file's offset sits after the written data.
  if (::lseek(a, 0, SEEK_SET) < 0 || ::lseek(b, 0, SEEK_SET) < 0) ThrowErrno("cannot read", pb);
  std::vector<char> x(kChunk), y(kChunk);
  for (;;) {
    const size_t n = ReadFull(a, x.data(), kChunk, pa);
    const size_t m = ReadFull(b, y.data(), kChunk, pb);
    // A 2.5 MiB file gives chunks of 1, 1 and 0.5 MiB, then 0 from both reads, which returns. A
    // length difference shows up as n != m.
    if (n != m || std::memcmp(x.data(), y.data(), n) != 0) {
      errno = EIO;
      ThrowErrno("the copy differs from its source", pb);
    }
    if (n == 0) return;
  }
}

// With replace, rename(2) swaps in the new file atomically. Otherwise RenameNoReplace fails when
// the target exists, so an existing file stays.
void Publish(const fs::path& temp, const fs::path& target, bool replace) {
  if (replace) {
    if (::rename(temp.c_str(), target.c_str()) != 0) ThrowErrno("cannot replace", target);
  } else {
    std::error_code error;
    if (!RenameNoReplace(temp, target, error))
      throw std::system_error(error, "cannot create " + target.string());
  }
  SyncFolder(target.parent_path());
}

bool CopyLink(const fs::path& source, const fs::path& target, const TCopyOptions& options) {
  std::error_code error;
  const fs::path link = fs::read_symlink(source, error);
  if (error) throw std::system_error(error, "cannot read " + source.string());
  // A link cannot be created through a descriptor: claim a temporary name, then put the link
  // there.
  TTempFile temp(target);
  // The unlink frees the claimed name so that symlink can create the link there; the link text is
  // copied as read, not resolved.
  if (::unlink(temp.Path().c_str()) != 0 || ::symlink(link.c_str(), temp.Path().c_str()) != 0)
    ThrowErrno("cannot create", temp.Path());
  Publish(temp.Path(), target, options.Replace);
  temp.Keep();
  return true;
}

}  // namespace

void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the rename is done; a folder we cannot open cannot be synced
  ::fsync(fd);
  ::close(fd);
}

// A failure to change the owner or group is ignored. Both are tried first, then the group alone;
// if both fail, the copy keeps the caller's ownership.
void CopyAttributes(const struct stat& source, const fs::path& target) {
  // Owner first: a change of owner clears the set-id bits that the mode then sets again.
  if (::lchown(target.c_str(), source.st_uid, source.st_gid) != 0 &&
      ::lchown(target.c_str(), static_cast<uid_t>(-1), source.st_gid) != 0) {
    // Another owner or group is not ours to give; the copy keeps ours.
  }
  // A link is skipped because chmod would follow it and change its target.
  if (!S_ISLNK(source.st_mode) && ::chmod(target.c_str(), source.st_mode & 07777) != 0)
    ThrowErrno("cannot set the mode of", target);
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    ThrowErrno("cannot set the times of", target);
}

bool SafeCopyEntry(const fs::path& source, const fs::path& target, const TCopyOptions& options) {
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0) ThrowErrno("cannot read", source);
  if (S_ISLNK(st.st_mode)) return CopyLink(source, target, options);
  // lstat keeps a link from being followed; folders, devices, pipes and sockets are refused with
  // ENOTSUP.
  if (!S_ISREG(st.st_mode)) {
    errno = ENOTSUP;
    ThrowErrno("not a regular file:", source);
  }
  // O_NOFOLLOW makes the open fail if the source was replaced by a link after the lstat.
  TFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.Get() < 0) ThrowErrno("cannot open", source);
  TTempFile temp(target);
  std::vector<char> buffer(kChunk);
  for (;;) {
    const size_t n = ReadSome(in.Get(), buffer.data(), buffer.size(), source);
    if (n == 0) break;
    WriteAll(temp.Fd(), buffer.data(), n, temp.Path());
    // A cancel returns before publishing. The destructor then removes the partial temporary file,
    // and the target is untouched.
    if (options.OnBytes && !options.OnBytes(n)) return false;
  }
  // The attributes go on the temporary file before the sync, so the target appears with them at
  // the rename.
  CopyAttributes(st, temp.Path());
  if (::fsync(temp.Fd()) != 0) ThrowErrno("cannot sync", temp.Path());
  if (options.Verify) Compare(in.Get(), source, temp.Fd(), temp.Path());
  Publish(temp.Path(), target, options.Replace);
  temp.Keep();
  return true;
}

}  // namespace pixolet
