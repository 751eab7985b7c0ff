// The tool actions in the main window: the registry and its six actions, the Tools menu built
// from it, the Print commands and the Slideshow button that run actions by index, and the
// slideshow a double click on a file starts. Actions whose tool is not built stay disabled.

#include <QAction>
#include <QIcon>
#include <QMenu>

#include "Graphs/Viewers/ZImageView.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "tools/ActionFiles.h"
#include "tools/ToolActions.h"
#include "tools/print/PrintImage.h"

namespace pixolet {

namespace {

std::vector<TViewEntry> ViewEntries(const TThumbView& view) {
  std::vector<TViewEntry> entries;
  entries.reserve(static_cast<size_t>(view.ItemCount()));
  for (int i = 0; i < view.ItemCount(); ++i) {
    const TThumbItem& item = view.Items(i);
    entries.push_back({item.Name, item.IsDirectory, item.Selected});
  }
  return entries;
}

}  // namespace

void TFormMain::CreateToolActions() {
  actions_ = std::make_unique<TActionManager>();
  RegisterToolActions(*actions_);

  // Inserted at the top from the last to the first: the menu lists them in index order, above
  // its separator and "&Settings ...".
  QMenu* tools = commands_->Menu("ToolsMenu");
  QAction* separator = tools->actions().value(0);
  for (int index = actions_->Count() - 1; index >= 0; --index) {
    const TActionItem& item = actions_->Item(index);
    auto* action = new QAction(QString::fromStdString(LiteralMenuCaption(item.Caption)), this);
    action->setObjectName(QString("ToolAction%1").arg(index));
    action->setData(index);
    const QString icon = QString::fromStdString(item.IconName);
    action->setIcon(QIcon::fromTheme(icon, BundledIcon(icon)));
    action->setToolTip(QString::fromStdString(item.Hint));
    action->setStatusTip(QString::fromStdString(item.Hint));
    action->setEnabled(item.Built());
    connect(action, &QAction::triggered, this, [this, index] { RunAction(index); });
    tools->insertAction(tools->actions().value(0), action);
  }
  if (separator && separator->isSeparator()) separator->setVisible(actions_->Count() > 0);

  // The File menu's and the pop-up's Print and the toolbar's buttons run actions by index too.
  for (const auto& [command, index] :
       {std::pair{"Print", kActionPrint}, std::pair{"Slideshow", kActionSlideshow}}) {
    const int tag = index;
    commands_->Bind(
        command, [this, tag] { RunAction(tag); },
        [this, tag] { return actions_->Item(tag).Built(); });
  }
  thumbView_->OnItemDblClick = [this](TThumbView*, int index) { RunSlideshowFrom(index); };
}

void TFormMain::RunAction(int index) {
  if (PrintsShownImage(currentFile_)) {
    // Only the zooming view reads these formats: its picture goes to the printer instead.
    if (TZImageView* view = viewerPanel_->ZoomView()) PrintBitmap(view->Picture(), this);
    return;
  }
  if (thumbView_->ItemCount() == 0 || index < 0 || index >= actions_->Count()) return;
  actions_->Execute(index, ActionFileList(ViewEntries(*thumbView_), thumbView_->FolderPath(),
                                          actions_->Item(index).Kinds));
}

void TFormMain::RunSlideshowFrom(int) {
  const TActionItem& slideshow = actions_->Item(kActionSlideshow);
  if (!slideshow.Built()) return;
  actions_->Execute(kActionSlideshow, SlideshowFileList(ViewEntries(*thumbView_),
                                                        thumbView_->FolderPath(), slideshow.Kinds));
}

}  // namespace pixolet
