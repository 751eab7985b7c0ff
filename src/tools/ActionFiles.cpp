/*
 * Builds the full paths a tool action works on from a copy of the thumbnail view's items,
 * filtering by a kind mask and by the selection. It also supplies helpers for printing and menu
 * text. ActionFileList is also the fallback of SlideshowFileList when no eligible item is
 * selected.
 */
#include "tools/ActionFiles.h"

#include <algorithm>

#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

bool Eligible(const TViewEntry& item, uint32_t kinds) {
  // Kinds is a bit mask tested against the file's kind value, so a file whose kind is outside the
  // mask is skipped.
  return !item.IsDirectory && item.Name != ".." &&
         (static_cast<uint32_t>(GetFileKind(item.Name)) & kinds) != 0;
}

std::string Prefix(const std::string& folder) {
  // Avoids a doubled separator: "/pics" and "/pics/" both give "/pics/".
  return folder.ends_with('/') ? folder : folder + "/";
}

}  // namespace

std::vector<std::string> ActionFileList(const std::vector<TViewEntry>& items,
                                        const std::string& folder, uint32_t kinds) {
  const bool anySelected =
      std::any_of(items.begin(), items.end(), [](const TViewEntry& e) { return e.Selected; });
  const std::string prefix = Prefix(folder);
  std::vector<std::string> files;
  for (const TViewEntry& item : items)
    if ((item.Selected || !anySelected) && Eligible(item, kinds))
      files.push_back(prefix + item.Name);
  return files;
}

std::vector<std::string> SlideshowFileList(const std::vector<TViewEntry>& items,
                                           const std::string& folder, uint32_t kinds) {
  const std::string prefix = Prefix(folder);
  std::vector<std::string> files;
  int last = -1;
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (items[i].Selected && Eligible(items[i], kinds)) {
      files.push_back(prefix + items[i].Name);
      last = i;
    }
  // If only folders or ineligible files are selected, this fallback returns an empty list, because
  // a selection still exists.
  if (last < 0) return ActionFileList(items, folder, kinds);
  for (int i = last + 1; i < static_cast<int>(items.size()); ++i)
    if (Eligible(items[i], kinds)) files.push_back(prefix + items[i].Name);
  // For example, with A, B, C and D all eligible and A and C selected, the list is A, C, then D,
  // then A, B.
  for (int i = 0; i < last; ++i)
    if (Eligible(items[i], kinds)) files.push_back(prefix + items[i].Name);
  return files;
}

bool PrintsShownImage(std::string_view shownFile) {
  const std::string ext = LowerExt(std::string(shownFile));
  for (const char* e : {".wbmp", ".jp2", ".jpc", ".pnm", ".ras", ".hips"})
    if (ext == e) return true;
  return false;
}

std::string LiteralMenuCaption(std::string_view caption) {
  std::string text;
  for (char c : caption) {
    text += c;
    // "A&B" becomes "A&&B".
    if (c == '&') text += '&';
  }
  return text;
}

}  // namespace pixolet
