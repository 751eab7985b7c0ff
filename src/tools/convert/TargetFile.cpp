/*
 * Writes each target under a temporary name beside it and then renames it into place, so a target
 * name only ever holds a finished file. CreateTemporaryBeside and WriteWholeFile prepare the file,
 * and CommitTarget applies the chosen collision policy. MoveIfFree is the no-replace rename used
 * by every policy except overwrite, so a file that appears meanwhile is never clobbered. The
 * TCommitLedger, shared by all commits of a run, records the backups made so far. Failures throw
 * std::system_error, and a failed commit removes its temporary file.
 */
#include "tools/convert/TargetFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/fs/AtomicFile.h"
#include "platform/fs/RenameFile.h"
#include "tools/convert/ConvertNaming.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowErrno(int error, const std::string& what, const fs::path& p) {
  throw std::system_error(error, std::generic_category(), what + " " + p.string());
}

bool Exists(const fs::path& p) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link still counts as an existing name.
  return ::lstat(p.c_str(), &st) == 0;
}

// The new bytes reach the disk before the rename that replaces an older file, so that a crash
// leaves the old file or the new one, never an empty one.
void SyncFile(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, "cannot open", p);
  const int result = ::fsync(fd);
  // errno is saved before close, because close may change it.
  const int error = errno;
  ::close(fd);
  if (result != 0) ThrowErrno(error, "cannot flush", p);
}

// Renames without replacing; false when the target exists.
bool MoveIfFree(const fs::path& from, const fs::path& to) {
  std::error_code error;
  if (RenameNoReplace(from, to, error)) return true;
  // Only "exists" means the name is taken; any other rename error is a failure.
  if (error == std::errc::file_exists) return false;
  throw std::system_error(error, "cannot rename " + from.string() + " to " + to.string());
}

fs::path AutoRename(const fs::path& temporary, const fs::path& folder, const std::string& name,
                    std::string_view extension) {
  // Tries n = 2 up to 999999; past that, the name counts as exhausted.
  constexpr int kMaxCandidates = 1000000;
  for (int n = 2; n < kMaxCandidates; ++n) {
    const fs::path candidate = folder / AutoRenameCandidate(name, extension, n);
    if (MoveIfFree(temporary, candidate)) return candidate;
  }
  ThrowErrno(EEXIST, "no free name for", folder / name);
}

fs::path Overwrite(const fs::path& temporary, const fs::path& target) {
  struct stat st {};
  // The flush and the copy of the old mode bits (set-id and sticky bits included) happen only when
  // a file is being replaced; a missing target keeps the temporary's mode.
  if (::stat(target.c_str(), &st) == 0) {
    SyncFile(temporary);
    ::chmod(temporary.c_str(), st.st_mode & 07777);  // the file keeps its permissions
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) ThrowErrno(errno, "cannot replace", target);
  return target;
}

fs::path Backup(const fs::path& temporary, const fs::path& folder, const std::string& name,
                std::string_view extension, TCommitLedger& ledger) {
  const fs::path target = folder / name;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!Exists(target)) {
      if (MoveIfFree(temporary, target)) return target;
      continue;  // another program made it meanwhile
    }
    fs::path backup = target;
    backup += ".bak";
    // The absolute, normalized path lets two spellings of the same folder find the same ledger
    // entry.
    const fs::path key = fs::absolute(backup).lexically_normal();
    // Suppose two sources are both named x.jpg in one run: the first moves the older x.jpg to
    // x.jpg.bak and records it, and the second finds that backup in the ledger and is
    // auto-renamed, so the pre-run file survives.
    if (ledger.Backups.contains(key)) break;
    // One rename replaces the older backup: the file is never gone without its backup.
    if (::rename(target.c_str(), backup.c_str()) != 0) ThrowErrno(errno, "cannot rename", target);
    ledger.Backups.insert(key);
    // If another program takes the name between these two renames, the next attempt sees it taken,
    // finds this backup in the ledger and falls through to auto rename.
    if (MoveIfFree(temporary, target)) return target;
  }
  return AutoRename(temporary, folder, name, extension);
}

}  // namespace

fs::path CreateTemporaryBeside(const fs::path& target) {
  fs::path tmp;
  const int fd = OpenTemporaryBeside(target, "pixolet-", tmp);
  if (fd < 0) ThrowErrno(errno, "cannot create a temporary file for", target);
  ::close(fd);
  return tmp;
}

void WriteWholeFile(const fs::path& file, std::span<const uint8_t> bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) ThrowErrno(errno, "cannot open", file);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // An interrupted write is retried, and a short write continues with the remaining bytes.
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      ThrowErrno(error, "cannot write", file);
    }
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  // A failure reported by close counts as a failed write too.
  if (::close(fd) != 0) ThrowErrno(errno, "cannot write", file);
}

fs::path CommitTarget(const fs::path& temporary, const fs::path& folder, const std::string& name,
                      std::string_view extension, int collision, TCommitLedger& ledger) {
  const fs::path target = folder / name;
  try {
    switch (collision) {
      case ccOverwrite:
        return Overwrite(temporary, target);
      case ccBackup:
        return Backup(temporary, folder, name, extension, ledger);
      case ccSkip:
        // Skip applies only when the name is taken; a free name still receives the file.
        if (MoveIfFree(temporary, target)) return target;
        ::unlink(temporary.c_str());
        return {};
      // Auto rename, and any unknown policy value, tries the plain name first.
      default:
        if (MoveIfFree(temporary, target)) return target;
        return AutoRename(temporary, folder, name, extension);
    }
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

}  // namespace pixolet
