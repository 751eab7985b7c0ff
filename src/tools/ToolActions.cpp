#include "tools/ToolActions.h"

namespace pixolet {

TActionAlbum::TActionAlbum()
    : TActionItem("HTML Album", 23, kImageKinds, "Create an HTML album of the selected images",
                  "text-html") {}

TActionFileList::TActionFileList()
    : TActionItem("Create File List", 37, kEveryKind, "Create a list of the selected files",
                  "text-x-generic") {}
TActionContactPrint::TActionContactPrint()
    : TActionItem("Contact Print", 35, kImageKinds, "Print a contact sheet of the selected images",
                  "view-grid") {}
TActionPrint::TActionPrint()
    : TActionItem("Print", 5, kImageKinds, "Print selected files", "document-print") {}

void RegisterToolActions(TActionManager& manager) {
  manager.Register<TActionContactPrint>();
  manager.Register<TActionConvert>();
  manager.Register<TActionAlbum>();
  manager.Register<TActionFileList>();
  manager.Register<TActionPrint>();
  manager.Register<TActionSlideshow>();
}

}  // namespace pixolet
