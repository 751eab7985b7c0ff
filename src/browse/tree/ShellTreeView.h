#pragma once
// TShellTreeView: the folder tree. It shows the shell namespace from a root (the Desktop by
// default), reads a node's children on first expansion and merges them on later ones, keeps
// itself current through TShellFileNotifier, renames by label editing, offers the item's
// context menu and reports the selected folder through OnChange. With tvoDragDrop the selected
// folder can be dragged out (as a file URL) and drops on nodes are offered to the owner through
// OnDragOver and OnDragDrop (ShellTreeDrag.cpp). User-interface thread only.
//
// Errors: a node whose folder cannot be bound raises EShellError "Invalid Folder!"; a custom
// root that cannot be parsed "Could not retrieve PIDL for custom folder"; a special folder with
// no place on this system "Could not retrieve PIDL for special folder".

#include <QPixmap>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "browse/tree/ShellTreeNode.h"
#include "platform/shell/ShellEvents.h"

class QDropEvent;

namespace pixolet {

class TShellFileNotifier;
struct TShellPidlPair;

enum class TShellRootFolder {
  rDesktop,
  rPrograms,
  rControlPanel,
  rPrinters,
  rPersonal,
  rFavorites,
  rStartup,
  rRecent,
  rSendTo,
  rBitBucket,
  rStartMenu,
  rDesktopDirectory,
  rDrives,
  rNetwork,
  rNetworkNeighborhood,
  rFonts,
  rTemplates,
  rCommonStartMenu,
  rCommonPrograms,
  rCommonStartup,
  rCommonDesktopDirectory,
  rAppData,
  rPrinterNeighborhood,
  rHistory,
  rCustom,
};
// The CSIDL of each root folder (-1 for rCustom).
int RootFolderCsidl(TShellRootFolder root);

enum TShellFolderType : unsigned {
  ftFolders = 1,
  ftNonFolders = 2,
  ftIncludeHidden = 4,
  ftIncludeSystem = 8
};
using TShellFolderTypes = unsigned;

enum TShellETVOption : unsigned {
  tvoContextMenu = 1,
  tvoAllowRename = 2,
  tvoAllowDelete = 4,
  tvoAllowCopy = 8,
  tvoAllowCut = 16,
  tvoAllowPaste = 32,
  tvoAllowExecute = 64,
  tvoDragDrop = 128,
};
using TShellETVOptions = unsigned;

enum class TShellCommandStatus { csBefore, csAfter };

class TShellTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  using ChangeEvent = std::function<void(TShellTreeView* sender, TShellTreeNode* node)>;
  using ContextCommandEvent = std::function<void(TShellTreeView* sender, const std::string& command,
                                                 TShellCommandStatus status, bool& execute)>;
  using EditedEvent =
      std::function<void(TShellTreeView* sender, TShellTreeNode* node, const QString& text)>;
  // (sender, the drag, x, y in viewport coordinates, accept): the owner sets the event's drop
  // action and Accept; the node under the point is highlighted while it is accepted.
  using DragOverEvent =
      std::function<void(TShellTreeView* sender, QDropEvent* source, int X, int Y, bool& Accept)>;
  // The owner accepts the drop (with its action) or ignores it.
  using DragDropEvent =
      std::function<void(TShellTreeView* sender, QDropEvent* source, int X, int Y)>;

  explicit TShellTreeView(QWidget* parent = nullptr);
  ~TShellTreeView() override;

  // Properties.
  TShellRootFolder RootFolder() const { return rootFolder_; }
  void SetRootFolder(TShellRootFolder root);
  const std::string& CustomRootDirectory() const { return customRoot_; }
  void SetCustomRootDirectory(const std::string& path);
  const QString& RootAlias() const { return rootAlias_; }
  void SetRootAlias(const QString& alias);
  TShellFolderTypes FolderTypes() const { return folderTypes_; }
  void SetFolderTypes(TShellFolderTypes types);
  TShellETVOptions Options() const { return options_; }
  void SetOptions(TShellETVOptions options);
  bool AutoRefresh() const;
  void SetAutoRefresh(bool on);
  QColor CompressedColor() const { return compressedColor_; }
  void SetCompressedColor(const QColor& color);
  const QPixmap& Background() const { return background_; }
  void SetBackground(const QPixmap& picture);
  bool ScrollBars() const { return scrollBars_; }
  void SetScrollBars(bool on);
  bool Checkmarks() const { return checkmarks_; }
  void SetCheckmarks(bool on);
  bool InfoTips() const { return infoTips_; }
  void SetInfoTips(bool on) { infoTips_ = on; }

  ChangeEvent OnChange;
  ContextCommandEvent OnContextCommand;
  EditedEvent OnEdited;
  DragOverEvent OnDragOver;
  DragDropEvent OnDragDrop;

  // Operations.
  std::string SelectedPath() const;
  std::string PathOfNode(const TShellTreeNode* node) const;
  void SelectPath(const std::string& path);
  void RefreshNode(TShellTreeNode* node);
  TShellTreeNode* FindNodeByPidl(PCItemIDList pidl) const;
  std::string SelectedPidlText() const;
  void SelectPidlText(const std::string& text);
  void EditSelected();

  virtual void PopulateNode(TShellTreeNode* node);
  virtual void InvalidateNode(TShellTreeNode* node);

  TShellTreeNode* TopNode() const;
  TShellTreeNode* NodeAt(const QModelIndex& index) const;
  // The node at a point of the viewport, or nil.
  TShellTreeNode* NodeAtPoint(int x, int y) const;
  // The node shown as drop target (during a drag, or while its context menu is up), or nil.
  TShellTreeNode* DropTarget() const { return dropTarget_; }
  TShellTreeNode* Selected() const;
  // The folder of a node, bound on first use; throws "Invalid Folder!".
  ShellFolderPtr FolderOf(TShellTreeNode* node);
  TShellFileNotifier& Notifier() { return *notifier_; }
  bool IsDriveRoot(const TShellTreeNode* node) const;
  // Rebuilds the tree from the root.
  void BuildRoot();
  // The handler the notifier calls (public so the steps can be driven directly).
  void ShellChange(TShellEventTypes events, const TShellPidlPair& pidls);
  // Ends a label edit: renames through the parent folder first, then takes the text.
  bool EndLabelEdit(TShellTreeNode* node, const QString& text);

 protected:
  // Shows an error box ("No disk in drive", a failed rename); tests replace it.
  virtual void ShowError(const QString& text);
  // Runs the context menu of a node at a screen position; returns the chosen verb.
  virtual std::string ExecContextMenu(TShellTreeNode* node, const QPoint& globalPos,
                                      bool canRename);
  // Carries out a verb of the context menu.
  virtual void InvokeCommand(TShellTreeNode* node, const std::string& verb);

  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // ShellTreeDrag.cpp
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class TShellTreeNode;
  void Expanded(QTreeWidgetItem* item);
  void Collapsed(QTreeWidgetItem* item);
  bool CanExpand(TShellTreeNode* node);
  void CurrentChanged(QTreeWidgetItem* current);
  void DoChange(TShellTreeNode* node);
  void ClickSelected();
  TShellTreeNode* NewChild(TShellTreeNode* parent, const ShellFolderPtr& folder, Pidl relative);
  std::vector<Pidl> Enumerate(TShellTreeNode* node, const ShellFolderPtr& folder);
  bool PassesFilter(PCItemIDList absolute) const;
  void SortChildren(TShellTreeNode* node);
  // Deletes a node; a selection on it or below moves to the node above first (reported when
  // `report`).
  void DeleteNode(TShellTreeNode* node, bool report = true);
  // The node is selected or lies above the selected one.
  bool HoldsSelection(const TShellTreeNode* node) const;
  bool CanEditNode(TShellTreeNode* node) const;
  void ReleaseWatches(TShellTreeNode* node);
  TShellTreeNode* LocateNode(PCItemIDList target);
  void SelectAndShowAtTop(TShellTreeNode* node);
  bool DriveReadyForNode(const TShellTreeNode* node) const;
  int CompareNodes(const TShellTreeNode& a, const TShellTreeNode& b) const;
  QString InfoTip(const TShellTreeNode* node) const;
  void ChangeRenamed(TShellEventTypes events, const TShellPidlPair& pidls);
  void ChangeRemoved(TShellEventTypes events, const TShellPidlPair& pidls);
  void ChangeAdded(TShellEventTypes events, const TShellPidlPair& pidls);
  void ChangeMedia(TShellEventTypes events, const TShellPidlPair& pidls);
  void ChangeContents(TShellEventTypes events, const TShellPidlPair& pidls);
  // ShellTreeDrag.cpp
  void DragOver(QDragMoveEvent* event);
  void SetDropTarget(TShellTreeNode* node);

  TShellRootFolder rootFolder_ = TShellRootFolder::rDesktop;
  std::string customRoot_;
  QString rootAlias_;
  TShellFolderTypes folderTypes_ = ftFolders | ftIncludeSystem;
  TShellETVOptions options_ = 0;
  QColor compressedColor_;
  QPixmap background_;
  bool scrollBars_ = true;
  bool checkmarks_ = false;
  bool infoTips_ = false;
  TShellFileNotifier* notifier_;
  ShellFolderPtr desktop_;
  bool refreshing_ = false;
  bool renaming_ = false;
  bool upKeyDown_ = false;
  bool building_ = false;
  bool quietChange_ = false;
  TShellTreeNode* dropTarget_ = nullptr;
};

}  // namespace pixolet
