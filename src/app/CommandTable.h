#pragma once
// The main window's commands as tables: every menu item and toolbar button with its caption
// (access key marked by "&"), shortcut, hint and icon, and the menus as lists of item names.
// Plain data; MainCommands turns it into actions, menus and the toolbar.

#include <vector>

namespace pixolet {

struct TCommandSpec {
  const char* name;         // object name of the action, unique
  const char* caption;      // menu caption
  const char* shortcut;     // key sequence in portable text, "" for none
  const char* hint;         // tool tip and status tip, "" for none
  const char* icon;         // freedesktop icon name, "" for none
  const char* toolCaption;  // caption on ToolBar1, nullptr when not on the toolbar
};

// A menu: its object name, its title and its items in order. An item is an action name, "-"
// for a separator, or ">" followed by the name of another menu of the table (a submenu).
struct TMenuSpec {
  const char* name;
  const char* title;
  std::vector<const char*> items;
};

const std::vector<TCommandSpec>& CommandTable();
// Menus of the menu bar first, in order ("MainMenu" lists them), then submenus and pop-ups.
const std::vector<TMenuSpec>& MenuTable();
// The toolbar's buttons in order, "-" for a separator.
const std::vector<const char*>& ToolbarTable();

}  // namespace pixolet
