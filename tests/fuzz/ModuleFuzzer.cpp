#include <span>

#include "FuzzTarget.h"
#include "media/audio/ModulePlayer.h"

// The module library's loader wrapper over untrusted bytes: load, render the first buffers,
// jump to the last order and render again, as playing and dragging do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  static TModulePlayer module;
  if (!module.LoadMemory(std::span(data, size), 44100)) return 0;
  if (module.NumPositions() < 1 || module.NumPositions() > 256) __builtin_trap();
  static uint8_t buffer[65536];
  int position = 0;
  for (int i = 0; i < 4 && module.Render(buffer, sizeof buffer, position) > 0; ++i)
    if (position < 0 || position >= module.NumPositions()) __builtin_trap();
  module.SetPosition(module.NumPositions() - 1);
  module.Render(buffer, sizeof buffer, position);
  module.Release();
  return 0;
}
