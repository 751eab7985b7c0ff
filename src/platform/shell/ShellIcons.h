#pragma once
// The system image lists: icons shared by every view, addressed by index, small (16 pixels)
// and large (32 pixels) with the same indices. Icons come from the desktop's icon theme:
// items by MIME type, folders, open folders, drives and removable drives by their own names.
// Needs a QGuiApplication. User-interface thread only.

#include <QIcon>
#include <string>

#include "platform/shell/ItemIdList.h"

namespace pixolet {

enum { kSmallIconSize = 16, kLargeIconSize = 32 };

// Overlay indices as the tree uses them.
enum { kOverlayShare = 0, kOverlayLink = 1 };

class TSystemImageList {
 public:
  static TSystemImageList& Shared();

  // The index of a theme icon by name, added on first use.
  int IndexOf(const std::string& iconName);
  QIcon Icon(int index) const;
  int Count() const { return static_cast<int>(icons_.size()); }

 private:
  std::vector<std::string> names_;
  std::vector<QIcon> icons_;
};

// The icon of an item (the closed or open form for folders); -1 when the item is not there.
int ShellIconIndex(PCItemIDList absolute, bool open);
// The icon index for a path (items that have no list yet).
int ShellIconIndexOfPath(const std::string& path, bool open);
// The emblem drawn over an item's icon.
QIcon ShellOverlayIcon(int overlay);

}  // namespace pixolet
