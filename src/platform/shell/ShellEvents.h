#pragma once
// The shell's change events: the event words (SHCNE_*), the set TShellEventTypes with one
// member per row of the table below (member number = row), the conversion from a word to the
// set, and which kinds take part in merging.

#include <array>
#include <cstdint>

namespace pixolet {

enum : uint32_t {
  SHCNE_RENAMEITEM = 0x1,
  SHCNE_CREATE = 0x2,
  SHCNE_DELETE = 0x4,
  SHCNE_MKDIR = 0x8,
  SHCNE_RMDIR = 0x10,
  SHCNE_MEDIAINSERTED = 0x20,
  SHCNE_MEDIAREMOVED = 0x40,
  SHCNE_DRIVEREMOVED = 0x80,
  SHCNE_DRIVEADD = 0x100,
  SHCNE_NETSHARE = 0x200,
  SHCNE_NETUNSHARE = 0x400,
  SHCNE_ATTRIBUTES = 0x800,
  SHCNE_UPDATEDIR = 0x1000,
  SHCNE_UPDATEITEM = 0x2000,
  SHCNE_SERVERDISCONNECT = 0x4000,
  SHCNE_UPDATEIMAGE = 0x8000,
  SHCNE_DRIVEADDGUI = 0x10000,
  SHCNE_RENAMEFOLDER = 0x20000,
  SHCNE_FREESPACE = 0x40000,
  SHCNE_EXTENDEDEVENT = 0x4000000,
  SHCNE_ASSOCCHANGED = 0x8000000,
  SHCNE_DISKEVENTS = 0x2381F,
  SHCNE_GLOBALEVENTS = 0xC0581E0,
  SHCNE_ALLEVENTS = 0x7FFFFFFF,
  SHCNE_INTERRUPT = 0x80000000,
};

// Members of TShellEventTypes, in table order.
enum TShellEventType : int {
  seRenameItem,
  seCreate,
  seDelete,
  seMkDir,
  seRmDir,
  seMediaInserted,
  seMediaRemoved,
  seDriveRemoved,
  seDriveAdd,
  seNetShare,
  seNetUnshare,
  seAttributes,
  seUpdateDir,
  seUpdateItem,
  seServerDisconnect,
  seUpdateImage,
  seDriveAddGui,
  seRenameFolder,
  seFreeSpace,
  seExtendedEvent,
  seAssocChanged,
  seDiskEvents,
  seGlobalEvents,
  seAllEvents,
  seInterrupt,
};
inline constexpr int kShellEventTypeCount = 25;

struct TShellEventRow {
  const char* name;
  uint32_t value;
  bool merge;
};
extern const std::array<TShellEventRow, kShellEventTypeCount> kShellEventTable;

// A 32-bit set: bit n stands for member n.
class TShellEventTypes {
 public:
  constexpr TShellEventTypes() = default;
  constexpr explicit TShellEventTypes(uint32_t bits) : bits_(bits) {}
  static constexpr TShellEventTypes Of(TShellEventType t) { return TShellEventTypes(1u << t); }

  constexpr bool Has(TShellEventType t) const { return bits_ & (1u << t); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint32_t Bits() const { return bits_; }
  constexpr bool operator==(const TShellEventTypes&) const = default;

 private:
  uint32_t bits_ = 0;
};

// Member n is included when every bit of row n's value is in the word.
TShellEventTypes EventWordToTypes(uint32_t word);
// Not empty, and every member present takes part in merging.
bool IsMergeable(TShellEventTypes types);

}  // namespace pixolet
