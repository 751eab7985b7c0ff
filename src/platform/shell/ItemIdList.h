#pragma once
// Item identifier lists (PIDLs): a run of items, each a little-endian 16-bit byte count (which
// includes the count itself) followed by the item's bytes, ended by a zero count. An empty list
// (only the terminator) is the Desktop. Absolute lists start at the Desktop; relative ones hold
// one item inside a parent folder.
//
// Lists are blocks from TShellPidlManager and have exactly one owner; Pidl is that owner. The
// functions below read lists that are well formed: lists built here or checked by TextToPidl.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pixolet {

using PItemIDList = uint8_t*;
using PCItemIDList = const uint8_t*;

struct PidlDeleter {
  void operator()(uint8_t* p) const;
};
// The owner of one list; frees it through the PIDL manager.
using Pidl = std::unique_ptr<uint8_t, PidlDeleter>;

// Byte count of the whole list including the two-byte terminator; 0 for nil.
uint32_t ILGetSize(PCItemIDList pidl);
// The item after the first one, or nil when the first one is the terminator.
PCItemIDList ILGetNext(PCItemIDList pidl);
// Nil or only the terminator.
bool ILIsEmpty(PCItemIDList pidl);
// The last item (the terminator itself for an empty list); nil for nil.
PCItemIDList ILFindLastID(PCItemIDList pidl);
// Cuts the last item in place; false when there was none.
bool ILRemoveLastID(PItemIDList pidl);
bool ILIsEqual(PCItemIDList a, PCItemIDList b);
// Whether `parent` is a prefix of `child` (equal counts unless `immediate`, which asks for
// exactly one more item).
bool ILIsParent(PCItemIDList parent, PCItemIDList child, bool immediate);
// Number of items.
int ILCount(PCItemIDList pidl);

Pidl ILClone(PCItemIDList pidl);
Pidl ILCloneFirst(PCItemIDList pidl);
Pidl ILCombine(PCItemIDList a, PCItemIDList b);
// A copy without the last item (the Desktop for a one-item list).
Pidl ILCloneParent(PCItemIDList pidl);

// The list of the Desktop (only the terminator).
Pidl MakeEmptyPidl();
// A one-item list whose item bytes are `tag` followed by `payload`.
Pidl MakeItemPidl(char tag, std::string_view payload);
// The bytes of the first item after its count; empty for the terminator.
std::string_view FirstItemBytes(PCItemIDList pidl);
// Byte count and bytes of the first items are equal.
bool FirstItemEqual(PCItemIDList a, PCItemIDList b);

}  // namespace pixolet
