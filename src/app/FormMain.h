#pragma once
// The main window: its life cycle (construction sequence, placement, the notification-area
// icon, hiding on minimise and close, the hand-over from a second instance, the state saved at
// the end), the coordination of the folder tree, the thumbnail view and the viewer panel
// (current folder and file, history, status bar; FormMainNavigation.cpp), the commands it
// carries out itself (FormMainCommands.cpp) and drag and drop (FormMainDrops.cpp). Layout
// lives in TMainLayout, the menus and toolbar in TMainCommands. User-interface thread only.

#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/FolderHistory.h"

class QDockWidget;
class QLabel;
class QMenu;
class QProgressBar;
class QSystemTrayIcon;

namespace pixolet {

class TActionManager;
class TFileBasket;
class TFileClipboard;
class TMainCommands;
class TMainLayout;
class TShellTreeView;
class TShellTreeNode;
class TThumbView;
class TViewerPanel;
struct TDropPlan;

enum class TFolderSource { Tree, View };

class TFormMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormMain(QWidget* parent = nullptr);
  ~TFormMain() override;

  // Placement from "FormMain" (Left, Top, Width, Height, Maximized), then shows the window.
  void RestorePlacementAndShow();

  // Makes a folder, or a file in its folder, current.
  void OpenPath(const std::string& path);
  // The tree or the thumbnail view reports a new folder.
  void FolderChanged(TFolderSource source);
  // Makes a file current and switches the viewer; a path ending in "/" leaves no current file.
  void ShowFile(const std::string& path);
  // Enabled state of the commands, and the status text of the current file or folder.
  void UpdateCommands();
  // Background pictures and colours, thumbnail size and filters from Config
  // (FormMainAppearance.cpp); at start and after the settings dialog.
  void ApplyAppearance();
  // Names dropped from the file manager (full paths).
  void DropFiles(const std::vector<std::string>& names);

  // Navigation commands.
  void Prev();
  void Next();
  void Up();
  void Refresh();

  // A text handed over by a second instance: a path to open, or empty (come back if minimised).
  void HandleInstanceMessage(const QString& text);

  // Stores layout, placement, last folder and preferences, once: later calls do nothing.
  void SaveState();
  // Stores the same now, as one write of the settings hive, and may be called again (the
  // session manager's commit-data request, before a logout).
  void SaveSession();

  // The Exit command: SaveState, then the application ends.
  void Exit();

  // Hides the window in the notification area / brings it back from there.
  void HideToTray();
  void ShowFromTray();
  bool HiddenInTray() const;

  const std::string& CurrentFile() const { return currentFile_; }
  bool MediaMode() const { return mediaMode_; }
  bool Navigating() const { return navigating_; }
  // The current folder: the folder tree's selected path.
  std::string SelectedPath() const;
  const TFolderHistory& History() const { return history_; }
  QString StatusText(int panel) const;

  TShellTreeView* ShellTree() const { return shellTree_; }
  TThumbView* ThumbView() const { return thumbView_; }
  TViewerPanel* Viewers() const { return viewerPanel_; }
  TMainLayout* Layout() const { return layout_; }
  TMainCommands* Commands() const { return commands_; }
  // The tool actions (Tools menu, Print, Slideshow).
  TActionManager* Actions() const { return actions_.get(); }
  QDockWidget* PanelFolders() const { return panelFolders_; }
  QDockWidget* PanelViewer() const { return panelViewer_; }
  QDockWidget* PanelBasket() const { return panelBasket_; }
  TFileBasket* FileBasket() const { return fileBasket_; }
  QProgressBar* Gauge() const { return gauge_; }

 protected:
  // Whether the desktop shows notification-area icons (tests pretend it does).
  virtual bool TrayAvailable() const;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateStatusBar();
  // The loading gauge at the status bar's right end (its width minus 305).
  void PlaceGauge();
  void CreateTrayIcon();
  void CreateFolderTree();
  void CreateThumbView();
  void RenameEdited(const std::string& folder, const std::string& oldName, std::string& newName,
                    bool isDirectory);
  void CreatePanels();

  // FormMainNavigation.cpp
  void SetStatus(int panel, const QString& text);
  void ShowItemCount();
  void LoadIntoViewer();
  void ProgressBegin();
  void ProgressEnd();
  void MoveInHistory(bool back);
  // A folder opened by a path is a visit, unless it is the current one already.
  void RecordVisit(const std::string& path);
  // "name - Pixolet" for the current file, else the current folder.
  void UpdateTitle();

  // FormMainCommands.cpp
  void BindCommands();
  void BindViewCommands();
  void UpdateViewMenu();
  void SetCommandRules();
  void UpdateImageMenu();
  void UpdatePopUp();
  void TogglePanel(int tag);
  void SetViewerVisible(bool visible);
  void ApplyViewSettings();
  void ApplyFitting();

  // FormMainBasket.cpp
  void CreateFileBasket();
  void FillBasketActions();
  std::vector<std::string> BasketDropFiles(const QDropEvent* event) const;
  TFileBasket* fileBasket_ = nullptr;

  // FormMainTools.cpp
  void CreateToolActions();
  // Runs the action with the files of the thumbnail view (or prints the shown image).
  void RunAction(int index);
  void RunSlideshowFrom(int index);

  // FormMainImage.cpp
  void BindImageCommands();
  // The rule of the Image Properties button: a current file that is an image or holds icons.
  bool ImagePropEnabled() const;
  bool SelectionCommandsEnabled() const;
  void SaveFileAs(int format);
  void SaveViewAs(int format);

  // FormMainExport.cpp: Copy Image, Extract All and Image Properties.
 public:
  // Puts the current file's picture on the system clipboard; false when no reader takes it.
  bool CopyImage();
  // Writes every icon of the current file into folder (0 ICO, 1 BMP, 2 JPEG, 3 GIF) with the
  // progress window; a failure is shown and keeps the files written before it.
  void ExtractAllTo(int kind, const QString& folder);

 private:
  void BindExportCommands();
  void ExtractAll(int kind);

  // drag and drop (FormMainDrops.cpp): drops on tree nodes and folder items move or copy the
  // files there; other programs' files dropped elsewhere open their folder.
 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateDragAndDrop();
  // Fills plan.Files from the drag's origin; returns the thumbnail view's selected names.
  std::vector<std::string> GatherDraggedFiles(const QDropEvent* event, TDropPlan& plan) const;
  TDropPlan PlanNodeDrop(const QDropEvent* event, int x, int y) const;
  TDropPlan PlanItemDrop(const QDropEvent* event, int x, int y) const;
  void AcceptDrop(QDropEvent* event, const TDropPlan& plan);
  bool OpensHere(QDropEvent* event) const;
  void CarryOutDrop(const TDropPlan& plan);
  bool TransferFiles(const TDropPlan& plan, std::vector<std::pair<std::string, std::string>>* done);
  void MoveTreeFolder(const TDropPlan& plan);
  void MoveIntoFolder(const TDropPlan& plan);
  void MoveViewedFile(const TDropPlan& plan);

  QSystemTrayIcon* trayIcon_ = nullptr;
  QDockWidget* panelFolders_ = nullptr;
  QDockWidget* panelViewer_ = nullptr;
  QDockWidget* panelBasket_ = nullptr;
  TShellTreeView* shellTree_ = nullptr;
  TThumbView* thumbView_ = nullptr;
  TViewerPanel* viewerPanel_ = nullptr;
  TMainLayout* layout_ = nullptr;
  TMainCommands* commands_ = nullptr;
  std::unique_ptr<TActionManager> actions_;
  QLabel* statusPanel0_ = nullptr;
  QLabel* statusPanel1_ = nullptr;
  QProgressBar* gauge_ = nullptr;
  TFolderHistory history_;
  std::string currentFile_;
  bool mediaMode_ = false;
  bool recording_ = true;
  bool navigating_ = false;
  bool stateSaved_ = false;
  bool exiting_ = false;

  // file commands (FormMainFiles.cpp): the file clipboard, Copy To and Move To, Delete,
  // Rename, the selection, File Properties and the external editors.
 public:
  TFileClipboard* FileClipboard() const { return fileClipboard_; }

 private:
  void BindFileCommands();
  // The selected items of the thumbnail view as full paths, in view order; the parent-folder
  // item only when asked for.
  std::vector<std::string> SelectionList(bool withParent) const;
  void CutOrCopy(bool cut);
  void PasteClipboard();
  void CopyOrMoveTo(bool move);
  void DeleteSelection(bool permanently);
  void CopyFilenames();
  void ShowFileProperties();
  void EditExternal();
  bool FileKey(int key, Qt::KeyboardModifiers modifiers);
  TFileClipboard* fileClipboard_ = nullptr;
};

}  // namespace pixolet
