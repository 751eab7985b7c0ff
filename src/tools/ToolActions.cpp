#include "tools/ToolActions.h"

namespace pixolet {

TActionContactPrint::TActionContactPrint()
    : TActionItem("Contact Print", 35, kImageKinds, "Print a contact sheet of the selected images",
                  "view-grid") {}

TActionPrint::TActionPrint()
    : TActionItem("Print", 5, kImageKinds, "Print selected files", "document-print") {}

TActionSlideshow::TActionSlideshow()
    : TActionItem("Slideshow", 13, kImageKinds, "Slideshow selected files",
                  "media-playback-start") {}

void RegisterToolActions(TActionManager& manager) {
  manager.Register<TActionContactPrint>();
  manager.Register<TActionConvert>();
  manager.Register<TActionAlbum>();
  manager.Register<TActionFileList>();
  manager.Register<TActionPrint>();
  manager.Register<TActionSlideshow>();
}

}  // namespace pixolet
