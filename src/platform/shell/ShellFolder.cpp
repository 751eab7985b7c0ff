/*
 * Implements the namespace folders over the file system by reading each item's leading tag byte
 * and the text after it. 'H' and 'V' items carry an absolute path, 'F' items carry a name joined
 * to the parent's path, and 'C' items carry nothing. FromPidl resolves an absolute list into a
 * Desktop, Computer or file-system folder, whose methods answer enumeration, names, attributes,
 * order and renaming with fresh stat, readdir and rename calls. SHGetPathFromIDList and
 * PidlFromPath convert lists to paths and back, and DisplayNameOf and AttributesOf bind the parent
 * folder and ask it about the last item.
 */
#include "platform/shell/ShellFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/fs/FolderPath.h"
#include "platform/shell/Mounts.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/text/NameCollation.h"

namespace pixolet {

namespace {

namespace fs = std::filesystem;

// An empty item gives '\0', which falls to the default case of every switch below.
char TagOf(PCItemIDList item) {
  const std::string_view bytes = FirstItemBytes(item);
  return bytes.empty() ? '\0' : bytes[0];
}

// Everything after the tag byte; empty for a 'C' item.
std::string TextOf(PCItemIDList item) {
  const std::string_view bytes = FirstItemBytes(item);
  return bytes.empty() ? std::string() : std::string(bytes.substr(1));
}

// Avoids a double slash at the root: ("/", "etc") gives "/etc" and ("/home", "a") gives "/home/a".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// stat follows links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat, so a dangling link still counts as existing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A drive without a medium is known by its device, not by a mount point.
bool IsEmptyDrive(const std::string& volume) {
  // For example "/dev/sr0" is an empty drive, while "/media/usb" is not.
  return volume.rfind("/dev/", 0) == 0;
}

// Ordering rank for CompareIDs: home, then Computer, then volumes, then 'F' and unknown items.
int KindRank(char tag) {
  switch (tag) {
    case 'H':
      return 0;
    case 'C':
      return 1;
    case 'V':
      return 2;
    default:
      return 3;
  }
}

// Strict descendants only: "/home/ab" is not below "/home/a", because the next character must be
// '/', and a folder is not below itself.
bool Below(const std::string& path, const std::string& folder) {
  if (folder == "/") return path.size() > 1 && path[0] == '/';
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// Appends one 'F' item per component of `relative` ("a/b/c").
Pidl AppendNames(Pidl base, const std::string& relative) {
  // Empty components are skipped, so a leading or doubled slash is harmless: "/Pictures/cats"
  // gives 'F' Pictures, then 'F' cats.
  size_t at = 0;
  while (at < relative.size()) {
    size_t end = relative.find('/', at);
    if (end == std::string::npos) end = relative.size();
    if (end > at)
      base = ILCombine(base.get(), MakeItemPidl('F', relative.substr(at, end - at)).get());
    at = end + 1;
  }
  return base;
}

}  // namespace

TShellFolder::TShellFolder(Kind kind, Pidl absolute, std::string path)
    : kind_(kind), absolute_(std::move(absolute)), path_(std::move(path)) {}

ShellFolderPtr TShellFolder::Desktop() {
  // The root's own file entries come from the user's Desktop directory.
  return ShellFolderPtr(new TShellFolder(Kind::Desktop, MakeEmptyPidl(), DesktopDirectory()));
}

ShellFolderPtr TShellFolder::FromPidl(PCItemIDList absolute) {
  if (!absolute) return nullptr;
  if (ILIsEmpty(absolute)) return Desktop();
  // Only a single 'C' item is Computer. It has no path, so EnumObjects lists drives for it
  // instead.
  if (TagOf(ILFindLastID(absolute)) == 'C' && ILCount(absolute) == 1)
    return ShellFolderPtr(new TShellFolder(Kind::Computer, ILClone(absolute), ""));
  const std::string path = SHGetPathFromIDList(absolute);
  // Gives nil for a broken list, for an 'F' item right under Computer (no path), and for a file or
  // a vanished folder.
  if (path.empty() || !IsDirectory(path)) return nullptr;
  return ShellFolderPtr(new TShellFolder(Kind::FileSystem, ILClone(absolute), path));
}

ShellFolderPtr TShellFolder::BindToObject(PCItemIDList relative) const {
  // An empty relative list gives nil, not this folder.
  if (ILIsEmpty(relative)) return nullptr;
  return FromPidl(ILCombine(absolute_.get(), relative).get());
}

// 'H' and 'V' items carry their own absolute path, so they don't depend on this folder. 'F' items
// need this folder's path.
std::string TShellFolder::ChildPath(PCItemIDList relative) const {
  switch (TagOf(relative)) {
    case 'H':
    case 'V':
      return TextOf(relative);
    case 'F':
      return path_.empty() ? std::string() : Join(path_, TextOf(relative));
    default:
      return {};
  }
}

std::vector<Pidl> TShellFolder::EnumObjects(uint32_t flags) const {
  std::vector<Pidl> items;
  // Computer offers only folders (its drives); asking only for non-folders gives an empty list.
  if (kind_ == Kind::Computer) {
    if (flags & SHCONTF_FOLDERS)
      for (const TMountedVolume& v : ComputerDrives())
        items.push_back(MakeItemPidl('V', v.mountPoint));
    return items;
  }
  // Desktop lists Home and Computer ahead of its directory entries.
  if (kind_ == Kind::Desktop && (flags & SHCONTF_FOLDERS)) {
    items.push_back(MakeItemPidl('H', HomeDirectory()));
    items.push_back(MakeItemPidl('C', ""));
  }
  if (path_.empty()) return items;
  DIR* dir = ::opendir(path_.c_str());
  // An unreadable folder throws with the errno text rather than giving an empty list.
  if (!dir) throw EShellError(path_ + ": " + std::strerror(errno));
  const int fd = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // A leading dot marks a hidden entry.
    if (name[0] == '.' && !(flags & SHCONTF_INCLUDEHIDDEN)) continue;
    bool folder = e->d_type == DT_DIR;
    // d_type is only a hint, so links and DT_UNKNOWN entries are checked with fstatat. It follows
    // links: a link to a folder is a folder, and a dangling link is a non-folder.
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat st {};
      folder = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (folder ? (flags & SHCONTF_FOLDERS) : (flags & SHCONTF_NONFOLDERS))
      items.push_back(MakeItemPidl('F', name));
  }
  ::closedir(dir);
  return items;
}

std::string TShellFolder::GetDisplayNameOf(PCItemIDList relative, uint32_t flags) const {
  // The parsing form is the path, so it is empty for Computer.
  if (flags & SHGDN_FORPARSING) return ChildPath(relative);
  switch (TagOf(relative)) {
    case 'H':
      return "Home";
    case 'C':
      return "Computer";
    case 'V': {
      const std::string mount = TextOf(relative);
      const std::string name = fs::path(mount).filename().string();
      // "/dev/sr0" reads "Optical Drive (sr0)" and "/dev/sdb" reads "Removable Drive (sdb)". The
      // root needs its own name because the filename of "/" is empty.
      if (IsEmptyDrive(mount))
        return (name.rfind("sr", 0) == 0 ? "Optical Drive (" : "Removable Drive (") + name + ")";
      return mount == "/" ? "File System" : name;
    }
    case 'F':
      return TextOf(relative);
    default:
      return {};
  }
}

std::optional<uint32_t> TShellFolder::GetAttributesOf(PCItemIDList relative, uint32_t mask) const {
  uint32_t a = 0;
  const char tag = TagOf(relative);
  const std::string path = ChildPath(relative);
  // Computer's attributes are fixed and need no disk access.
  if (tag == 'C') {
    a = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
  } else if (tag == 'V' && IsEmptyDrive(path)) {
    // A drive without a medium exists only while its device node does, and gets no
    // SFGAO_FILESYSTEM.
    if (!Exists(path)) return std::nullopt;
    a = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR | SFGAO_REMOVABLE;
  } else if (tag == 'H' || tag == 'V') {
    // Home or a mounted volume that is no longer a directory counts as gone.
    if (!IsDirectory(path)) return std::nullopt;
    a = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR;
    // A volume may hold folders whenever it holds a medium; asking would wake sleeping disks.
    if (tag == 'V' || (mask & SFGAO_HASSUBFOLDER && HasSubfolders(path))) a |= SFGAO_HASSUBFOLDER;
    // Removable comes from the mount list entry whose mount point equals this path.
    if (tag == 'V')
      for (const TMountedVolume& v : MountedVolumes())
        if (v.mountPoint == path && v.removable) a |= SFGAO_REMOVABLE;
  } else if (tag == 'F') {
    struct stat st {};
    // lstat describes the link itself. If the link's target can't be reached, st is cleared, so a
    // dangling link is reported as a non-folder link.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return std::nullopt;
    a = SFGAO_FILESYSTEM;
    if (S_ISLNK(st.st_mode)) {
      a |= SFGAO_LINK;
      if (::stat(path.c_str(), &st) != 0) st = {};
    }
    if (S_ISDIR(st.st_mode)) {
      a |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
      if (mask & SFGAO_HASSUBFOLDER && HasSubfolders(path)) a |= SFGAO_HASSUBFOLDER;
    }
    if (TextOf(relative)[0] == '.') a |= SFGAO_HIDDEN;
    // Rename rights come from write access to the containing folder, not to the item.
    if (mask & SFGAO_CANRENAME && ::access(path_.c_str(), W_OK) == 0) a |= SFGAO_CANRENAME;
  } else {
    return std::nullopt;
  }
  // Only asked bits are returned, so a file asked for SFGAO_FOLDER gives 0, not nullopt.
  return a & mask;
}

int TShellFolder::CompareIDs(int, PCItemIDList a, PCItemIDList b) const {
  const char ta = TagOf(a), tb = TagOf(b);
  if (KindRank(ta) != KindRank(tb)) return KindRank(ta) < KindRank(tb) ? -1 : 1;
  const std::string na = TextOf(a), nb = TextOf(b);
  // The root volume "/" sorts first among volumes whatever the collation says.
  if (ta == 'V' && (na == "/" || nb == "/")) return na == nb ? 0 : (na == "/" ? -1 : 1);
  return CompareNames(na, nb);
}

Pidl TShellFolder::SetNameOf(PCItemIDList relative, const std::string& newName, uint32_t) const {
  // Only entries of a folder with a path can be renamed; a NUL is checked because std::string can
  // hold one.
  if (TagOf(relative) != 'F' || path_.empty()) throw EShellError("This item cannot be renamed.");
  if (newName.empty() || newName == "." || newName == ".." ||
      newName.find('/') != std::string::npos || newName.find('\0') != std::string::npos)
    throw EShellError("The name \"" + newName + "\" is not valid.");
  const std::string from = ChildPath(relative), to = Join(path_, newName);
  // Never replace an item that already carries the new name.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    const int err = errno;
    // EINVAL or ENOSYS means the flag or the call is not supported. In that case the code checks
    // for the name itself and then does a plain rename.
    if (err != EINVAL && err != ENOSYS) throw EShellError(to + ": " + std::strerror(err));
    if (Exists(to)) throw EShellError(to + ": " + std::strerror(EEXIST));
    if (::rename(from.c_str(), to.c_str()) != 0)
      throw EShellError(to + ": " + std::strerror(errno));
  }
  return MakeItemPidl('F', newName);
}

Pidl TShellFolder::ParseDisplayName(const std::string& path) const {
  // A relative path is joined onto this folder's path before normalizing.
  const std::string full =
      NormalFolderPath(!path.empty() && path[0] == '/' ? path : Join(path_, path));
  if (path.empty() || !Exists(full)) throw EShellError("The path \"" + path + "\" does not exist.");
  return PidlFromPath(full);
}

std::string SHGetPathFromIDList(PCItemIDList absolute) {
  if (!absolute) return {};
  // Starting from the Desktop directory maps 'F' items directly under the root to its entries. 'H'
  // and 'V' replace the path, and 'C' clears it, so an 'F' right after Computer gives empty. For
  // example C, V "/media/usb", F "docs" gives "/media/usb/docs".
  std::string path = DesktopDirectory();
  for (PCItemIDList p = absolute; !ILIsEmpty(p); p = ILGetNext(p)) {
    switch (TagOf(p)) {
      case 'H':
      case 'V':
        path = TextOf(p);
        break;
      case 'C':
        path.clear();
        break;
      case 'F':
        if (path.empty()) return {};
        path = Join(path, TextOf(p));
        break;
      default:
        return {};
    }
  }
  return path;
}

Pidl PidlFromPath(const std::string& rawPath) {
  const std::string path = NormalFolderPath(rawPath);
  const std::string home = HomeDirectory();
  // When home is "/", every path would count as below home, so that case is skipped. With home
  // "/home/u", "/home/u/Pictures" becomes H "/home/u" then F "Pictures".
  if (home != "/" && (path == home || Below(path, home)))
    return AppendNames(MakeItemPidl('H', home), path.substr(home.size()));
  // The volume with the longest mount point that holds the path; the root holds everything.
  const TMountedVolume* volume = nullptr;
  const std::vector<TMountedVolume> volumes = MountedVolumes();
  for (const TMountedVolume& v : volumes) {
    const bool holds = path == v.mountPoint || Below(path, v.mountPoint);
    // The longest holding mount point wins: "/media/usb/x" picks "/media/usb" over "/". When no
    // volume holds the path, the root is used.
    if (holds && (!volume || v.mountPoint.size() > volume->mountPoint.size())) volume = &v;
  }
  const std::string mountPoint = volume ? volume->mountPoint : std::string(1, '/');
  Pidl base = ILCombine(MakeItemPidl('C', "").get(), MakeItemPidl('V', mountPoint).get());
  // The remainder after the mount point may start with '/', which AppendNames skips.
  return AppendNames(std::move(base),
                     path.size() > mountPoint.size() ? path.substr(mountPoint.size()) : "");
}

std::string DisplayNameOf(PCItemIDList absolute) {
  // The empty list is the root; every other name comes from the parent folder, or is empty when
  // the parent is no folder.
  if (ILIsEmpty(absolute)) return "Desktop";
  const ShellFolderPtr parent = TShellFolder::FromPidl(ILCloneParent(absolute).get());
  return parent ? parent->GetDisplayNameOf(ILFindLastID(absolute), SHGDN_NORMAL) : std::string();
}

std::optional<uint32_t> AttributesOf(PCItemIDList absolute, uint32_t mask) {
  // The root's attributes are fixed.
  if (ILIsEmpty(absolute))
    return (SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR) & mask;
  const ShellFolderPtr parent = TShellFolder::FromPidl(ILCloneParent(absolute).get());
  if (!parent) return std::nullopt;
  return parent->GetAttributesOf(ILFindLastID(absolute), mask);
}

bool IsVolumeItem(PCItemIDList absolute) {
  return !ILIsEmpty(absolute) && TagOf(ILFindLastID(absolute)) == 'V';
}

// Empty for non-volumes; for an empty drive this is the device path.
std::string VolumeMountPoint(PCItemIDList absolute) {
  return IsVolumeItem(absolute) ? TextOf(ILFindLastID(absolute)) : std::string();
}

bool HasSubfolders(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return false;
  // Most file systems count each subfolder's ".." link; some (btrfs) always say 1.
  if (st.st_nlink > 2) return true;
  // Exactly 2 is the folder's own "." entry plus the parent's link, so there are no subfolders.
  if (st.st_nlink == 2) return false;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  // Past a few hundred entries the answer is a guess; saying yes costs one empty expansion.
  int looked = 0;
  while (const dirent* e = ::readdir(d)) {
    // The count includes "." and "..".
    if (++looked > 256) {
      found = true;
      break;
    }
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (e->d_type == DT_DIR) {
      found = true;
      break;
    }
    // fstatat follows links, so a link to a folder counts as a subfolder.
    if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      struct stat cs {};
      if (::fstatat(::dirfd(d), e->d_name, &cs, 0) == 0 && S_ISDIR(cs.st_mode)) {
        found = true;
        break;
      }
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace pixolet
