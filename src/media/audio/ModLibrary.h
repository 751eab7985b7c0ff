#pragma once
// The module library of ours, with the Mod_ calls the module back-end makes and the behaviour
// it relies on: Mod_Init once with the mixing rate (the other arguments, -1 or 0, choose the
// defaults: 16-bit stereo); Mod_Load replaces any module loaded before; Mod_Pause toggles the
// pause and Mod_Paused reports it; Mod_GetModuleNumPos is the number of order positions and
// Mod_GetModulePos the current one, as of the last Mod_Update, which brings the library's
// state up to date (the position being heard; the number of positions once the end has been
// heard). Mod_SetPosition jumps to an order position and plays from there (also from a stop or
// a pause); a position past the last order ends the play. Mixing is libxmp's, in the helper
// program pixolet-modplayer (ModulePlayer.h), asked for each buffer by the wave output's
// device thread, whose owner thread is AudioLibraryPost()'s, from which every call is made.
// Process-wide, one module at a time. Results: 0, or -1 for a failure.

// NOLINTBEGIN(readability-identifier-naming): the library's own names
namespace pixolet {

int Mod_Init(int rate, int bits, int channels, int interpolation, int reserved1, int reserved2);
int Mod_Free();
// Throws EWaveOut when the sound device cannot play.
int Mod_Load(const char* fileName);
int Mod_GetModuleNumPos();
int Mod_GetModulePos();
int Mod_Play(int order);
int Mod_Pause();
int Mod_Paused();
int Mod_Playing();
int Mod_Stop();
int Mod_SetPosition(int order);
int Mod_Update();

}  // namespace pixolet
// NOLINTEND(readability-identifier-naming)
