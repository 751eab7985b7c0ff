#include <span>

#include "FuzzTarget.h"
#include "media/audio/ModuleEngine.h"

// The module library's loader wrapper over untrusted bytes (as its helper program runs it):
// load, check the order positions, jump to the last one. Mixing is libxmp's alone, and the
// helper program contains what it does to a damaged module (AudioBackendsTest plays some).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  TModuleEngine module;
  if (!module.LoadMemory(std::span(data, size), 44100)) return 0;
  if (module.NumPositions() < 1 || module.NumPositions() > 256) __builtin_trap();
  module.SetPosition(module.NumPositions() - 1);
  module.Release();
  if (module.Loaded()) __builtin_trap();
  return 0;
}
