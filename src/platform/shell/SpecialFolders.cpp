/*
 * Maps CSIDL numbers and XDG user-directory keys to Linux paths and to item-id lists. SpecialPath
 * picks a path for each number from XDG variables, user-dirs.dirs or fixed system folders.
 * SHGetSpecialFolderLocation turns that path into a Pidl only when the folder exists, while the
 * desktop and drives roots get lists made without any path.
 */
#include "platform/shell/SpecialFolders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/shell/ShellFolder.h"

namespace pixolet {

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string XdgHome(const char* variable, const char* fallback) {
  const std::string v = Env(variable);
  // An empty variable counts as unset.
  return !v.empty() ? v : HomeDirectory() + "/" + fallback;
}

std::string ExpandHome(std::string v) {
  // user-dirs.dirs writes paths as $HOME/..., so "$HOME/Pictures/" becomes <home>/Pictures;
  // trailing slashes are dropped, but a lone / stays.
  if (v.rfind("$HOME", 0) == 0) v = HomeDirectory() + v.substr(5);
  while (v.size() > 1 && v.back() == '/') v.pop_back();
  return v;
}

std::string ExistingFolder(const std::string& path) {
  std::error_code ec;
  // is_directory follows symlinks, and any error gives false, so a missing or unreadable folder
  // yields an empty string.
  return !path.empty() && fs::is_directory(path, ec) ? path : std::string();
}

std::string SpecialPath(int csidl) {
  switch (csidl) {
    case CSIDL_PERSONAL:
      return UserDirectory("DOCUMENTS", "Documents");
    case CSIDL_MYPICTURES:
      return UserDirectory("PICTURES", "Pictures");
    case CSIDL_MYMUSIC:
      return UserDirectory("MUSIC", "Music");
    case CSIDL_MYVIDEO:
      return UserDirectory("VIDEOS", "Videos");
    case CSIDL_TEMPLATES:
      return UserDirectory("TEMPLATES", "Templates");
    case CSIDL_DESKTOPDIRECTORY:
      return DesktopDirectory();
    case CSIDL_BITBUCKET:
      return XdgHome("XDG_DATA_HOME", ".local/share") + "/Trash/files";
    case CSIDL_PROGRAMS:
    case CSIDL_STARTMENU:
      return XdgHome("XDG_DATA_HOME", ".local/share") + "/applications";
    case CSIDL_FONTS:
      return XdgHome("XDG_DATA_HOME", ".local/share") + "/fonts";
    case CSIDL_STARTUP:
      return XdgHome("XDG_CONFIG_HOME", ".config") + "/autostart";
    case CSIDL_APPDATA:
      return XdgHome("XDG_CONFIG_HOME", ".config");
    case CSIDL_COMMON_STARTMENU:
    case CSIDL_COMMON_PROGRAMS:
      return "/usr/share/applications";
    case CSIDL_COMMON_STARTUP:
      return "/etc/xdg/autostart";
    default:
      // A number with no place here gives an empty path, which SHGetSpecialFolderLocation turns
      // into a nil list.
      return {};
  }
}

}  // namespace

std::string HomeDirectory() {
  std::string home = Env("HOME");
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  // An unset or empty HOME falls back to /, and "/home/me//" becomes "/home/me".
  return home.empty() ? "/" : home;
}

std::string UserDirectory(const std::string& key, const std::string& fallback) {
  // The environment variable wins over the file.
  if (std::string v = Env(("XDG_" + key + "_DIR").c_str()); !v.empty()) return ExpandHome(v);
  // A missing file reads no lines, which leads to home/<fallback>.
  std::ifstream in(XdgHome("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  const std::string prefix = "XDG_" + key + "_DIR=";
  for (std::string line; std::getline(in, line);) {
    // Only lines that start with the exact key pass; comment lines and other keys are skipped by
    // this test.
    if (line.rfind(prefix, 0) != 0) continue;
    std::string v = line.substr(prefix.size());
    // Surrounding quotes are dropped, so "$HOME/Desktop" in quotes becomes $HOME/Desktop before
    // expansion; an empty value keeps the search going.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty()) return ExpandHome(v);
  }
  return HomeDirectory() + "/" + fallback;
}

std::string DesktopDirectory() {
  const std::string dir = ExistingFolder(UserDirectory("DESKTOP", "Desktop"));
  // A desktop set to home itself counts as no desktop folder.
  return dir == HomeDirectory() ? std::string() : dir;
}

Pidl SHGetSpecialFolderLocation(int csidl) {
  if (csidl == CSIDL_DESKTOP) return MakeEmptyPidl();
  // The drives root is a C item with empty bytes, which ShellIconIndex maps to the computer icon.
  if (csidl == CSIDL_DRIVES) return MakeItemPidl('C', "");
  const std::string path = ExistingFolder(SpecialPath(csidl));
  return path.empty() ? Pidl() : PidlFromPath(path);
}

}  // namespace pixolet
