// Drag and drop between the main window's controls and with the desktop's file managers. Drops
// on a folder-tree node or a folder item of the thumbnail view move (Ctrl: copy) the dragged
// files into that folder, by the rules of DropRules.h, and the views follow as each kind of drag
// asks; another program's files dropped anywhere else open their folder (DropFiles). Our own
// drags are refused everywhere else. The file operation runs after the drop has returned, so
// that the dragging program is not kept waiting for its answer.

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTimer>
#include <filesystem>
#include <utility>

#include "Graphs/Viewers/ZImageView.h"
#include "app/DropRules.h"
#include "app/FormMain.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "files/FileCommands.h"
#include "platform/log/Log.h"
#include "platform/shell/PidlText.h"
#include "platform/shell/ShellFolder.h"
#include "widgets/FileDrag.h"

namespace pixolet {

// What a drop does: nothing (refused), open the files' folder, or move or copy them into a
// folder.
struct TDropPlan {
  TDragOrigin Origin = TDragOrigin::Outside;
  TDropAction Action = TDropAction::None;
  bool Open = false;
  std::vector<std::string> Files;
  std::string Folder;
  // A tree node as target: its list and, for a folder of the tree, its old parent's (as PIDL
  // text: the nodes may change while the operation runs).
  std::string NodePidl;
  std::string OldParentPidl;
  // A thumbnail item as target: its name.
  std::string ItemName;
};

namespace {

bool IsBelow(const TShellTreeNode* node, const TShellTreeNode* ancestor) {
  if (!ancestor) return false;
  for (const TShellTreeNode* p = node ? node->ParentNode() : nullptr; p; p = p->ParentNode())
    if (p == ancestor) return true;
  return false;
}

// The tree's folder may leave its parent: a folder entry the user may rename (never Home,
// Computer, a volume or the Desktop).
bool Movable(const TShellTreeView& tree, const TShellTreeNode* node) {
  if (!node || !node->ParentNode() || tree.IsDriveRoot(node) || !node->AbsolutePidl) return false;
  const auto a = AttributesOf(node->AbsolutePidl.get(), SFGAO_CANRENAME);
  return a && (*a & SFGAO_CANRENAME);
}

TDropAction ActionOf(Qt::DropAction action) {
  switch (action) {
    case Qt::MoveAction:
      return TDropAction::Move;
    case Qt::CopyAction:
      return TDropAction::Copy;
    default:
      return TDropAction::None;
  }
}

TDropAction ChooseAction(const QDropEvent* event, TDragOrigin origin) {
  const Qt::KeyboardModifiers keys = event->modifiers();
  const Qt::DropActions possible = event->possibleActions();
  return ChooseDropAction(origin != TDragOrigin::Outside, keys & Qt::ControlModifier,
                          keys & Qt::ShiftModifier, ActionOf(event->proposedAction()),
                          possible & Qt::MoveAction, possible & Qt::CopyAction);
}

// Sets the action the drop will be answered with; false when it is refused. Opening a folder
// is answered as a copy, so that no program removes its files after it.
bool Offer(QDropEvent* event, const TDropPlan& plan) {
  if (plan.Open) {
    event->setDropAction(event->possibleActions() & Qt::CopyAction ? Qt::CopyAction
                                                                   : event->proposedAction());
    return true;
  }
  if (plan.Action == TDropAction::None) return false;
  event->setDropAction(plan.Action == TDropAction::Copy ? Qt::CopyAction : Qt::MoveAction);
  return true;
}

// An outside drag over a place that is no folder: it opens the files' folder, as before.
TDropPlan OpenPlan(const QDropEvent* event) {
  TDropPlan plan;
  plan.Files = DraggedFiles(event->mimeData());
  plan.Open = !plan.Files.empty();
  return plan;
}

// The selected items of the view (".." left out): their names and full paths.
void SelectedItems(const TThumbView& view, std::vector<std::string>& names,
                   std::vector<std::string>& paths) {
  for (int i = 0; i < view.ItemCount(); ++i) {
    const TThumbItem& item = view.Items(i);
    if (!item.Selected || item.Name == "..") continue;
    names.push_back(item.Name);
    paths.push_back(view.ItemPath(i));
  }
}

TShellTreeNode* NodeOfPidlText(TShellTreeView& tree, const std::string& text) {
  if (text.empty()) return nullptr;
  try {
    return tree.FindNodeByPidl(TextToPidl(text).get());
  } catch (const std::exception&) {
    return nullptr;
  }
}

TShellTreeNode* ChildWithPath(const TShellTreeView& tree, TShellTreeNode* node,
                              const std::string& path) {
  for (int i = 0; node && i < node->childCount(); ++i)
    if (tree.PathOfNode(node->Child(i)) == path) return node->Child(i);
  return nullptr;
}

}  // namespace

void TFormMain::CreateDragAndDrop() {
  shellTree_->SetOptions(shellTree_->Options() | tvoDragDrop);
  shellTree_->OnDragOver = [this](TShellTreeView*, QDropEvent* event, int x, int y, bool& accept) {
    accept = Offer(event, PlanNodeDrop(event, x, y));
  };
  shellTree_->OnDragDrop = [this](TShellTreeView*, QDropEvent* event, int x, int y) {
    AcceptDrop(event, PlanNodeDrop(event, x, y));
  };
  thumbView_->OnDragOver = [this](TThumbView*, QDropEvent* event, int x, int y, bool& accept) {
    accept = Offer(event, PlanItemDrop(event, x, y));
  };
  thumbView_->OnDragDrop = [this](TThumbView*, QDropEvent* event, int x, int y) {
    AcceptDrop(event, PlanItemDrop(event, x, y));
  };
}

std::vector<std::string> TFormMain::GatherDraggedFiles(const QDropEvent* event,
                                                       TDropPlan& plan) const {
  std::vector<std::string> names;  // the thumbnail view's selected names
  switch (plan.Origin) {
    case TDragOrigin::Tree:
      plan.Files = {shellTree_->SelectedPath()};
      break;
    case TDragOrigin::Thumbs:
      SelectedItems(*thumbView_, names, plan.Files);
      break;
    case TDragOrigin::Viewer:
      plan.Files = {viewerPanel_->ZoomView()->FileName()};
      break;
    case TDragOrigin::Outside:
      plan.Files = DraggedFiles(event->mimeData());
      break;
  }
  return names;
}

TDropPlan TFormMain::PlanNodeDrop(const QDropEvent* event, int x, int y) const {
  const TDragOrigin origin = DragOriginOf(event->mimeData());
  TShellTreeNode* node = shellTree_->NodeAtPoint(x, y);
  if (!node) return origin == TDragOrigin::Outside ? OpenPlan(event) : TDropPlan{};
  TShellTreeNode* selected = shellTree_->Selected();
  const TNodeTarget target{shellTree_->PathOfNode(node), node == selected, IsBelow(node, selected)};
  TDropPlan plan;
  plan.Origin = origin;
  plan.Folder = target.Path;
  plan.NodePidl = PidlToText(node->AbsolutePidl.get());
  const std::vector<std::string> names = GatherDraggedFiles(event, plan);
  bool accepted = false;
  switch (origin) {
    case TDragOrigin::Tree:
      if (selected && selected->ParentNode())
        plan.OldParentPidl = PidlToText(selected->ParentNode()->AbsolutePidl.get());
      accepted = TreeToNodeAccepted(target, plan.Files[0], Movable(*shellTree_, selected));
      break;
    case TDragOrigin::Thumbs:
      accepted = ThumbsToNodeAccepted(target, thumbView_->FolderPath(), names);
      break;
    case TDragOrigin::Viewer:
      accepted = ViewerToNodeAccepted(target, plan.Files[0]);
      break;
    case TDragOrigin::Outside:
      accepted = OutsideToFolderAccepted(target.Path, plan.Files);
      break;
  }
  if (accepted) plan.Action = ChooseAction(event, origin);
  return plan;
}

TDropPlan TFormMain::PlanItemDrop(const QDropEvent* event, int x, int y) const {
  const TDragOrigin origin = DragOriginOf(event->mimeData());
  const int index = thumbView_->HitTest(x, y);
  if (index < 0 || !thumbView_->Items(index).IsDirectory)
    return origin == TDragOrigin::Outside ? OpenPlan(event) : TDropPlan{};
  const TThumbItem& item = thumbView_->Items(index);
  const TItemTarget target{thumbView_->ItemPath(index), item.IsDirectory, item.Selected};
  TDropPlan plan;
  plan.Origin = origin;
  plan.Folder = target.Path;
  plan.ItemName = item.Name;
  const std::vector<std::string> names = GatherDraggedFiles(event, plan);
  bool accepted = false;
  switch (origin) {
    case TDragOrigin::Tree:  // a folder of the tree never goes onto an item
      break;
    case TDragOrigin::Thumbs:
      accepted = ThumbsToItemAccepted(target, thumbView_->FolderPath(), names);
      break;
    case TDragOrigin::Viewer:
      accepted = ViewerToItemAccepted(target, plan.Files[0]);
      break;
    case TDragOrigin::Outside:
      accepted = OutsideToFolderAccepted(target.Path, plan.Files);
      break;
  }
  if (accepted) plan.Action = ChooseAction(event, origin);
  return plan;
}

void TFormMain::AcceptDrop(QDropEvent* event, const TDropPlan& plan) {
  if (!Offer(event, plan)) return;
  event->accept();
  QTimer::singleShot(0, this, [this, plan] { CarryOutDrop(plan); });
}

void TFormMain::CarryOutDrop(const TDropPlan& plan) {
  if (plan.Open) return DropFiles(plan.Files);
  switch (plan.Origin) {
    case TDragOrigin::Tree:
      return MoveTreeFolder(plan);
    case TDragOrigin::Viewer:
      return MoveViewedFile(plan);
    case TDragOrigin::Thumbs:
    case TDragOrigin::Outside:
      return MoveIntoFolder(plan);
  }
}

bool TFormMain::TransferFiles(const TDropPlan& plan, TFilesDone* done) {
  return plan.Action == TDropAction::Copy ? CopyFilesTo(plan.Files, plan.Folder, this, done)
                                          : MoveFilesTo(plan.Files, plan.Folder, this, done);
}

// The tree follows the folder itself: its notices and its change event are off meanwhile, then
// it shows the folder at its new place and the window follows the tree.
void TFormMain::MoveTreeFolder(const TDropPlan& plan) {
  shellTree_->SetAutoRefresh(false);
  auto onChange = std::exchange(shellTree_->OnChange, nullptr);
  TFilesDone done;
  TransferFiles(plan, &done);
  try {
    shellTree_->RefreshNode(NodeOfPidlText(*shellTree_, plan.NodePidl));
    shellTree_->RefreshNode(NodeOfPidlText(*shellTree_, plan.OldParentPidl));
    shellTree_->SelectPath(done.empty() ? plan.Files[0] : done[0].second);
  } catch (const std::exception& e) {
    LogLine(std::string("Folder drop: ") + e.what());
  }
  shellTree_->OnChange = std::move(onChange);
  shellTree_->SetAutoRefresh(true);
  FolderChanged(TFolderSource::Tree);
}

void TFormMain::MoveIntoFolder(const TDropPlan& plan) {
  TransferFiles(plan, nullptr);
  try {
    TShellTreeNode* selected = shellTree_->Selected();
    if (!plan.NodePidl.empty()) {
      shellTree_->RefreshNode(selected);
      shellTree_->RefreshNode(NodeOfPidlText(*shellTree_, plan.NodePidl));
    } else if (selected) {
      // The folder item's node shows what came in: its parent opened, it marked and opened.
      selected->setExpanded(true);
      TShellTreeNode* node = plan.ItemName == ".."
                                 ? selected->ParentNode()
                                 : ChildWithPath(*shellTree_, selected, plan.Folder);
      if (node) {
        node->SetHasChildren(true);
        if (node->isExpanded())
          shellTree_->RefreshNode(node);
        else
          node->setExpanded(true);
      }
    }
  } catch (const std::exception& e) {
    LogLine(std::string("Drop: ") + e.what());
  }
  thumbView_->RemoveMissingItems();
}

void TFormMain::MoveViewedFile(const TDropPlan& plan) {
  TFilesDone done;
  TransferFiles(plan, &done);
  // A moved file is shown at its new place; a copy leaves the view where it is.
  if (plan.Action == TDropAction::Move && !done.empty()) OpenPath(done[0].second);
}

// ---- The rest of the window: other programs' files open their folder ----

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
  dragMoveEvent(event);
}

// Another program's drag opens its folder here, except over the tree and the thumbnail view:
// a drag they refused comes here too (Qt offers it to the parents), and their answer stands.
bool TFormMain::OpensHere(QDropEvent* event) const {
  QWidget* under = childAt(event->position().toPoint());
  const bool overViews = under && (under == shellTree_ || shellTree_->isAncestorOf(under) ||
                                   under == thumbView_ || thumbView_->isAncestorOf(under));
  return !overViews && DragOriginOf(event->mimeData()) == TDragOrigin::Outside &&
         Offer(event, OpenPlan(event));
}

void TFormMain::dragMoveEvent(QDragMoveEvent* event) {
  if (OpensHere(event))
    event->accept();
  else
    event->ignore();
}

void TFormMain::dropEvent(QDropEvent* event) {
  if (!OpensHere(event)) return event->ignore();
  event->accept();
  DropFiles(DraggedFiles(event->mimeData()));
}

}  // namespace pixolet
