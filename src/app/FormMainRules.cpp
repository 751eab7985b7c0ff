// When the main window's commands are enabled, and which pop-up items show. The rules hold for
// commands whose handlers arrive later too: the menus show and hide items by them, and binding
// a handler is all such a command then needs. Shell Open and Shell Edit are bound here, beside
// their rule; the file commands bind theirs with their handlers (FormMainFiles.cpp).

#include <QAction>
#include <QMenu>

#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "browse/thumbs/ThumbView.h"
#include "platform/log/Log.h"
#include "platform/text/TextUtil.h"
#include "settings/FileKinds.h"
#include "settings/ShellRegistration.h"

namespace pixolet {

bool TFormMain::ImagePropEnabled() const {
  return !currentFile_.empty() && (IsImageFile(currentFile_) || IsIconContainerFile(currentFile_));
}

// Cut, Copy, Copy To and Move To: a lone parent-folder item is nothing to act on.
bool TFormMain::SelectionCommandsEnabled() const {
  if (currentFile_.empty()) return false;
  const int selected = thumbView_->SelectedCount();
  return selected == 1 ? !currentFile_.ends_with("/..") : selected > 0;
}

void TFormMain::SetCommandRules() {
  TMainCommands& c = *commands_;
  const auto imageProp = [this] { return ImagePropEnabled(); };
  const auto selection = [this] { return SelectionCommandsEnabled(); };
  const auto image = [this] { return !currentFile_.empty() && IsImageFile(currentFile_); };
  for (const char* name : {"CopyImage", "ImageProperties", "WallpaperTiled", "WallpaperCentered",
                           "WallpaperStretched", "SaveAsBMP", "SaveAsJPEG", "SaveAsGIF",
                           "SaveAsJP2", "SaveAsICO", "SaveAsCUR", "SaveAsPNG", "SaveAsPCX"})
    c.SetRule(name, imageProp);
  for (const char* name : {"ExtractICOs", "ExtractBMPs", "ExtractJPEGs", "ExtractGIFs"})
    c.SetRule(name, [this] { return IsIconContainerFile(currentFile_); });
  for (const char* name : {"Cut", "Copy", "CopyTo", "MoveTo", "Rename", "Delete"})
    c.SetRule(name, selection);
  c.SetRule("PopWatermark", image);
  c.SetRule("PopAutoWall", image);
  c.SetRule("FileProperties", [this] { return !currentFile_.empty(); });
  c.SetRule("CopyFilenames", [this] { return thumbView_->SelectedCount() > 0; });
  // Open leaves out the program's own association.
  const auto verbs = [this] {
    const std::string ext = LowerExt(currentFile_);
    return ext.empty() ? TAssociationVerbs() : AssociationVerbs(ext);
  };
  c.SetRule("ShellOpen", [verbs] { return verbs().open; });
  c.SetRule("ShellEdit", [verbs] { return verbs().edit; });
  for (const char* verb : {"open", "edit"})
    c.Bind(verb[0] == 'o' ? "ShellOpen" : "ShellEdit", [this, verb] {
      if (!RunAssociationVerb(currentFile_, verb))
        LogLine("Shell " + std::string(verb) + ": nothing started for " + currentFile_);
    });

  // The selection may have changed since the last UpdateCommands: menus take the state they
  // open with.
  for (const char* menu : {"FileMenu", "EditMenu", "ImageMenu", "MainPopUp"})
    connect(c.Menu(menu), &QMenu::aboutToShow, this, [this] { commands_->Update(); });
  connect(c.Menu("ImageMenu"), &QMenu::aboutToShow, this, &TFormMain::UpdateImageMenu);
  connect(c.Menu("MainPopUp"), &QMenu::aboutToShow, this, &TFormMain::UpdatePopUp);
}

void TFormMain::UpdateImageMenu() {
  TMainCommands& c = *commands_;
  const bool imageProp = ImagePropEnabled();
  c.Menu("WallpaperMenu")->menuAction()->setEnabled(imageProp);
  c.Menu("SaveAsMenu")->menuAction()->setEnabled(imageProp);
  c.Menu("ExtractMenu")->menuAction()->setEnabled(IsIconContainerFile(currentFile_));
}

void TFormMain::UpdatePopUp() {
  TMainCommands& c = *commands_;
  const bool imageProp = c.RuleHolds("ImageProperties");
  for (const char* name : {"PopCopyImage", "PopPrint", "PopImageProperties"})
    c.Action(name)->setVisible(imageProp);
  c.PopUpSubmenu("SaveAsMenu")->setVisible(imageProp);
  c.PopUpSubmenu("WallpaperMenu")->setVisible(imageProp);
  c.PopUpSubmenu("ExtractMenu")->setVisible(IsIconContainerFile(currentFile_));
  c.Action("PopCopyFilenames")->setVisible(thumbView_->SelectedCount() > 0);
  const bool copyTo = c.RuleHolds("CopyTo");
  for (const char* name : {"PopRename", "PopDelete", "PopCopyTo", "PopMoveTo"})
    c.Action(name)->setVisible(copyTo);
  c.Action("PopFileProperties")->setVisible(c.RuleHolds("FileProperties"));
}

}  // namespace pixolet
