#pragma once
// One tracker module over libxmp: the loader wrapper (a file or bytes in memory, a fresh libxmp
// context for each module), the order positions, and rendering 16-bit stereo samples until the
// module's end (its first loop back). It runs in the helper program pixolet-modplayer (see
// ModulePlayer.h): libxmp 4.5 crashes on some damaged modules, which must not take the
// program with it. Not shared between threads.

#include <cstdint>
#include <span>

namespace pixolet {

class TModuleEngine {
 public:
  TModuleEngine();
  ~TModuleEngine();
  TModuleEngine(const TModuleEngine&) = delete;
  TModuleEngine& operator=(const TModuleEngine&) = delete;

  // Loads a module in place of any before and starts its mixer at rate; false when the bytes
  // are no module libxmp can play (nothing stays loaded then).
  bool LoadMemory(std::span<const uint8_t> bytes, int rate);
  void Release();
  bool Loaded() const { return loaded_; }
  // The number of order positions (1 to 256 once loaded).
  int NumPositions() const { return numPositions_; }
  // Plays on from an order position (clamped to the orders).
  void SetPosition(int order);
  // Renders until the buffer is full or the module ends; returns the bytes (0 at the end).
  // position gets the order position reached.
  uint32_t Render(uint8_t* data, uint32_t capacity, int& position);
  bool Ended() const { return ended_; }

 private:
  bool Started(int rate);
  int LoopCount();

  // The frame being handed out: libxmp's samples (valid until the next frame), how many of
  // them went out, its order position, and how many empty frames came in a row.
  struct TFrame {
    std::span<const uint8_t> bytes;
    size_t offset = 0;
    int position = 0;
    int emptyRun = 0;
  };

  void* context_ = nullptr;  // xmp_context, one per module
  TFrame frame_;
  bool loaded_ = false;
  int numPositions_ = 0;
  int loopsAtStart_ = 0;
  bool ended_ = false;
  int64_t rate_ = 44100;
  int64_t limitBytes_ = -1;  // how much a play from a position may give (-1: not known yet)
  int64_t renderedBytes_ = 0;
};

}  // namespace pixolet
