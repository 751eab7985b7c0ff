#include "app/FormMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <filesystem>

#include "browse/ShellTreeView.h"
#include "platform/log/Log.h"
#include "platform/text/TextUtil.h"
#include "settings/Config.h"
#include "settings/RegStore.h"

namespace pixolet {

namespace {

QIcon programIcon() {
  QIcon icon;
  for (int size : {32, 64, 256}) icon.addFile(QString(":/icons/pixolet-%1.png").arg(size));
  return icon;
}

}  // namespace

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FormMain");
  setWindowTitle("Pixolet");
  setWindowIcon(programIcon());

  // The application-wide error handler is TApplication::notify, installed with the application.
  LoadConfig();
  CreateStatusBar();

  // The folder tree, thumbnail view, viewers and file basket take their places here with their
  // own units; until then the centre stays empty.
  auto* center = new QWidget(this);
  center->setObjectName("PanelCenter");
  setCentralWidget(center);
  CreateFolderTree();

  CreateMenus();
  CreateTrayIcon();
  selectedPath_ = Config.LastDir;
}

TFormMain::~TFormMain() = default;

void TFormMain::CreateStatusBar() {
  statusPanel0_ = new QLabel(this);
  statusPanel0_->setMinimumWidth(220);
  statusPanel1_ = new QLabel(this);
  statusPanel1_->setMinimumWidth(50);
  statusBar()->setObjectName("StatusBar1");
  statusBar()->addWidget(statusPanel0_);
  statusBar()->addWidget(statusPanel1_, 1);
}

void TFormMain::CreateFolderTree() {
  panelFolders_ = new QDockWidget("Folders", this);
  panelFolders_->setObjectName("PanelFolders");
  shellTree_ = new TShellTreeView(panelFolders_);
  shellTree_->setObjectName("ShellTree");
  shellTree_->SetOptions(tvoContextMenu | tvoAllowRename);
  shellTree_->SetFolderTypes(ftFolders | ftIncludeSystem |
                             (Config.ShowHiddenFiles ? unsigned(ftIncludeHidden) : 0u));
  shellTree_->OnChange = [this](TShellTreeView*, TShellTreeNode* node) { FolderChanged(node); };
  panelFolders_->setWidget(shellTree_);
  addDockWidget(Qt::LeftDockWidgetArea, panelFolders_);
}

void TFormMain::FolderChanged(TShellTreeNode* node) {
  const std::string path = shellTree_->PathOfNode(node);
  if (path.empty()) return;  // Computer and other items without a folder
  selectedPath_ = path;
  if (!navigating_) currentFile_.clear();
  UpdateStatusPath();
}

void TFormMain::CreateMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  QAction* exit = file->addAction("E&xit");
  exit->setObjectName("Exit");
  connect(exit, &QAction::triggered, this, &TFormMain::Exit);
}

void TFormMain::CreateTrayIcon() {
  trayMenu_ = new QMenu(this);
  connect(trayMenu_->addAction("&Show"), &QAction::triggered, this, &TFormMain::ShowFromTray);
  connect(trayMenu_->addAction("E&xit"), &QAction::triggered, this, &TFormMain::Exit);
  trayIcon_ = new QSystemTrayIcon(programIcon(), this);
  trayIcon_->setToolTip("Pixolet");
  trayIcon_->setContextMenu(trayMenu_);
  connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](auto reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
      ShowFromTray();
  });
}

void TFormMain::RestorePlacementAndShow() {
  QRect r(RegReadInt("FormMain", "Left", 100), RegReadInt("FormMain", "Top", 100),
          RegReadInt("FormMain", "Width", 600), RegReadInt("FormMain", "Height", 400));
  r.setSize(r.size().expandedTo(QSize(200, 150)));
  // A window stored on a screen that is gone would open out of reach.
  bool onScreen = false;
  for (QScreen* s : QGuiApplication::screens()) onScreen |= s->availableGeometry().intersects(r);
  if (!onScreen && QGuiApplication::primaryScreen())
    r.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
  resize(r.size());
  move(r.topLeft());
  if (RegReadBool("FormMain", "Maximized", true))
    showMaximized();
  else
    show();
}

void TFormMain::OpenPath(const std::string& path) {
  navigating_ = true;
  std::error_code ec;
  const std::filesystem::path p(path);
  const std::filesystem::path folder = std::filesystem::is_directory(p, ec) ? p : p.parent_path();
  // The tree decides the folder; a folder that does not exist keeps the previous one.
  if (!folder.empty() && std::filesystem::is_directory(folder, ec)) {
    try {
      shellTree_->SelectPath(folder.string());
    } catch (const std::exception& e) {
      logLine(std::string("OpenPath: ") + e.what());
    }
  }
  ShowFile(path);
  navigating_ = false;
}

void TFormMain::ShowFile(const std::string& path) {
  if (path == currentFile_) return;
  currentFile_ = !path.empty() && path.back() == '/' ? std::string() : path;
  UpdateStatusPath();
}

void TFormMain::UpdateStatusPath() {
  statusPanel1_->setText(
      "  " + QString::fromStdString(currentFile_.empty() ? selectedPath_ : currentFile_));
}

void TFormMain::HandleInstanceMessage(const QString& text) {
  const std::string p = removeQuotes(trim(text.toStdString()));
  if (!p.empty()) {
    if (HiddenInTray()) ShowFromTray();
    raise();
    if (isMinimized())
      showNormal();
    else
      activateWindow();
    OpenPath(p);
  }
  // A window hidden in the notification area is not minimised: it stays hidden.
  if (isMinimized() && isVisible()) showNormal();
}

bool TFormMain::HiddenInTray() const {
  return !isVisible() && trayIcon_->isVisible();
}

void TFormMain::HideToTray() {
  hide();
  trayIcon_->show();
}

void TFormMain::ShowFromTray() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
  trayIcon_->hide();
}

bool TFormMain::TrayAvailable() const {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void TFormMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isMinimized()) return;
  // Minimising hides the window in the notification area; without a notification area
  // (some desktops have none) it would be lost, so it minimises as usual there.
  if (TrayAvailable()) QTimer::singleShot(0, this, &TFormMain::HideToTray);
}

void TFormMain::closeEvent(QCloseEvent* event) {
  if (!exiting_ && Config.HideOnClose && TrayAvailable()) {
    event->ignore();
    showMinimized();
    return;
  }
  SaveState();
  event->accept();
  QCoreApplication::quit();
}

void TFormMain::Exit() {
  exiting_ = true;
  SaveState();
  close();
  QCoreApplication::quit();
}

void TFormMain::SaveState() {
  // Exit, close and the end of the event loop each lead here; the state is saved once.
  if (stateSaved_) return;
  stateSaved_ = true;
  const bool maximized = isMaximized();
  RegWriteBool("FormMain", "Maximized", maximized);
  if (!maximized) {
    const QRect r = isMinimized() || !isVisible() ? normalGeometry() : geometry();
    RegWriteInt("FormMain", "Left", r.left());
    RegWriteInt("FormMain", "Top", r.top());
    RegWriteInt("FormMain", "Width", r.width());
    RegWriteInt("FormMain", "Height", r.height());
  }
  // The dockable panels and dock sites save their places here once they exist.
  trayIcon_->hide();
  Config.LastDir = shellTree_->SelectedPath();
  SaveConfig();
}

}  // namespace pixolet
