// The folder tree's context menu: the item's verbs, with "rename" turned into label editing.

#include <QContextMenuEvent>
#include <QMenu>

#include "browse/tree/ShellTreeView.h"
#include "platform/log/Log.h"
#include "platform/shell/ShellContextMenu.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

void TShellTreeView::contextMenuEvent(QContextMenuEvent* event) {
  auto* node = static_cast<TShellTreeNode*>(itemAt(event->pos()));
  // Without the tvoContextMenu option, or away from any node, the base view handles the event.
  if (!(options_ & tvoContextMenu) || !node) {
    QTreeWidget::contextMenuEvent(event);
    return;
  }
  // Rename is offered only for the selected node, because EditSelected edits the selection rather
  // than the node clicked.
  const bool canRename = node == Selected() && CanEditNode(node);
  // The node stays highlighted while its menu is up.
  dropTarget_ = node;
  InvalidateNode(node);
  const std::string verb = ExecContextMenu(node, event->globalPos(), canRename);
  if (dropTarget_) InvalidateNode(dropTarget_);
  dropTarget_ = nullptr;
  if (verb.empty()) return;
  // The rename verb goes to label editing and never to the shell when the node can be edited.
  if (EqualsIgnoreCase(verb, "rename") && canRename) {
    EditSelected();
    return;
  }
  bool execute = true;
  // The owner may cancel by clearing execute. It hears csAfter even when the command threw, since
  // the error is logged and shown here.
  if (OnContextCommand) OnContextCommand(this, verb, TShellCommandStatus::csBefore, execute);
  if (!execute) return;
  try {
    InvokeCommand(node, verb);
  } catch (const EShellError& e) {
    LogLine(std::string("Context command: ") + e.what());
    ShowError(QString::fromStdString(e.what()));
  }
  if (OnContextCommand) OnContextCommand(this, verb, TShellCommandStatus::csAfter, execute);
}

std::string TShellTreeView::ExecContextMenu(TShellTreeNode* node, const QPoint& globalPos,
                                            bool canRename) {
  const std::string path = PathOfNode(node);
  const uint32_t attributes =
      AttributesOf(node->AbsolutePidl.get(), SFGAO_FOLDER | SFGAO_CANRENAME).value_or(0);
  const auto items = ShellMenuItems(path, attributes, canRename);
  if (items.empty()) return {};  // no menu for items without a path
  QMenu menu(this);
  FillShellMenu(menu, items);
  const QAction* chosen = menu.exec(globalPos);
  return chosen ? chosen->data().toString().toStdString() : std::string();
}

void TShellTreeView::InvokeCommand(TShellTreeNode* node, const std::string& verb) {
  InvokeShellVerb(verb, PathOfNode(node), window());
}

}  // namespace pixolet
