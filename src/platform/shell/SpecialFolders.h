#pragma once
// Where the special folders of the original platform live on a Linux desktop, by their CSIDL
// numbers. Folders without a Linux meaning (Control Panel, Printers, Network, ...) have none.

#include <string>

#include "platform/shell/ItemIdList.h"

namespace pixolet {

enum : int {
  CSIDL_DESKTOP = 0,
  CSIDL_PROGRAMS = 2,
  CSIDL_PERSONAL = 5,
  CSIDL_STARTUP = 7,
  CSIDL_BITBUCKET = 10,
  CSIDL_STARTMENU = 11,
  CSIDL_MYMUSIC = 13,
  CSIDL_MYVIDEO = 14,
  CSIDL_DESKTOPDIRECTORY = 16,
  CSIDL_DRIVES = 17,
  CSIDL_FONTS = 20,
  CSIDL_TEMPLATES = 21,
  CSIDL_COMMON_STARTMENU = 22,
  CSIDL_COMMON_PROGRAMS = 23,
  CSIDL_COMMON_STARTUP = 24,
  CSIDL_APPDATA = 26,
  CSIDL_MYPICTURES = 39,
};

// The list of a special folder; nil when it has no place here or its folder does not exist.
Pidl SHGetSpecialFolderLocation(int csidl);

// The user's home and the folder named by a key of user-dirs.dirs ("DESKTOP", "DOCUMENTS",
// ...) or else home/<fallback>; the XDG_<key>_DIR environment variable wins.
std::string HomeDirectory();
std::string UserDirectory(const std::string& key, const std::string& fallback);
// The Desktop folder when it exists and is not home itself; else empty.
std::string DesktopDirectory();

}  // namespace pixolet
