/*
 * Decides, by string comparison of paths alone, whether dragged items may go into a target folder
 * and which action the drop takes. Each target rule first refuses targets that cannot take the
 * drop, then hands the items' full paths to IntoFolderAccepted. ChooseDropAction weighs modifier
 * keys and the drag's origin, then falls back to what the drag allows.
 */
#include "app/DropRules.h"

#include <algorithm>
#include <filesystem>

#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

// The root is not doubled: "/" and "a" give "/a", "/x" and "a" give "/x/a".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::vector<std::string> PathsOf(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  // Empty names and ".." are dropped, so a selection of only ".." yields no paths and the
  // thumbnail rules refuse it.
  for (const std::string& name : names)
    if (!name.empty() && name != "..") paths.push_back(Join(folder, name));
  return paths;
}

// The first name of a path below folder ("a" for folder + "/a/b").
std::string_view FirstNameBelow(std::string_view path, std::string_view folder) {
  // The path must begin with folder; with folder "/x", "/x/a/b" leaves "a/b" and yields "a".
  std::string_view rest = path.substr(folder.size());
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return rest.substr(0, rest.find('/'));
}

}  // namespace

bool IsSameOrInside(std::string_view path, std::string_view folder, bool ignoreCase) {
  if (folder.empty() || path.size() < folder.size()) return false;
  const std::string_view head = path.substr(0, folder.size());
  if (ignoreCase ? !EqualsIgnoreCase(head, folder) : head != folder) return false;
  // The character after the prefix must be a separator, so "/ab" is not inside "/a"; folder "/"
  // holds every absolute path.
  return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

bool IntoFolderAccepted(const std::vector<std::string>& items, const std::string& folder) {
  if (folder.empty() || items.empty()) return false;
  return std::none_of(items.begin(), items.end(), [&](const std::string& item) {
    // parent_path is compared exactly: "/a/b" goes neither into "/a" nor into "/a/b/c".
    return item.empty() || IsSameOrInside(folder, item) ||
           std::filesystem::path(item).parent_path() == folder;
  });
}

bool TreeToNodeAccepted(const TNodeTarget& node, const std::string& selectedPath, bool movable) {
  if (node.Path.empty() || node.IsSelected || node.InsideSelected || !movable) return false;
  return IntoFolderAccepted({selectedPath}, node.Path);
}

bool ThumbsToNodeAccepted(const TNodeTarget& node, const std::string& viewFolder,
                          const std::vector<std::string>& selectedNames) {
  if (node.Path.empty() || node.IsSelected) return false;
  // Catches a selected subfolder written in another case, which the exact comparison misses: view
  // "/v", selected "Sub", node "/v/sub/x" is refused.
  if (node.Path.size() > viewFolder.size() && IsSameOrInside(node.Path, viewFolder, true)) {
    const std::string_view first = FirstNameBelow(node.Path, viewFolder);
    for (const std::string& name : selectedNames)
      if (EqualsIgnoreCase(name, first)) return false;
  }
  return IntoFolderAccepted(PathsOf(viewFolder, selectedNames), node.Path);
}

bool ViewerToNodeAccepted(const TNodeTarget& node, const std::string& viewedFile) {
  if (node.Path.empty() || node.IsSelected || viewedFile.empty()) return false;
  return IntoFolderAccepted({viewedFile}, node.Path);
}

bool ThumbsToItemAccepted(const TItemTarget& item, const std::string& viewFolder,
                          const std::vector<std::string>& selectedNames) {
  if (!item.IsDirectory || item.Selected) return false;
  return IntoFolderAccepted(PathsOf(viewFolder, selectedNames), item.Path);
}

bool ViewerToItemAccepted(const TItemTarget& item, const std::string& viewedFile) {
  if (!item.IsDirectory || viewedFile.empty()) return false;
  return IntoFolderAccepted({viewedFile}, item.Path);
}

bool OutsideToFolderAccepted(const std::string& folder, const std::vector<std::string>& dropped) {
  return IntoFolderAccepted(dropped, folder);
}

TDropAction ChooseDropAction(bool ownDrag, bool ctrl, bool shift, TDropAction proposed,
                             bool canMove, bool canCopy) {
  TDropAction wanted;
  // Ctrl and Shift together count as neither.
  if (ctrl && !shift)
    wanted = TDropAction::Copy;
  else if (shift && !ctrl)
    wanted = TDropAction::Move;
  else if (ownDrag)
    wanted = TDropAction::Move;
  else
    wanted = proposed == TDropAction::Copy ? TDropAction::Copy : TDropAction::Move;
  // A foreign drag proposing Copy where only Move is allowed ends as Move; with neither allowed,
  // Move becomes Copy and then None.
  if (wanted == TDropAction::Move && !canMove) wanted = TDropAction::Copy;
  if (wanted == TDropAction::Copy && !canCopy)
    wanted = canMove ? TDropAction::Move : TDropAction::None;
  return wanted;
}

}  // namespace pixolet
