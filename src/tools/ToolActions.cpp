/*
 * Registers one object of each of the six tool actions, in the order the kAction index constants
 * assume.
 */
#include "tools/ToolActions.h"

namespace pixolet {

void RegisterToolActions(TActionManager& manager) {
  manager.Register<TActionContactPrint>();
  manager.Register<TActionConvert>();
  manager.Register<TActionAlbum>();
  manager.Register<TActionFileList>();
  manager.Register<TActionPrint>();
  manager.Register<TActionSlideshow>();
}

}  // namespace pixolet
