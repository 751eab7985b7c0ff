#include "app/MainCommands.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "app/CommandTable.h"

// The icons are compiled into this static library; naming their resources keeps the linker
// from dropping them. Outside any namespace, as the macro requires.
static void InitIconResources() {
  Q_INIT_RESOURCE(icons);
}

namespace pixolet {

void LoadIconResources() {
  static const bool loaded = (InitIconResources(), true);
  (void)loaded;
}

namespace {

const char kPopPrefix[] = "Pop";

}  // namespace

// So the toolbar is complete on a desktop without an icon theme.
QIcon BundledIcon(const QString& name) {
  LoadIconResources();
  QIcon icon;
  for (int size : {16, 24, 32}) {
    const QString file = QString(":/icons/actions/%1/%2.png").arg(size).arg(name);
    if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

QString TMainCommands::CommandOf(const QAction* action) {
  QString name = action->objectName();
  return name.startsWith(kPopPrefix) ? name.mid(int(sizeof kPopPrefix) - 1) : name;
}

TMainCommands::TMainCommands(QMainWindow* window) : QObject(window), window_(window) {
  for (const TCommandSpec& spec : CommandTable()) MakeAction(spec.name);
  for (const TMenuSpec& spec : MenuTable()) MakeMenu(spec.name);

  for (QAction* a : Menu("MainMenu")->actions()) window_->menuBar()->addAction(a);

  toolBar_ = new QToolBar(window_);
  toolBar_->setObjectName("ToolBar1");
  toolBar_->setWindowTitle("ToolBar1");
  // The band bar: movable along the top or bottom edge.
  toolBar_->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  for (const char* name : ToolbarTable()) {
    if (QString(name) == "-")
      toolBar_->addSeparator();
    else
      toolBar_->addAction(Action(name));
  }
  window_->addToolBar(Qt::TopToolBarArea, toolBar_);
  // Built hidden and without a command.
  Action("Upload")->setVisible(false);
  Action("PopUpload")->setVisible(false);
  Update();
}

QAction* TMainCommands::MakeAction(const char* name) {
  const auto& table = CommandTable();
  const auto spec = std::find_if(table.begin(), table.end(),
                                 [&](const TCommandSpec& s) { return QString(s.name) == name; });
  auto* action = new QAction(window_);
  action->setObjectName(name);
  if (spec != table.end()) {
    action->setText(spec->caption);
    if (*spec->shortcut) action->setShortcut(QKeySequence(spec->shortcut));
    if (*spec->hint) {
      action->setToolTip(spec->hint);
      action->setStatusTip(spec->hint);
    }
    if (spec->toolCaption) action->setIconText(spec->toolCaption);
    if (*spec->icon) action->setIcon(QIcon::fromTheme(spec->icon, BundledIcon(spec->icon)));
  }
  actions_[name] = action;
  return action;
}

QMenu* TMainCommands::MakeMenu(const char* name) {
  if (QMenu* existing = Menu(name)) return existing;
  const auto& table = MenuTable();
  const auto spec = std::find_if(table.begin(), table.end(),
                                 [&](const TMenuSpec& s) { return QString(s.name) == name; });
  auto* menu = new QMenu(window_);
  menu->setObjectName(name);
  menus_[name] = menu;
  if (spec == table.end()) return menu;
  menu->setTitle(spec->title);
  const bool popup = QString(name) == "MainPopUp";
  for (const char* item : spec->items) {
    const QString text(item);
    if (text == "-") {
      menu->addSeparator();
    } else if (text.startsWith('>') && popup) {
      // A menu has one entry of its own, so the pop-up lists the same items in a copy.
      QMenu* shared = MakeMenu(item + 1);
      auto* copy = new QMenu(shared->title(), window_);
      copy->addActions(shared->actions());
      popUpSubmenus_[item + 1] = menu->addMenu(copy);
    } else if (text.startsWith('>')) {
      menu->addMenu(MakeMenu(item + 1));
    } else if (popup && !text.startsWith(kPopPrefix)) {
      // The pop-up's copy of a main-menu item: shown and hidden on its own; its shortcut
      // works only while the pop-up is open, so the main menu's stays unambiguous.
      QAction* main = Action(text);
      QAction* copy = MakeAction((kPopPrefix + text).toUtf8().constData());
      copy->setText(main->text());
      copy->setShortcut(main->shortcut());
      copy->setShortcutContext(Qt::WidgetShortcut);
      menu->addAction(copy);
    } else {
      QAction* action = Action(text);
      if (popup) action->setShortcutContext(Qt::WidgetShortcut);
      menu->addAction(action);
    }
  }
  return menu;
}

QAction* TMainCommands::Action(const QString& name) const {
  const auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

QMenu* TMainCommands::Menu(const QString& name) const {
  const auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

QAction* TMainCommands::PopUpSubmenu(const QString& menu) const {
  const auto it = popUpSubmenus_.find(menu);
  return it == popUpSubmenus_.end() ? nullptr : it->second;
}

void TMainCommands::Bind(const QString& command, std::function<void()> run,
                         std::function<bool()> enabled) {
  if (enabled) rules_[command] = std::move(enabled);
  bound_.insert(command);
  for (const auto& [name, action] : actions_)
    if (CommandOf(action) == command) connect(action, &QAction::triggered, this, run);
  Update();
}

void TMainCommands::SetRule(const QString& command, std::function<bool()> enabled) {
  rules_[command] = std::move(enabled);
}

bool TMainCommands::RuleHolds(const QString& command) const {
  const auto rule = rules_.find(command);
  return rule == rules_.end() || rule->second();
}

void TMainCommands::Update() {
  for (const auto& [name, action] : actions_) {
    const QString command = CommandOf(action);
    action->setEnabled(Bound(command) && RuleHolds(command));
  }
  // A menu whose items are all still to come is disabled as a whole.
  for (const char* empty : {"AcquireMenu", "LanguageMenu", "PluginsMenu"})
    Menu(empty)->setEnabled(!Menu(empty)->actions().isEmpty());
}

void TMainCommands::ApplyToolbarSize(bool captions) {
  toolBar_->setToolButtonStyle(captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
  const QSize button = captions ? QSize(69, 52) : QSize(50, 38);
  for (QAction* a : toolBar_->actions())
    if (!a->isSeparator())
      if (QWidget* w = toolBar_->widgetForAction(a)) w->setFixedSize(button);
  toolBar_->setFixedHeight(captions ? 60 : 46);
}

}  // namespace pixolet
