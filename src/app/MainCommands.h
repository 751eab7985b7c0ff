#pragma once
// Builds the main window's actions, menus, pop-up menu, tray menu and toolbar (ToolBar1) from
// the command tables, and keeps their enabled state. A command is bound to its handler and its
// enabled rule by the main window; a command nobody bound stays disabled, so no item pretends to
// work before its feature exists. User-interface thread only.

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <set>

class QAction;
class QIcon;
class QMainWindow;
class QMenu;
class QToolBar;

namespace pixolet {

// Makes the program's bundled pictures (":/icons/...") available; safe to call again.
void LoadIconResources();

// Our own drawing of a theme icon (16, 24 and 32 pixels); empty when we ship none of that name.
QIcon BundledIcon(const QString& name);

class TMainCommands : public QObject {
  Q_OBJECT
 public:
  explicit TMainCommands(QMainWindow* window);

  // An action by object name ("Prev", "PopCut"...), nullptr if none.
  QAction* Action(const QString& name) const;
  // A menu by object name ("FileMenu", "MainPopUp", "TrayMenu"...), nullptr if none.
  QMenu* Menu(const QString& name) const;
  QToolBar* ToolBar() const { return toolBar_; }

  // The pop-up's own entry for a submenu it shares with the main menu ("SaveAsMenu"...), so
  // that hiding it there leaves the main menu alone; nullptr if none.
  QAction* PopUpSubmenu(const QString& menu) const;

  // Every action of the command (the menu item, its pop-up copy) runs `run`; `enabled`, when
  // given, becomes its rule.
  void Bind(const QString& command, std::function<void()> run, std::function<bool()> enabled = {});
  bool Bound(const QString& command) const { return bound_.count(command) > 0; }
  // When the command would be enabled. Rules are set for commands whose handlers arrive later
  // too: the menus show and hide items by them, and a bound command is enabled by its rule.
  void SetRule(const QString& command, std::function<bool()> enabled);
  bool RuleHolds(const QString& command) const;
  // Recomputes the enabled state of every action: bound and its rule holds (no rule: always).
  void Update();

  // Captions under the icons with the large buttons, or icons alone with the small ones.
  void ApplyToolbarSize(bool captions);

 private:
  QAction* MakeAction(const char* name);
  QMenu* MakeMenu(const char* name);
  static QString CommandOf(const QAction* action);

  QMainWindow* window_;
  QToolBar* toolBar_ = nullptr;
  std::map<QString, QAction*> actions_;
  std::map<QString, QMenu*> menus_;
  std::map<QString, QAction*> popUpSubmenus_;
  std::map<QString, std::function<bool()>> rules_;
  std::set<QString> bound_;
};

}  // namespace pixolet
