/*
 * Blocks come from malloc and go back to free, with an atomic count of those still out. The copy
 * members forward to the list functions, which allocate through this same manager.
 */
#include "platform/shell/PidlManager.h"

#include <cstdlib>
#include <new>

namespace pixolet {

uint8_t* TShellPidlManager::Alloc(size_t size) {
  // malloc(0) may return nil, so at least one byte is requested; nil then always means failure.
  auto* p = static_cast<uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (!p) throw std::bad_alloc();
  ++live_;
  return p;
}

void TShellPidlManager::FreePidl(uint8_t* pidl) {
  if (!pidl) return;
  // Nil never changes the count.
  --live_;
  std::free(pidl);
}

Pidl TShellPidlManager::CopyPidl(PCItemIDList pidl) {
  return pidl ? ILClone(pidl) : Pidl();
}

Pidl TShellPidlManager::CopyFirstId(PCItemIDList pidl) {
  return pidl ? ILCloneFirst(pidl) : Pidl();
}

Pidl TShellPidlManager::CombinePidls(PCItemIDList a, PCItemIDList b) {
  return ILCombine(a, b);
}

TShellPidlManager& PidlManager() {
  // Never destroyed: lists owned by static objects may still be freed while the process ends.
  static auto* manager = new TShellPidlManager;
  return *manager;
}

void PidlDeleter::operator()(uint8_t* p) const {
  PidlManager().FreePidl(p);
}

}  // namespace pixolet
