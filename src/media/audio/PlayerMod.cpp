#include "media/audio/PlayerMod.h"

#include <cstdint>

#include "media/audio/ModLibrary.h"

namespace pixolet {

TPlayerMod::~TPlayerMod() {
  if (initialized_) Mod_Free();
}

void TPlayerMod::Init() {
  if (initialized_) return;
  Mod_Init(44100, -1, -1, -1, 0, 0);
  initialized_ = true;
  TimeUnit = 1;
}

void TPlayerMod::Done() {
  if (!initialized_) return;
  Mod_Free();
  initialized_ = false;
}

void TPlayerMod::Open() {
  Position = 1;
  Mod_Load(FileName.c_str());
  Length = static_cast<uint16_t>(Mod_GetModuleNumPos());
}

void TPlayerMod::Close() {
  Stop();
}

// The position starts at 0 here, not at Open's 1: a module of one order would otherwise be
// finished at the first look.
void TPlayerMod::Play() {
  Position = 0;
  Mod_Play(0);
}

void TPlayerMod::Pause() {
  Position = static_cast<int16_t>(Mod_GetModulePos());
  if (Mod_Paused() == 0) Mod_Pause();
}

void TPlayerMod::Resume() {
  if (Mod_Paused() != 0) Mod_Pause();
}

void TPlayerMod::Stop() {
  if (Mod_Playing() != 0) Mod_Stop();
  Position = 0;
}

void TPlayerMod::Seek(int32_t position) {
  Position = position;
  Mod_SetPosition(position);
  Mod_Update();
}

int32_t TPlayerMod::GetPosition() {
  Mod_Update();
  Position = static_cast<int16_t>(Mod_GetModulePos());
  return Position;
}

}  // namespace pixolet
