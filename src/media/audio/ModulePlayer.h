#pragma once
// One tracker module over libxmp, for the module library: the loader wrapper (a file or bytes
// in memory), the order positions, and rendering 16-bit stereo samples until the module's end
// (its first loop back). Not shared between threads.

#include <cstdint>
#include <span>
#include <string>

namespace pixolet {

class TModulePlayer {
 public:
  TModulePlayer();
  ~TModulePlayer();
  TModulePlayer(const TModulePlayer&) = delete;
  TModulePlayer& operator=(const TModulePlayer&) = delete;

  // Loads a module in place of any before and starts its mixer at rate; false when the file
  // is no module libxmp can play (nothing stays loaded then).
  bool LoadFile(const std::string& fileName, int rate);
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

  void* context_ = nullptr;  // xmp_context
  bool loaded_ = false;
  int numPositions_ = 0;
  int loopsAtStart_ = 0;
  bool ended_ = false;
};

}  // namespace pixolet
