#pragma once
// Builds the main window's actions, menus, pop-up menu, tray menu and toolbar (ToolBar1) from
// the command tables, and keeps their enabled state. A command is bound to its handler and its
// enabled rule by the main window; a command nobody bound stays disabled, so no item pretends to
// work before its feature exists. User-interface thread only.

#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace pixolet {

class TMainCommands : public QObject {
  Q_OBJECT
 public:
  explicit TMainCommands(QMainWindow* window);

  // An action by object name ("Prev", "PopCut"...), nullptr if none.
  QAction* Action(const QString& name) const;
  // A menu by object name ("FileMenu", "MainPopUp", "TrayMenu"...), nullptr if none.
  QMenu* Menu(const QString& name) const;
  QToolBar* ToolBar() const { return toolBar_; }

  // Every action of the command (the menu item, its pop-up copy) runs `run`; it is enabled as
  // `enabled` says at each Update (always, without a rule).
  void Bind(const QString& command, std::function<void()> run, std::function<bool()> enabled = {});
  bool Bound(const QString& command) const { return rules_.count(command) > 0; }
  // Recomputes the enabled state of every action.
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
  std::map<QString, std::function<bool()>> rules_;
};

}  // namespace pixolet
