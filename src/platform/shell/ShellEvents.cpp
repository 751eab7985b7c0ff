/*
 * Turns shell event words into the TShellEventTypes set and decides whether a set may be merged.
 * Both functions walk the table row by row, so row n stands for member n of TShellEventType.
 * EventWordToTypes tests each row's value against the word, and IsMergeable checks the merge flag
 * of every member present.
 */
#include "platform/shell/ShellEvents.h"

namespace pixolet {

// Row order must match TShellEventType. Only the create, delete, rename and update rows for items
// and folders are marked for merging.
const std::array<TShellEventRow, kShellEventTypeCount> kShellEventTable = {{
    {"SHCNE_RENAMEITEM", SHCNE_RENAMEITEM, true},
    {"SHCNE_CREATE", SHCNE_CREATE, true},
    {"SHCNE_DELETE", SHCNE_DELETE, true},
    {"SHCNE_MKDIR", SHCNE_MKDIR, true},
    {"SHCNE_RMDIR", SHCNE_RMDIR, true},
    {"SHCNE_MEDIAINSERTED", SHCNE_MEDIAINSERTED, false},
    {"SHCNE_MEDIAREMOVED", SHCNE_MEDIAREMOVED, false},
    {"SHCNE_DRIVEREMOVED", SHCNE_DRIVEREMOVED, false},
    {"SHCNE_DRIVEADD", SHCNE_DRIVEADD, false},
    {"SHCNE_NETSHARE", SHCNE_NETSHARE, false},
    {"SHCNE_NETUNSHARE", SHCNE_NETUNSHARE, false},
    {"SHCNE_ATTRIBUTES", SHCNE_ATTRIBUTES, false},
    {"SHCNE_UPDATEDIR", SHCNE_UPDATEDIR, true},
    {"SHCNE_UPDATEITEM", SHCNE_UPDATEITEM, true},
    {"SHCNE_SERVERDISCONNECT", SHCNE_SERVERDISCONNECT, false},
    {"SHCNE_UPDATEIMAGE", SHCNE_UPDATEIMAGE, false},
    {"SHCNE_DRIVEADDGUI", SHCNE_DRIVEADDGUI, false},
    {"SHCNE_RENAMEFOLDER", SHCNE_RENAMEFOLDER, true},
    {"SHCNE_FREESPACE", SHCNE_FREESPACE, false},
    {"SHCNE_EXTENDEDEVENT", SHCNE_EXTENDEDEVENT, false},
    {"SHCNE_ASSOCCHANGED", SHCNE_ASSOCCHANGED, false},
    {"SHCNE_DISKEVENTS", SHCNE_DISKEVENTS, false},
    {"SHCNE_GLOBALEVENTS", SHCNE_GLOBALEVENTS, false},
    {"SHCNE_ALLEVENTS", SHCNE_ALLEVENTS, false},
    {"SHCNE_INTERRUPT", SHCNE_INTERRUPT, false},
}};

TShellEventTypes EventWordToTypes(uint32_t word) {
  uint32_t bits = 0;
  for (int i = 0; i < kShellEventTypeCount; ++i) {
    // This is a subset test, not an overlap test. Word 0x2 sets only seCreate, and seDiskEvents
    // (0x2381F) needs all of its bits. So 0x7FFFFFFF sets every member but seInterrupt, and word 0
    // gives the empty set.
    if ((word & kShellEventTable[i].value) == kShellEventTable[i].value) bits |= 1u << i;
  }
  return TShellEventTypes(bits);
}

bool IsMergeable(TShellEventTypes types) {
  // A word that matched no row is never merged.
  if (types.Empty()) return false;
  for (int i = 0; i < kShellEventTypeCount; ++i) {
    // One member without the flag keeps the whole set out; seCreate together with seUpdateImage,
    // for example, is not mergeable.
    if (types.Has(TShellEventType(i)) && !kShellEventTable[i].merge) return false;
  }
  return true;
}

}  // namespace pixolet
