/*
 * Decides whether a shared text file changed by comparing a stat snapshot (device, inode, size,
 * nanosecond modification time) with the snapshot recorded at the last Refresh or Write. Refresh
 * reloads and passes the text to the callback only when the two differ. Write replaces the file
 * and records the new snapshot, so the process does not reload its own text.
 */
#include "platform/fs/SharedTextFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "platform/fs/AtomicFile.h"

namespace pixolet {

SharedTextFile::Stamp SharedTextFile::StampNow() const {
  struct stat st {};
  Stamp s;
  if (::stat(file_.c_str(), &st) != 0) {
    // A missing file, or a missing folder on its path, counts as absent and gives a default Stamp
    // with exists false.
    if (errno != ENOENT && errno != ENOTDIR)
      throw std::system_error(errno, std::generic_category(), "cannot inspect " + file_.string());
    return s;
  }
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return s;
}

bool SharedTextFile::Refresh(const std::function<void(std::optional<std::string>)>& load) {
  Stamp now = StampNow();
  // Two absent stamps compare equal, so a file that stays missing triggers load only once.
  if (seen_ && *seen_ == now) return false;
  if (now.exists) {
    std::string text = ReadWholeFile(file_);
    // seen_ is set only after ReadWholeFile returned, so a read that throws leaves the next
    // Refresh to try again.
    seen_ = now;
    load(std::move(text));
  } else {
    seen_ = now;
    load(std::nullopt);
  }
  return true;
}

void SharedTextFile::Write(std::string_view text) {
  std::error_code ec;
  // The error_code overload keeps create_directories from throwing; any failure is left to the
  // write that follows.
  std::filesystem::create_directories(file_.parent_path(), ec);
  WriteFileAtomically(file_, text);
  // Stamping after the write records the file as written, so the next Refresh does not hand the
  // same text back.
  seen_ = StampNow();
}

}  // namespace pixolet
