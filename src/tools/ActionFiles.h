#pragma once
// Which files a tool action receives from the thumbnail view, and the menu text of an action.
// Pure functions over a plain copy of the view's items. No Qt.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet {

// An item of the thumbnail view, in view order.
struct TViewEntry {
  std::string Name;
  bool IsDirectory = false;
  bool Selected = false;
};

// The files of a menu or button command: the selected items, or every item when nothing is
// selected, whose kind bit is in kinds, as full names (folder + "/" + name) in view order.
// Folders (the parent item ".." among them) are never passed: no tool works on a folder.
std::vector<std::string> ActionFileList(const std::vector<TViewEntry>& items,
                                        const std::string& folder, uint32_t kinds);

// The files of a slideshow started by a double click: with a selection, the selected eligible
// items, then the eligible items after the last of them to the end, then those from the start
// up to it (so selected items before the last come twice); without one, every eligible item.
std::vector<std::string> SlideshowFileList(const std::vector<TViewEntry>& items,
                                           const std::string& folder, uint32_t kinds);

// The shown file is of a format that only the zooming view's loaders read (".wbmp", ".jp2",
// ".jpc", ".pnm", ".ras", ".hips"): a tool command prints the shown image instead.
bool PrintsShownImage(std::string_view shownFile);

// The caption as a menu shows it literally: every "&" doubled.
std::string LiteralMenuCaption(std::string_view caption);

}  // namespace pixolet
