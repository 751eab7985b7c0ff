/*
 * Implements the Mod_ calls over one process-wide TLibrary. It holds a TModulePlayer that loads
 * and renders the module, and a TStreamOutput whose fill callback asks that player for each
 * buffer. Mod_Init creates the player and Mod_Load builds the output for the file. The transport
 * calls drive the output, and Mod_Update copies the heard position into what Mod_GetModulePos
 * returns.
 */
#include "media/audio/ModLibrary.h"

#include <memory>

#include "media/audio/ModulePlayer.h"
#include "media/audio/StreamOutput.h"

// NOLINTBEGIN(readability-identifier-naming): the library's own names
namespace pixolet {

namespace {

struct TLibrary {
  std::unique_ptr<TModulePlayer> module;
  std::unique_ptr<TStreamOutput> output;
  int rate = 44100;
  int numPos = 0;
  int reported = 0;  // the position as of the last Mod_Update
  bool playing = false;
  bool paused = false;
  bool pastEnd = false;  // a jump past the last order
};

// A function-local static, built on the first call and shared by every Mod_ call.
TLibrary& Lib() {
  static TLibrary library;
  return library;
}

void Unload(TLibrary& lib) {
  // The helper goes first, so that the device thread does not wait for it; then the output,
  // whose thread may be rendering through the player.
  if (lib.module) lib.module->Abort();
  lib.output.reset();
  if (lib.module) lib.module->Release();
  lib.numPos = lib.reported = 0;
  lib.playing = lib.paused = lib.pastEnd = false;
}

}  // namespace

int Mod_Init(int rate, int, int, int, int, int) {
  TLibrary& lib = Lib();
  if (!lib.module) lib.module = std::make_unique<TModulePlayer>();
  // A zero or negative rate falls back to 44100.
  lib.rate = rate > 0 ? rate : 44100;
  return 0;
}

int Mod_Free() {
  TLibrary& lib = Lib();
  Unload(lib);
  lib.module.reset();
  return 0;
}

int Mod_Load(const char* fileName) {
  TLibrary& lib = Lib();
  if (!lib.module) return -1;
  Unload(lib);
  // Any earlier output is already gone before the new file loads. A null name or failed load
  // returns -1 with no output, and the transport calls then return -1 until a load succeeds.
  if (!fileName || !lib.module->LoadFile(fileName, lib.rate)) return -1;
  try {
    TModulePlayer& module = *lib.module;
    lib.output = std::make_unique<TStreamOutput>(
        AudioLibraryPost(), MakeWaveDevice(WaveDeviceName()), true, static_cast<uint32_t>(lib.rate),
        [&module](TWaveFill& fill) {
          int position = 0;
          const uint32_t bytes = module.Render(fill.data, fill.capacity, position);
          fill.mark = position;
          return bytes;
        });
  } catch (...) {
    Unload(lib);
    throw;
  }
  // Loading does not start play; Mod_Play or Mod_SetPosition does. The output's end then clears
  // both playing and paused.
  lib.output->OnEnded = [&lib] { lib.playing = lib.paused = false; };
  lib.numPos = lib.module->NumPositions();
  return 0;
}

int Mod_GetModuleNumPos() {
  return Lib().numPos;
}

int Mod_GetModulePos() {
  return Lib().reported;
}

int Mod_Play(int order) {
  return Mod_SetPosition(order);
}

int Mod_Pause() {
  TLibrary& lib = Lib();
  // Pause toggles only during play; otherwise it returns -1.
  if (!lib.output || !lib.playing) return -1;
  lib.paused = !lib.paused;
  if (lib.paused)
    lib.output->Pause();
  else
    lib.output->Resume();
  return 0;
}

int Mod_Paused() {
  return Lib().paused ? 1 : 0;
}

int Mod_Playing() {
  return Lib().playing ? 1 : 0;
}

int Mod_Stop() {
  TLibrary& lib = Lib();
  if (!lib.output) return -1;
  lib.output->Halt(TStreamOutput::TFillWait::NoWait);
  lib.playing = lib.paused = false;
  return 0;
}

int Mod_SetPosition(int order) {
  TLibrary& lib = Lib();
  if (!lib.output) return -1;
  lib.paused = false;
  // With 10 positions, order 10 halts play, and the next Mod_Update reports 10 as the position.
  lib.pastEnd = order >= lib.numPos;
  if (lib.pastEnd) {
    lib.output->Halt(TStreamOutput::TFillWait::NoWait);
    lib.playing = false;
    return 0;
  }
  // Negative orders play from the first position.
  if (order < 0) order = 0;
  TModulePlayer& module = *lib.module;
  // The player jumps on the device thread, which alone talks to the helper.
  lib.output->PlayFrom([&] { module.RequestPosition(order); }, order,
                       TStreamOutput::TFillWait::NoWait);
  lib.playing = true;
  return 0;
}

int Mod_Update() {
  TLibrary& lib = Lib();
  // With no output the position is 0; after the end, or after a jump past the end, it is the
  // number of positions; otherwise it is the last position heard.
  if (!lib.output)
    lib.reported = 0;
  else if (lib.pastEnd || lib.output->Ended())
    lib.reported = lib.numPos;
  else
    lib.reported = static_cast<int>(lib.output->PlayedMark());
  return 0;
}

}  // namespace pixolet
// NOLINTEND(readability-identifier-naming)
