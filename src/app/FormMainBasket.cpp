// The file basket in the main window: made into the "Panel Basket" dock, filled with the tool
// actions (the last one used chosen again), fed by drops from the folder tree, the thumbnail
// view, the viewer and the desktop's file managers and by "Add to Basket", and running the
// chosen tool on the files it handles.

#include <QDockWidget>
#include <QDropEvent>
#include <QIcon>

#include "Graphs/Viewers/ZImageView.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "app/ViewerPanel.h"
#include "browse/scan/ThumbMaker.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "files/FileBasket.h"
#include "settings/Config.h"
#include "tools/ActionManager.h"
#include "widgets/FileDrag.h"

namespace pixolet {

void TFormMain::CreateFileBasket() {
  fileBasket_ = new TFileBasket(panelBasket_);
  // A few rows of names at least: a site never squeezes the basket to nothing.
  fileBasket_->setMinimumHeight(60);
  panelBasket_->setWidget(fileBasket_);
  fileBasket_->MakePreview = [](TBitmap& bitmap, const std::string& file, int w, int h) {
    MakeThumbnail(bitmap, file, w, h);
  };
  fileBasket_->OnBasketDragOver = [this](TFileBasket*, QDropEvent* event, bool& accept) {
    accept = !BasketDropFiles(event).empty();
  };
  fileBasket_->OnBasketDragDrop = [this](TFileBasket* basket, QDropEvent* event) {
    basket->AddPaths(BasketDropFiles(event));
  };
  fileBasket_->OnBasketExecute = [this](TFileBasket* basket, int index) {
    if (index < 0 || !actions_) return;
    actions_->Execute(index, basket->FilesForAction());
  };
  // The pop-up's item: its command is the name without "Pop".
  commands_->Bind(
      "AddToBasket",
      [this] {
        panelBasket_->show();
        fileBasket_->AddPath(currentFile_);
      },
      [this] { return !currentFile_.empty(); });
}

void TFormMain::FillBasketActions() {
  for (int i = 0; i < actions_->Count(); ++i) {
    const TActionItem& item = actions_->Item(i);
    const QString icon = QString::fromStdString(item.IconName);
    fileBasket_->AddAction(item.Caption, QIcon::fromTheme(icon, BundledIcon(icon)), item.Kinds,
                           item.Built());
  }
  fileBasket_->SetActionIndex(Config.LastAction < actions_->Count() ? Config.LastAction : 0);
}

// What a drag brings to the basket: the tree's selected folder, the thumbnail view's selected
// items (".." left out), the viewed file, or another program's files; empty when nothing.
std::vector<std::string> TFormMain::BasketDropFiles(const QDropEvent* event) const {
  std::vector<std::string> files;
  switch (DragOriginOf(event->mimeData())) {
    case TDragOrigin::Tree:
      if (shellTree_->Selected() && !shellTree_->SelectedPath().empty())
        files.push_back(shellTree_->SelectedPath());
      break;
    case TDragOrigin::Thumbs:
      for (int i = 0; i < thumbView_->ItemCount(); ++i)
        if (thumbView_->Items(i).Selected && thumbView_->Items(i).Name != "..")
          files.push_back(thumbView_->ItemPath(i));
      break;
    case TDragOrigin::Viewer:
      if (!viewerPanel_->ZoomView()->FileName().empty())
        files.push_back(viewerPanel_->ZoomView()->FileName());
      break;
    case TDragOrigin::Outside:
      files = DraggedFiles(event->mimeData());
      break;
  }
  return files;
}

}  // namespace pixolet
