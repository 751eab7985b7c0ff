#pragma once
// TShellPidlManager: the one allocator every PIDL comes from and goes back to. It is created
// on first use and lives until the process ends. Blocks are counted, so tests can prove that
// every list found its way back. Thread-safe.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/shell/ItemIdList.h"

namespace pixolet {

class TShellPidlManager {
 public:
  // A block of `size` bytes (never nil; throws std::bad_alloc).
  uint8_t* Alloc(size_t size);
  // Nil is ignored.
  void FreePidl(uint8_t* pidl);
  // Nil gives nil.
  Pidl CopyPidl(PCItemIDList pidl);
  Pidl CopyFirstId(PCItemIDList pidl);
  Pidl CombinePidls(PCItemIDList a, PCItemIDList b);

  // Blocks handed out and not yet freed.
  long LiveBlocks() const { return live_.load(); }

 private:
  std::atomic<long> live_{0};
};

TShellPidlManager& PidlManager();

}  // namespace pixolet
