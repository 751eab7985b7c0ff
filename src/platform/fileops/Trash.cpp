/*
 * Moves an item into a trash folder on its own volume. TrashFolderFor picks the home trash when
 * the item shares a device with the data home. Otherwise it picks a per-user trash at the top of
 * the item's volume, and in either case it makes sure files/ and info/ exist. TrashItem then
 * claims a free name by creating the info file exclusively, writes and syncs it, and renames the
 * item into files/ without replacing anything. A failed rename removes the info file again.
 */
#include "platform/fileops/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/fileops/PercentEncoding.h"
#include "platform/fs/RenameFile.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void ThrowErrno(int error, const std::string& what, const fs::path& p) {
  throw std::system_error(error, std::generic_category(), what + " " + p.string());
}

// XDG_DATA_HOME counts only when it is absolute; without HOME, the result is "/.local/share".
fs::path DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/") / ".local" / "share";
}

dev_t DeviceOf(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) ThrowErrno(errno, "cannot read", p);
  return st.st_dev;
}

// The top folder of the volume that holds p (the highest ancestor on the same device).
fs::path VolumeTop(const fs::path& p) {
  const dev_t dev = DeviceOf(p);
  fs::path top = p.parent_path();
  while (top.has_relative_path()) {
    struct stat st {};
    if (::lstat(top.parent_path().c_str(), &st) != 0 || st.st_dev != dev) break;
    top = top.parent_path();
  }
  return top;
}

// An existing entry of that name counts as success.
bool MakeFolder(const fs::path& p, mode_t mode) {
  return ::mkdir(p.c_str(), mode) == 0 || errno == EEXIST;
}

// files/ and info/ inside a trash folder that exists.
fs::path Prepared(const fs::path& trash) {
  if (!MakeFolder(trash / "files", 0700) || !MakeFolder(trash / "info", 0700))
    ThrowErrno(errno, "cannot create the trash", trash);
  return trash;
}

fs::path VolumeTrash(const fs::path& top) {
  const std::string uid = std::to_string(::getuid());
  struct stat st {};
  const fs::path shared = top / ".Trash";
  // lstat means a link named .Trash is not accepted. When the per-user folder inside it cannot be
  // made, the .Trash-$uid folder below is used instead.
  if (::lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    const fs::path mine = shared / uid;
    if (MakeFolder(mine, 0700)) return Prepared(mine);
  }
  const fs::path own = top / (".Trash-" + uid);
  if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) ThrowErrno(errno, "cannot create", own);
  // Only a real folder of ours is a trash (a link there could send files anywhere).
  if (::lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    ThrowErrno(EPERM, "not a usable trash", own);
  return Prepared(own);
}

// "a.jpg", "a.2.jpg", "a.3.jpg" ...
std::string TrashName(const std::string& name, int n) {
  // ("a.jpg", 2) gives "a.2.jpg". A name with no dot or only a leading one, such as ".bashrc",
  // gets the number at its end: ".bashrc.2".
  if (n == 1) return name;
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return name + "." + std::to_string(n);
  return name.substr(0, dot) + "." + std::to_string(n) + name.substr(dot);
}

void WriteInfo(int fd, const std::string& text, const fs::path& p) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno(errno, "cannot write", p);
    done += static_cast<size_t>(n);
  }
  // The sync puts the info file on disk before the item is renamed into files/.
  if (::fsync(fd) != 0) ThrowErrno(errno, "cannot sync", p);
}

}  // namespace

std::string TrashInfoText(const std::string& path, std::time_t deleted) {
  std::tm local{};
  ::localtime_r(&deleted, &local);
  char date[64];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + PercentEncodePath(path) + "\nDeletionDate=" + date + "\n";
}

fs::path TrashFolderFor(const fs::path& item) {
  const fs::path dataHome = DataHome();
  std::error_code ec;
  // Errors are ignored here; a data home that still does not exist makes DeviceOf throw.
  fs::create_directories(dataHome, ec);
  if (DeviceOf(item) == DeviceOf(dataHome)) {
    const fs::path home = dataHome / "Trash";
    if (!MakeFolder(home, 0700)) ThrowErrno(errno, "cannot create", home);
    return Prepared(home);
  }
  return VolumeTrash(VolumeTop(item));
}

fs::path TrashItem(const fs::path& item) {
  const fs::path absolute = fs::absolute(item).lexically_normal();
  const fs::path trash = TrashFolderFor(absolute);
  const bool home = trash == DataHome() / "Trash";
  // A volume's trash names the item relative to the volume's top (the volume may be mounted
  // elsewhere later); the home trash names it in full.
  const fs::path top = trash.parent_path().filename() == ".Trash"
                           ? trash.parent_path().parent_path()
                           : trash.parent_path();
  const std::string text = TrashInfoText(
      home ? absolute.string() : absolute.lexically_relative(top).string(), std::time(nullptr));
  const std::string name = absolute.filename().string();
  // Tries at most 99999 numbered names, then gives up with EEXIST.
  for (int n = 1; n < 100000; ++n) {
    const std::string candidate = TrashName(name, n);
    const fs::path info = trash / "info" / (candidate + ".trashinfo");
    int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) ThrowErrno(errno, "cannot create", info);
    // A failed write removes the info file, so no claim is left for a name the item never took.
    try {
      WriteInfo(fd, text, info);
    } catch (...) {
      ::close(fd);
      ::unlink(info.c_str());
      throw;
    }
    ::close(fd);
    const fs::path target = trash / "files" / candidate;
    std::error_code error;
    // On any rename failure, the info file just claimed is removed before the retry or the throw.
    if (RenameNoReplace(absolute, target, error)) return target;
    ::unlink(info.c_str());
    if (error == std::errc::file_exists) continue;  // a stray file without its info file
    throw std::system_error(error, "cannot move to the trash " + absolute.string());
  }
  ThrowErrno(EEXIST, "no free name in the trash for", absolute);
}

}  // namespace pixolet
