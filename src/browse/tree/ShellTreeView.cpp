/*
 * Builds a lazily read folder tree over the shell namespace. BuildRoot makes one top node for the
 * chosen root. Expanding a node reads its children through PopulateNode, or matches them again
 * through RefreshNode, and registers its folder with the notifier, whose reports reach
 * ShellChange. Nodes keep their own pidls and a folder bound on first use by FolderOf. Selection
 * changes reach the owner through OnChange unless quietChange_ is set. Label edits pass through
 * TRenameDelegate to EndLabelEdit, which renames in the shell before the text changes.
 */
#include "browse/tree/ShellTreeView.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <unordered_map>

#include "platform/log/Log.h"
#include "platform/shell/Mounts.h"
#include "platform/shell/PidlText.h"
#include "platform/shell/ShellFileNotifier.h"
#include "platform/shell/ShellIcons.h"
#include "platform/shell/SpecialFolders.h"

namespace pixolet {

namespace {

constexpr uint32_t kPopulateAttributes = 0xF4030000;
constexpr uint32_t kRefreshAttributes = 0xA0000000;

// Label edits end here: the rename must succeed before the text changes.
class TRenameDelegate : public QStyledItemDelegate {
 public:
  explicit TRenameDelegate(TShellTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}
  // The model write is replaced by EndLabelEdit, which sets the text itself only after the shell
  // rename succeeds, so a refused rename keeps the old label.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    const QString text = editor->property("text").toString();
    if (TShellTreeNode* node = tree_->NodeAt(index)) tree_->EndLabelEdit(node, text);
  }

 private:
  TShellTreeView* tree_;
};

// Shows the wait cursor for the object's lifetime, so every return path, including an exception,
// restores it.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Sets a guard flag for a scope and clears it on exit, even when an exception leaves. It sets
// false rather than the earlier value, so an inner guard on the same flag ends the outer one too.
struct Flag {
  bool& flag;
  explicit Flag(bool& f) : flag(f) { flag = true; }
  ~Flag() { flag = false; }
};

}  // namespace

// The enumerator's numeric value indexes the table, so the enumerators and table entries must stay
// in the same order; root must lie within the table.
int RootFolderCsidl(TShellRootFolder root) {
  static const int kCsidl[] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 16, 17,
                               18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 34, -1};
  return kCsidl[static_cast<int>(root)];
}

TShellTreeView::TShellTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(false);
  setUniformRowHeights(true);  // lets the view skip asking every node for its size and icon
  setIconSize(QSize(16, 16));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Editing starts from the platform's edit key or a click on the already selected node; edit()
  // below turns away nodes that cannot be renamed.
  setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  setItemDelegate(new TRenameDelegate(this));
  setAnimated(false);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  compressedColor_ = palette().color(QPalette::WindowText);
  // Created before BuildRoot, because expanding the root at the end of BuildRoot registers its
  // folder with the notifier.
  notifier_ = new TShellFileNotifier(this);
  notifier_->MergeEvents = true;
  notifier_->OnShellChange = [this](TShellFileNotifier*, TShellEventTypes events,
                                    const TShellPidlPair& pidls) {
    // Exceptions from answering a report are logged and stop here, so none leaves the notifier's
    // callback.
    try {
      ShellChange(events, pidls);
    } catch (const std::exception& e) {
      LogLine(std::string("Folder tree: ") + e.what());
    }
  };
  connect(this, &QTreeWidget::itemExpanded, this, &TShellTreeView::Expanded);
  connect(this, &QTreeWidget::itemCollapsed, this, &TShellTreeView::Collapsed);
  connect(this, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem*) { CurrentChanged(current); });
  desktop_ = TShellFolder::Desktop();
  BuildRoot();
}

TShellTreeView::~TShellTreeView() {
  building_ = true;  // no change reports while the nodes go
  clear();
}

TShellTreeNode* TShellTreeView::TopNode() const {
  return static_cast<TShellTreeNode*>(topLevelItem(0));
}

TShellTreeNode* TShellTreeView::Selected() const {
  return static_cast<TShellTreeNode*>(currentItem());
}

TShellTreeNode* TShellTreeView::NodeAt(const QModelIndex& index) const {
  return static_cast<TShellTreeNode*>(itemFromIndex(index));
}

void TShellTreeView::BuildRoot() {
  {
    // In this block building_ keeps CurrentChanged from reporting the selection changes that
    // clearing and adding nodes cause. Updates stay off until Updates' destructor, which also runs
    // when a root cannot be resolved and the error is thrown.
    Flag building(building_);
    setUpdatesEnabled(false);
    struct Updates {
      QWidget* w;
      ~Updates() { w->setUpdatesEnabled(true); }
    } updates{this};
    // Watches are released before clear() deletes the nodes that record them.
    for (int i = 0; i < topLevelItemCount(); ++i)
      ReleaseWatches(static_cast<TShellTreeNode*>(topLevelItem(i)));
    clear();
    Pidl root;
    if (rootFolder_ == TShellRootFolder::rCustom) {
      try {
        root = desktop_->ParseDisplayName(customRoot_);
      } catch (const EShellError&) {
        throw EShellError("Could not retrieve PIDL for custom folder");
      }
    } else {
      root = SHGetSpecialFolderLocation(RootFolderCsidl(rootFolder_));
      if (!root) throw EShellError("Could not retrieve PIDL for special folder");
    }
    auto* node = new TShellTreeNode;
    node->setText(0, QString::fromStdString(DisplayNameOf(root.get())));
    node->RelativePidl = ILClone(ILFindLastID(root.get()));
    Pidl parent = ILCloneParent(root.get());
    // The desktop itself, and any child of the desktop, get the desktop as parent folder; deeper
    // roots bind their parent pidl.
    node->ParentFolder = ILIsEmpty(root.get())     ? desktop_
                         : ILIsEmpty(parent.get()) ? desktop_
                                                   : TShellFolder::FromPidl(parent.get());
    node->Folder =
        rootFolder_ == TShellRootFolder::rDesktop ? desktop_ : TShellFolder::FromPidl(root.get());
    node->AbsolutePidl = std::move(root);
    // The root always shows an expand button, so the expansion below reads its children.
    node->SetHasChildren(true);
    if (!rootAlias_.isEmpty()) node->setText(0, rootAlias_);
    addTopLevelItem(node);
  }
  // Runs after building_ is cleared; Expanded populates the root and registers its folder with the
  // notifier.
  TopNode()->setExpanded(true);
}

// The folder is bound once and cached on the node: the desktop for an empty pidl, otherwise bound
// through the parent folder. When no folder results, EShellError is thrown, which Expanded logs.
ShellFolderPtr TShellTreeView::FolderOf(TShellTreeNode* node) {
  if (!node->Folder) {
    if (ILIsEmpty(node->AbsolutePidl.get()))
      node->Folder = desktop_;
    else if (node->ParentFolder)
      node->Folder = node->ParentFolder->BindToObject(node->RelativePidl.get());
  }
  if (!node->Folder) throw EShellError("Invalid Folder!");
  return node->Folder;
}

std::vector<Pidl> TShellTreeView::Enumerate(TShellTreeNode*, const ShellFolderPtr& folder) {
  std::vector<Pidl> items = folder->EnumObjects((folderTypes_ & 7) << 5);
  // Without ftIncludeSystem, items with no file-system path are dropped, the same rule
  // PassesFilter applies to one item.
  if (!(folderTypes_ & ftIncludeSystem))
    std::erase_if(items, [&](const Pidl& p) { return folder->ChildPath(p.get()).empty(); });
  return items;
}

// The node is returned unattached so callers can sort a batch before adding it. The relative pidl
// is joined to the parent's absolute pidl first and then moved into the node.
TShellTreeNode* TShellTreeView::NewChild(TShellTreeNode* parent, const ShellFolderPtr& folder,
                                         Pidl relative) {
  auto* node = new TShellTreeNode;
  node->setText(0, QString::fromStdString(folder->GetDisplayNameOf(relative.get(), SHGDN_NORMAL)));
  node->ParentFolder = folder;
  node->AbsolutePidl = ILCombine(parent->AbsolutePidl.get(), relative.get());
  node->RelativePidl = std::move(relative);
  if (checkmarks_) node->setCheckState(0, Qt::Unchecked);
  return node;
}

void TShellTreeView::PopulateNode(TShellTreeNode* node) {
  const ShellFolderPtr folder = FolderOf(node);
  std::vector<Pidl> items;
  try {
    // A failed enumeration is logged and leaves the node childless, so Expanded folds it again.
    items = Enumerate(node, folder);
  } catch (const EShellError& e) {
    LogLine(std::string("Folder tree: ") + e.what());
    return;
  }
  WaitCursor wait;
  QList<QTreeWidgetItem*> children;
  children.reserve(static_cast<qsizetype>(items.size()));
  for (Pidl& item : items) {
    const uint32_t a = folder->GetAttributesOf(item.get(), kPopulateAttributes).value_or(0);
    TShellTreeNode* child = NewChild(node, folder, std::move(item));
    if (a & SFGAO_LINK) child->OverlayIndex = kOverlayLink;
    if (a & SFGAO_SHARE) child->OverlayIndex = kOverlayShare;
    child->Compressed = a & SFGAO_COMPRESSED;
    // With non-folders listed, every child shows an expand button; otherwise only children the
    // shell marks as having subfolders show one.
    child->SetHasChildren((a & SFGAO_HASSUBFOLDER) || (folderTypes_ & ftNonFolders));
    children.append(child);
  }
  // Sorted before they join the tree: one insertion instead of a re-layout.
  std::stable_sort(
      children.begin(), children.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return CompareNodes(*static_cast<TShellTreeNode*>(a), *static_cast<TShellTreeNode*>(b)) < 0;
      });
  node->addChildren(children);
  // An empty folder loses its expand button.
  if (children.isEmpty()) node->SetHasChildren(false);
}

void TShellTreeView::RefreshNode(TShellTreeNode* node) {
  // A call made while a refresh is running returns at once.
  if (!node || refreshing_) return;
  Flag refreshing(refreshing_);
  const ShellFolderPtr folder = FolderOf(node);
  std::vector<Pidl> items;
  try {
    items = Enumerate(node, folder);
  } catch (const EShellError& e) {
    LogLine(std::string("Folder tree: ") + e.what());
    return;
  }
  WaitCursor wait;
  // Children are matched by their item bytes; a match keeps its node and its expansion.
  // The keys point into the listed items, which stay alive until the end.
  std::unordered_map<std::string_view, size_t> byItem;
  for (size_t i = 0; i < items.size(); ++i) byItem.emplace(FirstItemBytes(items[i].get()), i);
  std::vector<bool> kept(items.size(), false);
  // Walking backwards lets DeleteNode remove children without shifting the ones still to visit. A
  // second child matching an already kept item is deleted. Example: children A, B, B2, where B and
  // B2 have the same bytes and the listing holds A and B. B2 is seen first and kept, and B is
  // deleted.
  for (int i = node->childCount() - 1; i >= 0; --i) {
    TShellTreeNode* child = node->Child(i);
    auto it = byItem.find(FirstItemBytes(child->RelativePidl.get()));
    if (it == byItem.end() || kept[it->second])
      DeleteNode(child);
    else
      kept[it->second] = true;
  }
  QList<QTreeWidgetItem*> added;
  for (size_t i = 0; i < items.size(); ++i) {
    if (kept[i]) continue;
    Pidl& item = items[i];
    const uint32_t a = folder->GetAttributesOf(item.get(), kRefreshAttributes).value_or(0);
    TShellTreeNode* child = NewChild(node, folder, std::move(item));
    // The expand button follows the folder bit when non-folders are listed, and the has-subfolder
    // bit otherwise.
    child->SetHasChildren(folderTypes_ & ftNonFolders ? (a & SFGAO_FOLDER)
                                                      : (a & SFGAO_HASSUBFOLDER));
    added.append(child);
  }
  node->addChildren(added);
  if (node->childCount() == 0) node->SetHasChildren(false);
  // New children are appended unsorted; this one sort places kept and new nodes together.
  SortChildren(node);
}

void TShellTreeView::SortChildren(TShellTreeNode* node) {
  node->sortChildren(0, Qt::AscendingOrder);
}

int TShellTreeView::CompareNodes(const TShellTreeNode& a, const TShellTreeNode& b) const {
  // The top node has no parent folder and compares equal to anything. Otherwise the shell's order
  // decides, with the locale-aware label only as a tie-break.
  if (!a.ParentFolder) return 0;
  if (a.RelativePidl && b.RelativePidl) {
    const int r = a.ParentFolder->CompareIDs(0, a.RelativePidl.get(), b.RelativePidl.get());
    if (r != 0) return r;
  }
  return QString::localeAwareCompare(a.text(0), b.text(0));
}

void TShellTreeView::ReleaseWatches(TShellTreeNode* node) {
  if (!node) return;
  // Recurses through the whole subtree, so collapsed descendants that are still registered are
  // released too.
  if (node->Watched) notifier_->UnwatchFolder(node->AbsolutePidl.get());
  node->Watched = false;
  for (int i = 0; i < node->childCount(); ++i) ReleaseWatches(node->Child(i));
}

// True when node is the selected node or one of its ancestors.
bool TShellTreeView::HoldsSelection(const TShellTreeNode* node) const {
  for (QTreeWidgetItem* p = Selected(); p; p = p->parent())
    if (p == node) return true;
  return false;
}

void TShellTreeView::DeleteNode(TShellTreeNode* node, bool report) {
  // If the subtree holds the selection, the selection moves to the item above first. With report
  // false, quietChange_ hides that move from the owner; the earlier value is restored afterwards.
  if (HoldsSelection(node)) {
    const bool wasQuiet = quietChange_;
    quietChange_ = !report;
    setCurrentItem(itemAbove(node));
    quietChange_ = wasQuiet;
  }
  // Cleared so that data() and SetDropTarget never compare against a deleted node.
  if (dropTarget_ == node) dropTarget_ = nullptr;
  ReleaseWatches(node);
  delete node;
}

TShellTreeNode* TShellTreeView::FindNodeByPidl(PCItemIDList pidl) const {
  if (!pidl) return nullptr;
  // A linear walk over every node in the tree.
  for (QTreeWidgetItemIterator it(const_cast<TShellTreeView*>(this)); *it; ++it) {
    auto* node = static_cast<TShellTreeNode*>(*it);
    if (ILIsEqual(node->AbsolutePidl.get(), pidl)) return node;
  }
  return nullptr;
}

// Walks down from the top. At each level it scans siblings for the one whose pidl is a parent of
// the target, reads that node's children if none are read yet, and descends. It stops at an exact
// match, or when no sibling contains the target. Example: for a/b, child a contains it, its
// children are read, and the walk goes along them to b.
TShellTreeNode* TShellTreeView::LocateNode(PCItemIDList target) {
  TShellTreeNode* top = TopNode();
  if (!top || !target) return nullptr;
  if (ILIsEqual(top->AbsolutePidl.get(), target)) return top;
  TShellTreeNode* node = top->Child(0);
  while (node) {
    if (ILIsParent(node->AbsolutePidl.get(), target, false)) {
      if (ILIsEqual(node->AbsolutePidl.get(), target)) return node;
      // Only reads the children; it does not expand or watch the node. SelectAndShowAtTop opens
      // the chain afterwards.
      if (node->childCount() == 0) PopulateNode(node);
      node = node->Child(0);
    } else {
      TShellTreeNode* parent = node->ParentNode();
      const int next = parent->indexOfChild(node) + 1;
      node = next < parent->childCount() ? parent->Child(next) : nullptr;
    }
  }
  return nullptr;
}

void TShellTreeView::SelectAndShowAtTop(TShellTreeNode* node) {
  std::vector<TShellTreeNode*> chain;
  for (TShellTreeNode* p = node->ParentNode(); p; p = p->ParentNode()) chain.push_back(p);
  // Ancestors open from the top down, and each expansion refreshes and watches its folder.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->setExpanded(true);
  setCurrentItem(node);
  scrollToItem(node, QAbstractItemView::PositionAtTop);
}

void TShellTreeView::SelectPath(const std::string& path) {
  if (!TopNode()) return;
  // The path is parsed relative to the top node's folder; a parse failure is thrown to the caller.
  Pidl target = FolderOf(TopNode())->ParseDisplayName(path);
  if (TShellTreeNode* node = LocateNode(target.get())) SelectAndShowAtTop(node);
}

std::string TShellTreeView::PathOfNode(const TShellTreeNode* node) const {
  return node ? SHGetPathFromIDList(node->AbsolutePidl.get()) : std::string();
}

std::string TShellTreeView::SelectedPath() const {
  return PathOfNode(Selected());
}

std::string TShellTreeView::SelectedPidlText() const {
  return Selected() ? PidlToText(Selected()->AbsolutePidl.get()) : std::string();
}

void TShellTreeView::SelectPidlText(const std::string& text) {
  Pidl target = TextToPidl(text);
  if (TShellTreeNode* node = LocateNode(target.get())) SelectAndShowAtTop(node);
}

void TShellTreeView::EditSelected() {
  if (Selected()) editItem(Selected(), 0);
}

void TShellTreeView::InvalidateNode(TShellTreeNode* node) {
  if (!node) return;
  const QRect r = visualItemRect(node);
  // Repaints only a row that is laid out and visible.
  if (r.isValid() && viewport()->rect().intersects(r)) viewport()->update(r);
}

bool TShellTreeView::IsDriveRoot(const TShellTreeNode* node) const {
  return node && IsVolumeItem(node->AbsolutePidl.get());
}

bool TShellTreeView::DriveReadyForNode(const TShellTreeNode* node) const {
  // A mount of a non-/dev device other than / counts as ready without a probe; everything else is
  // asked through DriveReady.
  const std::string mountPoint = VolumeMountPoint(node->AbsolutePidl.get());
  // Network shares are not asked: a slow server would freeze the window.
  for (const TMountedVolume& v : MountedVolumes())
    if (v.mountPoint == mountPoint && v.device.rfind("/dev/", 0) != 0 && mountPoint != "/")
      return true;
  return DriveReady(mountPoint);
}

bool TShellTreeView::CanExpand(TShellTreeNode* node) {
  if (!node->HasChildren()) return false;
  // A drive root without a medium refuses to open and says so.
  if (IsDriveRoot(node) && !DriveReadyForNode(node)) {
    ShowError("No disk in drive");
    return false;
  }
  return true;
}

void TShellTreeView::Expanded(QTreeWidgetItem* item) {
  auto* node = static_cast<TShellTreeNode*>(item);
  bool allowed = CanExpand(node);
  if (allowed) {
    try {
      // A node read before matches its children against a fresh listing, keeping the expanded
      // ones; a node never read is populated.
      if (node->childCount() > 0)
        RefreshNode(node);
      else
        PopulateNode(node);
    } catch (const EShellError& e) {
      LogLine(std::string("Folder tree: ") + e.what());
      allowed = false;
    }
  }
  // A refused, failed or empty expansion is undone with signals blocked, so Collapsed does not run
  // for a node that was never watched.
  if (!allowed || node->childCount() == 0) {
    const QSignalBlocker block(this);
    node->setExpanded(false);
    return;
  }
  // The Watched flag keeps one folder from being registered twice.
  if (!node->Watched) {
    notifier_->WatchFolder(node->AbsolutePidl.get());
    node->Watched = true;
  }
  if (!background_.isNull()) viewport()->update();
}

void TShellTreeView::Collapsed(QTreeWidgetItem* item) {
  auto* node = static_cast<TShellTreeNode*>(item);
  // Collapsing stops the watch but keeps the children, which are matched again on the next
  // expansion.
  if (!node->Watched) return;
  notifier_->UnwatchFolder(node->AbsolutePidl.get());
  node->Watched = false;
}

void TShellTreeView::CurrentChanged(QTreeWidgetItem* current) {
  if (building_ || !current) return;
  auto* node = static_cast<TShellTreeNode*>(current);
  if (IsDriveRoot(node) && !DriveReadyForNode(node)) {
    // An empty drive is passed over in the direction the user was moving.
    QTreeWidgetItem* next = upKeyDown_ ? itemAbove(node) : itemBelow(node);
    if (next) setCurrentItem(next);
    return;
  }
  // quietChange_ is set only while DeleteNode moves the selection on a delete that should not be
  // reported.
  if (!quietChange_) DoChange(node);
}

void TShellTreeView::DoChange(TShellTreeNode* node) {
  if (OnChange) OnChange(this, node);
}

// Handles a click on the selected removable drive. A ready drive is re-read; an empty one loses
// its children, and the selection moves to the next row.
void TShellTreeView::ClickSelected() {
  TShellTreeNode* node = Selected();
  if (!IsDriveRoot(node)) return;
  const auto a = AttributesOf(node->AbsolutePidl.get(), SFGAO_REMOVABLE);
  if (!a || !(*a & SFGAO_REMOVABLE)) return;
  if (DriveReadyForNode(node)) {
    RefreshNode(node);
    return;
  }
  while (node->childCount() > 0) DeleteNode(node->Child(0));
  if (QTreeWidgetItem* next = itemBelow(node)) setCurrentItem(next);
}

void TShellTreeView::mouseReleaseEvent(QMouseEvent* event) {
  QTreeWidget::mouseReleaseEvent(event);
  // Checked after the base handling, so it acts only when the release lands on the item that is
  // current by then.
  if (itemAt(event->pos()) && itemAt(event->pos()) == currentItem()) ClickSelected();
}

bool TShellTreeView::CanEditNode(TShellTreeNode* node) const {
  // The top node has no parent node to rename it in.
  if (!node || !node->ParentNode() || IsDriveRoot(node) || !node->AbsolutePidl) return false;
  const auto a = AttributesOf(node->AbsolutePidl.get(), SFGAO_CANRENAME);
  return a && (*a & SFGAO_CANRENAME);
}

bool TShellTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Edits started in code with NoEditTriggers skip the check; every user trigger asks CanEditNode.
  if (trigger != QAbstractItemView::NoEditTriggers && !CanEditNode(NodeAt(index))) return false;
  return QTreeWidget::edit(index, trigger, event);
}

bool TShellTreeView::EndLabelEdit(TShellTreeNode* node, const QString& text) {
  if (text == node->text(0)) return false;  // unchanged: the shell is not asked
  if (options_ & tvoAllowRename) {
    // renaming_ stays set for the rest of this block, including the early returns.
    Flag renaming(renaming_);
    TShellTreeNode* parent = node->ParentNode();
    if (!parent || !node->ParentFolder) return false;
    Pidl renamed;
    try {
      renamed = node->ParentFolder->SetNameOf(node->RelativePidl.get(), text.toStdString(), 0x20);
    } catch (const EShellError& e) {
      LogLine(std::string("Rename failed: ") + e.what());
      ShowError(QString::fromStdString(e.what()));
      return false;
    }
    // Nodes below still name the old path: they are read again on the next expansion.
    const bool wasExpanded = node->isExpanded();
    ReleaseWatches(node);
    while (node->childCount() > 0) DeleteNode(node->Child(0), false);
    node->RelativePidl = std::move(renamed);
    node->AbsolutePidl = ILCombine(parent->AbsolutePidl.get(), node->RelativePidl.get());
    // Cleared so that FolderOf binds the folder again under the new name.
    node->Folder = nullptr;
    // The button is restored so the children are read again on the next expansion.
    node->SetHasChildren(true);
    if (wasExpanded) {
      const QSignalBlocker block(this);
      // Folded with signals blocked, since its watches are already released and Collapsed must not
      // unwatch again.
      node->setExpanded(false);
    }
  }
  // Without tvoAllowRename, only the label changes; the shell item keeps its name.
  node->setText(0, text);
  node->ResetIcons();
  if (OnEdited) OnEdited(this, node, text);
  if (node == Selected()) DoChange(node);
  return true;
}

void TShellTreeView::keyPressEvent(QKeyEvent* event) {
  TShellTreeNode* node = Selected();
  // "k" expands the selected node; "m" folds it and every node below it.
  if (node && event->text() == "k") {
    node->setExpanded(true);
    return;
  }
  if (node && event->text() == "m") {
    // Collects the branch breadth-first, then folds it from the end, so deeper nodes close before
    // their parents. Example: node N with child C and grandchild G is collected as N, C, G and
    // folded as G, C, N.
    std::vector<TShellTreeNode*> branch{node};
    for (size_t i = 0; i < branch.size(); ++i)
      for (int c = 0; c < branch[i]->childCount(); ++c) branch.push_back(branch[i]->Child(c));
    for (auto it = branch.rbegin(); it != branch.rend(); ++it) (*it)->setExpanded(false);
    return;
  }
  // Flag clears upKeyDown_ when this method returns; the next line decides its value for the base
  // key handling.
  Flag up(upKeyDown_);
  upKeyDown_ = event->key() == Qt::Key_Up;
  QTreeWidget::keyPressEvent(event);
}

void TShellTreeView::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  // Repaints the selected row when focus returns to the view.
  InvalidateNode(Selected());
}

QString TShellTreeView::InfoTip(const TShellTreeNode* node) const {
  const std::string path = PathOfNode(node);
  // An item without a file-system path shows its label as the tip.
  if (path.empty()) return node->text(0);
  const QFileInfo info(QString::fromStdString(path));
  return QString("Location: %1\nDate modified: %2")
      .arg(info.absolutePath(), QLocale().toString(info.lastModified(), QLocale::ShortFormat));
}

void TShellTreeView::ShowError(const QString& text) {
  QMessageBox::critical(this, QApplication::applicationName(), text, QMessageBox::Ok);
}

}  // namespace pixolet
