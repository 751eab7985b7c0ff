#pragma once
// The shell namespace over the Linux file system. The root "Desktop" (the empty list) holds the
// user's home folder, "Computer" and the items of the user's Desktop folder; "Computer" holds
// the file-system root and every mounted volume; below those, items are file-system names.
//
// Item bytes: a tag, then its text. 'H' home (absolute path), 'C' Computer (nothing),
// 'V' volume (mount point), 'F' an entry of the parent folder (its name, raw bytes).
//
// TShellFolder stands in for IShellFolder: one folder of the namespace, known by its absolute
// list. It keeps no handles; every call asks the file system afresh. Any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/shell/ItemIdList.h"

namespace pixolet {

class EShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Enumeration flags.
enum : uint32_t {
  SHCONTF_FOLDERS = 0x20,
  SHCONTF_NONFOLDERS = 0x40,
  SHCONTF_INCLUDEHIDDEN = 0x80,
};

// Attributes.
enum : uint32_t {
  SFGAO_CANRENAME = 0x10,
  SFGAO_LINK = 0x10000,
  SFGAO_SHARE = 0x20000,
  SFGAO_HIDDEN = 0x80000,
  SFGAO_VALIDATE = 0x1000000,
  SFGAO_REMOVABLE = 0x2000000,
  SFGAO_COMPRESSED = 0x4000000,
  SFGAO_FILESYSANCESTOR = 0x10000000,
  SFGAO_FOLDER = 0x20000000,
  SFGAO_FILESYSTEM = 0x40000000,
  SFGAO_HASSUBFOLDER = 0x80000000,
};

// Display-name forms.
enum : uint32_t { SHGDN_NORMAL = 0, SHGDN_INFOLDER = 1, SHGDN_FORPARSING = 0x8000 };

class TShellFolder;
using ShellFolderPtr = std::shared_ptr<const TShellFolder>;

class TShellFolder {
 public:
  // The root of the namespace.
  static ShellFolderPtr Desktop();
  // The folder of an absolute list; nil when it names no folder.
  static ShellFolderPtr FromPidl(PCItemIDList absolute);

  PCItemIDList AbsolutePidl() const { return absolute_.get(); }
  // Empty for folders without a file-system path (Computer).
  const std::string& Path() const { return path_; }

  // The child folder named by a one-item list; nil when the item is no folder.
  ShellFolderPtr BindToObject(PCItemIDList relative) const;
  // Relative one-item lists of the children. Throws EShellError when the folder can't be read.
  std::vector<Pidl> EnumObjects(uint32_t flags) const;
  std::string GetDisplayNameOf(PCItemIDList relative, uint32_t flags) const;
  // The asked attributes an item has; nullopt when the item no longer exists.
  std::optional<uint32_t> GetAttributesOf(PCItemIDList relative, uint32_t mask) const;
  // Column 0: home, Computer, volumes, then names in the locale's order (NameCollation.h).
  // <0, 0, >0.
  int CompareIDs(int column, PCItemIDList a, PCItemIDList b) const;
  // Renames an entry; returns the new one-item list. Throws EShellError with the reason; an
  // existing item of the new name is never replaced.
  Pidl SetNameOf(PCItemIDList relative, const std::string& newName, uint32_t flags) const;
  // An absolute list for an existing absolute path (this folder's own path for a relative
  // one); throws EShellError when it does not exist.
  Pidl ParseDisplayName(const std::string& path) const;

  // The path of a child item; empty when it has none.
  std::string ChildPath(PCItemIDList relative) const;

 private:
  enum class Kind { Desktop, Computer, FileSystem };
  TShellFolder(Kind kind, Pidl absolute, std::string path);

  Kind kind_;
  Pidl absolute_;
  std::string path_;
};

// The file-system path of an absolute list; empty for virtual items (Computer) and broken lists.
std::string SHGetPathFromIDList(PCItemIDList absolute);
// The absolute list for a path, existing or not (used for items that just vanished).
// Paths below home go through the home item, others through Computer and the volume they are on.
Pidl PidlFromPath(const std::string& path);
// The display name of an absolute list's last item ("Desktop" for the root).
std::string DisplayNameOf(PCItemIDList absolute);
// Attributes of an absolute list's last item; nullopt when it no longer exists.
std::optional<uint32_t> AttributesOf(PCItemIDList absolute, uint32_t mask);
// The item is a mounted volume (a drive root).
bool IsVolumeItem(PCItemIDList absolute);
// The mount point of a volume item.
std::string VolumeMountPoint(PCItemIDList absolute);

// Cheap answer to "has it subfolders": the link count where the file system counts
// subfolders in it, else a look at the first entries.
bool HasSubfolders(const std::string& dir);

}  // namespace pixolet
