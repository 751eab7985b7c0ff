// The commands the main window carries out itself: navigation, the View menu (panels, view
// style and orientation, fitting, toolbar captions), Exit and About; and the menus' states when
// they open. Commands whose features arrive later are left unbound, hence disabled.

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QMenu>
#include <QMessageBox>

#include "Graphs/Viewers/ZImageView.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "settings/Config.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

// The index of each entry is its panel tag, and the order must match the panels arrays in
// UpdateViewMenu and TogglePanel: folders 0, viewer 1, basket 2, image tools 3, capture tools 4.
const char* const kPanelItems[] = {"ViewFolders", "ViewViewer", "ViewBasket", "ViewImageTools",
                                   "ViewCaptureTools"};
// The index is the value stored in Config.ViewStyle and the cast of thumbView_->ViewStyle(), so
// the order must follow the view's style enumeration.
const char* const kStyleItems[] = {"StyleThumbnails", "StyleTiles", "StyleIcons", "StyleList",
                                   "StyleDetails"};
const char* const kOrientationItems[] = {"OrientHorizontal", "OrientVertical"};

}  // namespace

// Plain commands are bound first, then the rule setup and the view, image and file groups.
void TFormMain::BindCommands() {
  TMainCommands& c = *commands_;
  c.Bind(
      "Prev", [this] { Prev(); }, [this] { return history_.CanPrev(); });
  c.Bind(
      "Next", [this] { Next(); }, [this] { return history_.CanNext(); });
  c.Bind(
      "Up", [this] { Up(); },
      [this] {
        // Up is enabled only when a node is selected and it has a parent; no selection disables
        // it.
        TShellTreeNode* node = shellTree_->Selected();
        return node && node->ParentNode();
      });
  c.Bind("Refresh", [this] { Refresh(); });
  c.Bind("Exit", [this] { Exit(); });
  c.Bind("TrayShow", [this] { ShowFromTray(); });
  c.Bind("HelpAbout", [this] {
    QMessageBox::about(this, "About Pixolet",
                       "Pixolet\nA multimedia manager for the Linux desktop.");
  });
  SetCommandRules();
  BindViewCommands();
  BindImageCommands();
  BindFileCommands();
  // The View menu's checks are refreshed each time it opens, so a dock closed by its own button
  // shows unchecked.
  connect(c.Menu("ViewMenu"), &QMenu::aboutToShow, this, &TFormMain::UpdateViewMenu);
}

void TFormMain::BindViewCommands() {
  TMainCommands& c = *commands_;
  // The limit of five must equal the length of kPanelItems and of both panels arrays.
  for (int tag = 0; tag < 5; ++tag) {
    c.Action(kPanelItems[tag])->setCheckable(true);
    c.Bind(kPanelItems[tag], [this, tag] { TogglePanel(tag); });
  }
  // A QActionGroup is exclusive by default, so checking one style unchecks the others; the window
  // owns the group.
  auto* styles = new QActionGroup(this);
  for (int tag = 0; tag < 5; ++tag) {
    styles->addAction(c.Action(kStyleItems[tag]))->setCheckable(true);
    c.Bind(kStyleItems[tag], [this, tag] {
      // The preference is written before it is applied, so the saved setting and the view agree.
      Config.ViewStyle = tag;
      ApplyViewSettings();
    });
  }
  auto* orientations = new QActionGroup(this);
  // Two orientations, matching kOrientationItems and the clamp to 0..1 in ApplyViewSettings.
  for (int tag = 0; tag < 2; ++tag) {
    orientations->addAction(c.Action(kOrientationItems[tag]))->setCheckable(true);
    c.Bind(kOrientationItems[tag], [this, tag] {
      Config.Orientation = tag;
      ApplyViewSettings();
    });
  }
  // Every viewer takes both values; the zooming view reloads its picture with the new fit.
  for (const char* name : {"ShrinkIfLarger", "StretchIfSmaller", "ShowCaptions"})
    c.Action(name)->setCheckable(true);
  c.Bind("ShrinkIfLarger", [this] {
    // Each toggle flips its preference, and ApplyFitting passes both values to every viewer.
    Config.ShrinkIfLarger = !Config.ShrinkIfLarger;
    ApplyFitting();
  });
  c.Bind("StretchIfSmaller", [this] {
    Config.StretchIfSmaller = !Config.StretchIfSmaller;
    ApplyFitting();
  });
  c.Bind("ShowCaptions", [this] {
    Config.ShowButtonsCaptions = !Config.ShowButtonsCaptions;
    commands_->ApplyToolbarSize(Config.ShowButtonsCaptions);
  });
  // Sets the initial check states once all the actions have been made checkable.
  UpdateViewMenu();
}

void TFormMain::UpdateViewMenu() {
  TMainCommands& c = *commands_;
  QDockWidget* panels[] = {panelFolders_, panelViewer_, panelBasket_, viewerPanel_->ImageTools(),
                           viewerPanel_->VideoCapture()};
  for (int tag = 0; tag < 5; ++tag)
    c.Action(kPanelItems[tag])->setChecked(!panels[tag]->isHidden());
  c.Action(kStyleItems[static_cast<int>(thumbView_->ViewStyle())])->setChecked(true);
  c.Action(kOrientationItems[static_cast<int>(thumbView_->ViewOrientation())])->setChecked(true);
  c.Action("ShrinkIfLarger")->setChecked(Config.ShrinkIfLarger);
  c.Action("StretchIfSmaller")->setChecked(Config.StretchIfSmaller);
  c.Action("ShowCaptions")->setChecked(Config.ShowButtonsCaptions);
}

void TFormMain::TogglePanel(int tag) {
  // The viewer goes through SetViewerVisible, so that showing it loads the current file and hiding
  // it empties the viewers.
  if (tag == 1) {
    SetViewerVisible(panelViewer_->isHidden());
    return;
  }
  QDockWidget* panels[] = {panelFolders_, panelViewer_, panelBasket_, viewerPanel_->ImageTools(),
                           viewerPanel_->VideoCapture()};
  // The visibility is flipped: a hidden basket (tag 2) is shown, and a shown one is hidden.
  panels[tag]->setVisible(panels[tag]->isHidden());
}

void TFormMain::SetViewerVisible(bool visible) {
  panelViewer_->setVisible(visible);
  if (visible) {
    // The image tools are disabled while the current file is audio or video.
    viewerPanel_->ImageTools()->widget()->setEnabled(!IsAudioFile(currentFile_) &&
                                                     !IsVideoFile(currentFile_));
    LoadIntoViewer();
  } else {
    // Nothing stays loaded while the viewer is hidden.
    for (TViewerKind kind : {TViewerKind::Media, TViewerKind::Image, TViewerKind::Document})
      viewerPanel_->Viewer(kind).SetFileName(std::string());
  }
}

void TFormMain::ApplyFitting() {
  for (TViewerKind kind : {TViewerKind::Image, TViewerKind::Media, TViewerKind::Document})
    viewerPanel_->Viewer(kind).SetFitting(Config.ShrinkIfLarger, Config.StretchIfSmaller);
}

void TFormMain::ApplyViewSettings() {
  // The stored values are clamped to the enumeration's range, so a ViewStyle of 7 becomes 4
  // (Details) and -1 becomes 0 (Thumbnails).
  thumbView_->SetViewStyle(static_cast<TThumbViewStyle>(std::clamp(Config.ViewStyle, 0, 4)));
  thumbView_->SetViewOrientation(
      static_cast<TThumbViewOrientation>(std::clamp(Config.Orientation, 0, 1)));
}

}  // namespace pixolet
