/*
 * Maps files, folders, drives and the special root items to icons from the desktop theme, and
 * hands out stable indices for them through one shared list. ShellIconIndex and
 * ShellIconIndexOfPath choose a freedesktop icon name and pass it to TSystemImageList::IndexOf.
 * IndexOf loads the icon through Themed the first time a name is seen and returns the same index
 * after that. Each theme lookup first runs EnsureFallbackTheme, so theme queries can succeed
 * without a desktop session.
 */
#include "platform/shell/ShellIcons.h"

#include <sys/stat.h>
#include <QFileInfo>
#include <QMimeDatabase>

#include "platform/shell/ShellFolder.h"

namespace pixolet {

namespace {

// Without a desktop session Qt knows no theme and finds no folder icon; an installed theme
// with the freedesktop names serves as the fallback then.
void EnsureFallbackTheme() {
  // The search runs once per process; later calls return at once, even if no theme was found.
  static bool done = false;
  if (done) return;
  done = true;
  // A fallback theme that is already chosen is kept, unless it is hicolor.
  if (!QIcon::fallbackThemeName().isEmpty() && QIcon::fallbackThemeName() != "hicolor") return;
  // The first theme in this order whose index.theme exists in any search path wins.
  for (const char* theme : {"Adwaita", "breeze", "oxygen", "Tango", "gnome"}) {
    for (const QString& dir : QIcon::themeSearchPaths()) {
      if (QFileInfo::exists(dir + "/" + theme + "/index.theme")) {
        QIcon::setFallbackThemeName(theme);
        return;
      }
    }
  }
}

QIcon Themed(const std::string& name) {
  EnsureFallbackTheme();
  // Themes without the exact name usually have its generic parent ("drive-removable-media").
  static const std::pair<const char*, const char*> kFallbacks[] = {
      {"folder-open", "folder"},
      {"drive-removable-media", "drive-harddisk"},
      {"drive-optical", "drive-removable-media"},
      {"user-home", "folder"},
      {"user-desktop", "folder"},
      {"computer", "drive-harddisk"}};
  QIcon icon = QIcon::fromTheme(QString::fromStdString(name));
  // An entry applies only while the icon is still null, and fallbacks do not chain: drive-optical
  // falls back to drive-removable-media only, never on to drive-harddisk.
  for (const auto& [from, to] : kFallbacks)
    if (icon.isNull() && name == from) icon = QIcon::fromTheme(to);
  // This is the last resort, so the result is null only when the theme also lacks text-x-generic.
  if (icon.isNull()) icon = QIcon::fromTheme("text-x-generic");
  return icon;
}

std::string FileIconName(const std::string& path) {
  static QMimeDatabase db;
  const QMimeType type =
      db.mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension);
  EnsureFallbackTheme();
  // The specific icon name is preferred, then the type's generic icon, then the plain text icon.
  if (QIcon::hasThemeIcon(type.iconName())) return type.iconName().toStdString();
  if (QIcon::hasThemeIcon(type.genericIconName())) return type.genericIconName().toStdString();
  return "text-x-generic";
}

}  // namespace

TSystemImageList& TSystemImageList::Shared() {
  // One list serves the whole process and is built on first use; entries are only ever appended,
  // so an index stays valid.
  static TSystemImageList list;
  return list;
}

int TSystemImageList::IndexOf(const std::string& iconName) {
  // This is a linear search by name; a name already present returns its old index, so no name is
  // stored twice.
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == iconName) return static_cast<int>(i);
  names_.push_back(iconName);
  icons_.push_back(Themed(iconName));
  return static_cast<int>(names_.size() - 1);
}

QIcon TSystemImageList::Icon(int index) const {
  // An index out of range, including the -1 returned for missing paths, gives a null icon.
  return index >= 0 && index < Count() ? icons_[index] : QIcon();
}

int ShellIconIndexOfPath(const std::string& path, bool open) {
  struct stat st {};
  // stat follows symlinks, so a link to a folder gets a folder icon and a dangling link gets -1.
  if (::stat(path.c_str(), &st) != 0) return -1;
  TSystemImageList& list = TSystemImageList::Shared();
  if (S_ISDIR(st.st_mode)) return list.IndexOf(open ? "folder-open" : "folder");
  return list.IndexOf(FileIconName(path));
}

int ShellIconIndex(PCItemIDList absolute, bool open) {
  TSystemImageList& list = TSystemImageList::Shared();
  // An empty list is the desktop root.
  if (ILIsEmpty(absolute)) return list.IndexOf("user-desktop");
  // The switch uses the first byte of the last item; kinds other than C, H and V are resolved
  // through their file-system path.
  const std::string_view item = FirstItemBytes(ILFindLastID(absolute));
  switch (item[0]) {
    case 'C':
      return list.IndexOf("computer");
    case 'H':
      return list.IndexOf("user-home");
    case 'V': {
      // A volume whose bytes after the first one start with /dev/sr gets the optical icon without
      // an attribute query.
      if (item.substr(1).rfind("/dev/sr", 0) == 0) return list.IndexOf("drive-optical");
      // If the attribute lookup fails, the volume counts as not removable.
      const auto attributes = AttributesOf(absolute, SFGAO_REMOVABLE);
      const bool removable = attributes && (*attributes & SFGAO_REMOVABLE);
      return list.IndexOf(removable ? "drive-removable-media" : "drive-harddisk");
    }
    default:
      return ShellIconIndexOfPath(SHGetPathFromIDList(absolute), open);
  }
}

QIcon ShellOverlayIcon(int overlay) {
  // Any overlay other than kOverlayLink, including kOverlayShare, gets the shared emblem.
  return QIcon::fromTheme(overlay == kOverlayLink ? "emblem-symbolic-link" : "emblem-shared");
}

}  // namespace pixolet
