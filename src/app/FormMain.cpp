#include "app/FormMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <filesystem>

#include "Graphs/Viewers/ZImageView.h"
#include "app/DockGrabber.h"
#include "app/MainCommands.h"
#include "app/MainKeys.h"
#include "app/MainLayout.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "files/FileBasket.h"
#include "platform/fs/RenameFile.h"
#include "platform/log/Log.h"
#include "platform/registry/Registry.h"
#include "platform/text/TextUtil.h"
#include "settings/Config.h"
#include "settings/RegStore.h"
#include "tools/ActionManager.h"
#include "widgets/FormProgress.h"

namespace pixolet {

namespace {

QIcon ProgramIcon() {
  LoadIconResources();
  QIcon icon;
  for (int size : {32, 64, 256}) icon.addFile(QString(":/icons/pixolet-%1.png").arg(size));
  return icon;
}

// The path ShowFile is given for an item of the thumbnail view.
std::string ViewItemPath(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

QDockWidget* DockPanel(const char* name, const char* caption, QWidget* parent) {
  auto* panel = new QDockWidget(caption, parent);
  panel->setObjectName(name);
  InstallGrabber(panel);
  return panel;
}

}  // namespace

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FormMain");
  setWindowTitle("Pixolet");
  setWindowIcon(ProgramIcon());
  // Panels dock side by side and in tabs anywhere along the four edges.
  setDockOptions(AnimatedDocks | AllowNestedDocks | AllowTabbedDocks);

  // The application-wide error handler is TApplication::notify, installed with the application.
  LoadConfig();
  commands_ = new TMainCommands(this);
  commands_->ApplyToolbarSize(Config.ShowButtonsCaptions);
  CreateStatusBar();
  CreateThumbView();
  CreateFolderTree();
  CreatePanels();
  ApplyAppearance();
  InstallMainKeys(shellTree_);
  InstallViewerKeys(thumbView_, viewerPanel_);
  layout_ = new TMainLayout(this, panelFolders_, panelViewer_, panelBasket_, viewerPanel_);
  layout_->RestoreLayout();
  CreateTrayIcon();
  ApplyViewSettings();
  setAcceptDrops(true);
  CreateDragAndDrop();
  BindCommands();
  CreateToolActions();
  FillBasketActions();
  SetProgressOwner(this);
  UpdateCommands();
  // A logout may close the display before the window is closed: save when the session asks.
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &TFormMain::SaveSession);
}

TFormMain::~TFormMain() {
  // The children go after this body: their last events must not reach a half-destroyed window.
  delete layout_;
  thumbView_->OnChange = nullptr;
  thumbView_->OnHighlightChange = nullptr;
  thumbView_->OnProgressBegin = nullptr;
  thumbView_->OnProgress = nullptr;
  thumbView_->OnProgressEnd = nullptr;
  thumbView_->OnItemDblClick = nullptr;
  shellTree_->OnChange = nullptr;
}

void TFormMain::CreateStatusBar() {
  statusPanel0_ = new QLabel(this);
  statusPanel0_->setObjectName("StatusPanel0");
  statusPanel0_->setMinimumWidth(220);
  statusPanel1_ = new QLabel(this);
  statusPanel1_->setObjectName("StatusPanel1");
  statusPanel1_->setMinimumWidth(50);
  statusBar()->setObjectName("StatusBar1");
  statusBar()->addWidget(statusPanel0_);
  statusBar()->addWidget(statusPanel1_, 1);
  // The loading gauge floats over the status bar's right end while a folder loads.
  gauge_ = new QProgressBar(statusBar());
  gauge_->setObjectName("ProgressGauge");
  gauge_->setRange(0, 100);
  gauge_->setTextVisible(false);
  gauge_->setFixedSize(300, 15);
  gauge_->hide();
  // The status bar takes its real width only when the window is laid out (and again on every
  // resize): the gauge follows it, or it would cover the path at the start.
  statusBar()->installEventFilter(this);
}

void TFormMain::PlaceGauge() {
  gauge_->move(statusBar()->width() - 305, 3);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == statusBar() && event->type() == QEvent::Resize) PlaceGauge();
  return QMainWindow::eventFilter(watched, event);
}

void TFormMain::CreateThumbView() {
  thumbView_ = new TThumbView(this);
  thumbView_->setObjectName("ThumbView");
  setCentralWidget(thumbView_);
  thumbView_->OnChange = [this](TThumbView*) {
    if (!navigating_) FolderChanged(TFolderSource::View);
  };
  thumbView_->OnHighlightChange = [this](TThumbView* view, const std::string& name, bool) {
    ShowFile(name.empty() ? std::string() : ViewItemPath(view->FolderPath(), name));
    UpdateCommands();
  };
  thumbView_->OnEdited = [this](TThumbView* view, const std::string& oldName, std::string& newName,
                                bool isDirectory) {
    RenameEdited(view->FolderPath(), oldName, newName, isDirectory);
  };
  thumbView_->OnProgressBegin = [this](TThumbView*) { ProgressBegin(); };
  thumbView_->OnProgress = [this](TThumbView*, int percent) { gauge_->setValue(percent); };
  thumbView_->OnProgressEnd = [this](TThumbView*) { ProgressEnd(); };
  thumbView_->ItemPopUp = commands_->Menu("MainPopUp");
  thumbView_->ClientPopUp = commands_->Menu("MainPopUp");
}

// A label edit of the view renames on disk; a failure keeps the old name without a message,
// and a name that exists already is a failure (nothing is ever replaced).
void TFormMain::RenameEdited(const std::string& folder, const std::string& oldName,
                             std::string& newName, bool isDirectory) {
  std::error_code error;
  const std::filesystem::path dir(folder);
  if (newName.empty() || !RenameNoReplace(dir / oldName, dir / newName, error)) {
    if (error) LogLine("rename of \"" + oldName + "\" failed: " + error.message());
    newName = oldName;
    return;
  }
  if (isDirectory && shellTree_->Selected()) shellTree_->RefreshNode(shellTree_->Selected());
  // The current file follows its new name (the viewer, the status bar, later commands).
  if (currentFile_ == ViewItemPath(folder, oldName)) {
    ShowFile(ViewItemPath(folder, newName));
    UpdateCommands();
  }
}

void TFormMain::CreateFolderTree() {
  panelFolders_ = DockPanel("PanelFolders", "Folders", this);
  shellTree_ = new TShellTreeView(panelFolders_);
  shellTree_->setObjectName("ShellTree");
  shellTree_->SetOptions(tvoContextMenu | tvoAllowRename);
  shellTree_->SetFolderTypes(ftFolders | ftIncludeSystem |
                             (Config.ShowHiddenFiles ? unsigned(ftIncludeHidden) : 0u));
  shellTree_->OnChange = [this](TShellTreeView*, TShellTreeNode*) {
    if (!navigating_) FolderChanged(TFolderSource::Tree);
  };
  panelFolders_->setWidget(shellTree_);
}

void TFormMain::CreatePanels() {
  panelViewer_ = DockPanel("PanelViewer", "Image Viewer", this);
  viewerPanel_ = new TViewerPanel(panelViewer_);
  panelViewer_->setWidget(viewerPanel_);
  TZImageView* zoomView = viewerPanel_->ZoomView();
  zoomView->ImagePopUp = commands_->Menu("MainPopUp");
  zoomView->ClientPopUp = commands_->Menu("MainPopUp");
  ApplyFitting();
  panelBasket_ = DockPanel("PanelBasket", "File Basket", this);
  CreateFileBasket();
}

void TFormMain::CreateTrayIcon() {
  QMenu* trayMenu = commands_->Menu("TrayMenu");
  trayIcon_ = new QSystemTrayIcon(ProgramIcon(), this);
  trayIcon_->setToolTip("Pixolet");
  trayIcon_->setContextMenu(trayMenu);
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

void TFormMain::HandleInstanceMessage(const QString& text) {
  const std::string p = RemoveQuotes(Trim(text.toStdString()));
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
  SaveSession();
  trayIcon_->hide();
}

void TFormMain::SaveSession() {
  // One batch: the hive is replaced once, not once per value.
  try {
    RegistryHive::Batch batch(RegistryRoot(HKey::CurrentUser));
    const bool maximized = isMaximized();
    RegWriteBool("FormMain", "Maximized", maximized);
    if (!maximized) {
      const QRect r = isMinimized() || !isVisible() ? normalGeometry() : geometry();
      RegWriteInt("FormMain", "Left", r.left());
      RegWriteInt("FormMain", "Top", r.top());
      RegWriteInt("FormMain", "Width", r.width());
      RegWriteInt("FormMain", "Height", r.height());
    }
    layout_->SaveLayout();
    Config.LastDir = shellTree_->SelectedPath();
    Config.LastAction = fileBasket_->ActionIndex();
    SaveConfig();
    batch.Commit();
  } catch (const ERegistryWrite& e) {
    LogLine(std::string("window state not saved: ") + e.what());
  }
}

}  // namespace pixolet
