#pragma once
// The main window: its life cycle (construction sequence, placement, the notification-area
// icon, hiding on minimise and close, the hand-over from a second instance, the state saved at
// the end). The browsing controls and viewers are built by their own units and placed here.
// User-interface thread only.

#include <QMainWindow>
#include <QString>
#include <string>

class QDockWidget;
class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace pixolet {

class TShellTreeView;
class TShellTreeNode;

class TFormMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormMain(QWidget* parent = nullptr);
  ~TFormMain() override;

  // Placement from "FormMain" (Left, Top, Width, Height, Maximized), then shows the window.
  void RestorePlacementAndShow();

  // Makes a folder, or a file in its folder, current.
  void OpenPath(const std::string& path);

  // A text handed over by a second instance: a path to open, or empty (come back if minimised).
  void HandleInstanceMessage(const QString& text);

  // Stores layout, placement, last folder and preferences, once: later calls do nothing.
  void SaveState();

  // The Exit command: SaveState, then the application ends.
  void Exit();

  // Hides the window in the notification area / brings it back from there.
  void HideToTray();
  void ShowFromTray();
  bool HiddenInTray() const;

  const std::string& CurrentFile() const { return currentFile_; }
  // The current folder: the folder tree's selected path.
  const std::string& SelectedPath() const { return selectedPath_; }
  TShellTreeView* ShellTree() const { return shellTree_; }

 protected:
  // Whether the desktop shows notification-area icons (tests pretend it does).
  virtual bool TrayAvailable() const;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateStatusBar();
  void CreateMenus();
  void CreateTrayIcon();
  void CreateFolderTree();
  // The tree's change event: its selected folder becomes the window's.
  void FolderChanged(TShellTreeNode* node);
  void ShowFile(const std::string& path);
  void UpdateStatusPath();

  QSystemTrayIcon* trayIcon_ = nullptr;
  QDockWidget* panelFolders_ = nullptr;
  TShellTreeView* shellTree_ = nullptr;
  QMenu* trayMenu_ = nullptr;
  QLabel* statusPanel0_ = nullptr;
  QLabel* statusPanel1_ = nullptr;
  std::string currentFile_;
  std::string selectedPath_;
  bool navigating_ = false;
  bool stateSaved_ = false;
  bool exiting_ = false;
};

}  // namespace pixolet
