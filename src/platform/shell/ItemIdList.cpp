/*
 * Implements the list functions by walking items through their two-byte counts. Each new list is
 * one block from the PIDL manager: the items, then a zero terminator. That block is returned in a
 * Pidl, which frees it through the same manager. Most functions treat a nil input as empty or
 * return nil.
 */
#include "platform/shell/ItemIdList.h"

#include <cstring>
#include <stdexcept>

#include "platform/shell/PidlManager.h"

namespace pixolet {

namespace {

// Example: the bytes 0x05 0x01 give 5 + 256 = 261. A count of 0 is the terminator.
uint16_t ItemSize(PCItemIDList p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void PutSize(uint8_t* p, uint16_t size) {
  p[0] = static_cast<uint8_t>(size & 0xFF);
  p[1] = static_cast<uint8_t>(size >> 8);
}

// Bytes of the items, terminator excluded.
uint32_t ItemsSize(PCItemIDList pidl) {
  uint32_t total = 0;
  for (PCItemIDList p = pidl; ItemSize(p) != 0; p += ItemSize(p)) total += ItemSize(p);
  return total;
}

Pidl FromBytes(PCItemIDList items, uint32_t size) {
  // Two more bytes are allocated for the terminator; with size 0 the block is just the terminator.
  uint8_t* block = PidlManager().Alloc(size + 2);
  if (size) std::memcpy(block, items, size);
  PutSize(block + size, 0);
  return Pidl(block);
}

}  // namespace

uint32_t ILGetSize(PCItemIDList pidl) {
  // Example: one item of 5 bytes gives 5 + 2 = 7.
  return pidl ? ItemsSize(pidl) + 2 : 0;
}

PCItemIDList ILGetNext(PCItemIDList pidl) {
  if (!pidl || ItemSize(pidl) == 0) return nullptr;
  return pidl + ItemSize(pidl);
}

bool ILIsEmpty(PCItemIDList pidl) {
  return !pidl || ItemSize(pidl) == 0;
}

PCItemIDList ILFindLastID(PCItemIDList pidl) {
  if (!pidl) return nullptr;
  PCItemIDList last = pidl;
  // last stays on the terminator when the list is empty.
  for (PCItemIDList p = pidl; ItemSize(p) != 0; p += ItemSize(p)) last = p;
  return last;
}

bool ILRemoveLastID(PItemIDList pidl) {
  if (ILIsEmpty(pidl)) return false;
  // A zero count written over the last item makes it the terminator. The block keeps its length,
  // and the old bytes lie unused after it.
  PutSize(const_cast<uint8_t*>(ILFindLastID(pidl)), 0);
  return true;
}

bool ILIsEqual(PCItemIDList a, PCItemIDList b) {
  // Two nils are equal; a nil and a list are not.
  if (!a || !b) return a == b;
  const uint32_t size = ILGetSize(a);
  return size == ILGetSize(b) && std::memcmp(a, b, size) == 0;
}

bool ILIsParent(PCItemIDList parent, PCItemIDList child, bool immediate) {
  if (!parent || !child) return false;
  PCItemIDList c = child;
  // Child items are read in step with the parent's. A child shorter than the parent reaches its
  // terminator (count 0) against a non-zero parent count, and the match fails.
  for (PCItemIDList p = parent; ItemSize(p) != 0; p += ItemSize(p), c += ItemSize(c)) {
    if (ItemSize(c) != ItemSize(p) || std::memcmp(p, c, ItemSize(p)) != 0) return false;
  }
  if (!immediate) return true;
  // c now points just past the matched prefix; `immediate` needs exactly one item there, followed
  // by the terminator.
  return ItemSize(c) != 0 && ItemSize(c + ItemSize(c)) == 0;
}

int ILCount(PCItemIDList pidl) {
  int n = 0;
  for (PCItemIDList p = pidl; p && ItemSize(p) != 0; p += ItemSize(p)) ++n;
  return n;
}

Pidl ILClone(PCItemIDList pidl) {
  return pidl ? FromBytes(pidl, ItemsSize(pidl)) : Pidl();
}

Pidl ILCloneFirst(PCItemIDList pidl) {
  return pidl ? FromBytes(pidl, ItemSize(pidl)) : Pidl();
}

Pidl ILCombine(PCItemIDList a, PCItemIDList b) {
  if (!a) return ILClone(b);
  if (!b) return ILClone(a);
  // Example: for a of 7 bytes and b of 8 bytes, sa is 5 and sb is 6, so the block is 13 bytes; a's
  // terminator is dropped.
  const uint32_t sa = ItemsSize(a), sb = ItemsSize(b);
  uint8_t* block = PidlManager().Alloc(sa + sb + 2);
  std::memcpy(block, a, sa);
  std::memcpy(block + sa, b, sb);
  PutSize(block + sa + sb, 0);
  return Pidl(block);
}

Pidl ILCloneParent(PCItemIDList pidl) {
  Pidl copy = ILClone(pidl);
  // For an empty list ILRemoveLastID refuses, so the copy stays empty; a nil input gives a nil
  // Pidl.
  ILRemoveLastID(copy.get());
  return copy;
}

Pidl MakeEmptyPidl() {
  return FromBytes(nullptr, 0);
}

Pidl MakeItemPidl(char tag, std::string_view payload) {
  // The count covers itself, the tag and the payload, and must fit in 16 bits; a payload over
  // 65532 bytes throws before any allocation.
  const size_t size = 2 + 1 + payload.size();
  if (size > 0xFFFF) throw std::length_error("item identifier too long");
  uint8_t* block = PidlManager().Alloc(size + 2);
  PutSize(block, static_cast<uint16_t>(size));
  block[2] = static_cast<uint8_t>(tag);
  if (!payload.empty()) std::memcpy(block + 3, payload.data(), payload.size());
  PutSize(block + size, 0);
  return Pidl(block);
}

std::string_view FirstItemBytes(PCItemIDList pidl) {
  if (ILIsEmpty(pidl)) return {};
  // The two count bytes are skipped, so the tag is the first byte of the view.
  return {reinterpret_cast<const char*>(pidl + 2), static_cast<size_t>(ItemSize(pidl) - 2)};
}

bool FirstItemEqual(PCItemIDList a, PCItemIDList b) {
  if (!a || !b) return a == b;
  return ItemSize(a) == ItemSize(b) && std::memcmp(a, b, ItemSize(a)) == 0;
}

}  // namespace pixolet
