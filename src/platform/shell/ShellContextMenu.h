#pragma once
// The context menu of a shell item: the verbs a Linux desktop offers for a file or folder, each
// with a help text shown as a hint while the menu is open, and their execution.
//
//   open          the desktop's default application (the file manager for folders)
//   openterminal  a terminal in the folder, when one is installed
//   cut, copy     the item on the clipboard as file managers put it there
//   paste         the clipboard's files into the folder
//   rename        (the caller starts label editing)
//   delete        move to the trash
//   newfolder     a new folder inside
//   properties    the properties dialog
// User-interface thread only.

#include <QString>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace pixolet {

struct TShellMenuItem {
  std::string verb;
  QString text;
  QString help;
};

// The verbs offered for an item with these attributes (SFGAO_*).
std::vector<TShellMenuItem> ShellMenuItems(const std::string& path, uint32_t attributes,
                                           bool canRename);
// Adds them to a menu: each action's data is its verb, its status tip the help text.
void FillShellMenu(QMenu& menu, const std::vector<TShellMenuItem>& items);
// Carries out a verb on an item. Throws EShellError with the reason when it fails.
void InvokeShellVerb(const std::string& verb, const std::string& path, QWidget* owner);

// The first terminal program found on the PATH; empty when there is none.
std::string FindTerminal();
// A name in `folder` that is not taken: "name", else "name (2)", "name (3)", ...
std::string UniqueName(const std::string& folder, const std::string& name);

}  // namespace pixolet
