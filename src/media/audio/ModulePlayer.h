#pragma once
// A tracker module played by the helper program pixolet-modplayer (beside the running program)
// through a socket pair: libxmp 4.5 crashes or hangs on some damaged modules, and then only
// the helper goes; the play ends there, as for a module that ends. See ModuleProtocol.h.
//
// Threads: Load and Release on the owner's thread while no Render runs; Render on one thread
// (the wave output's device thread), which alone talks to the helper; RequestPosition and
// Abort from any thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include <sys/types.h>

namespace pixolet {

class TModulePlayer {
 public:
  TModulePlayer() = default;
  ~TModulePlayer();
  TModulePlayer(const TModulePlayer&) = delete;
  TModulePlayer& operator=(const TModulePlayer&) = delete;

  // Starts a helper with the module (in place of any before) mixing at rate; false when the
  // file cannot be read or is no module the helper can play.
  bool LoadFile(const std::string& fileName, int rate);
  bool LoadMemory(std::span<const uint8_t> bytes, int rate);
  // Ends the helper and waits for it.
  void Release();
  // Ends the helper at once: a Render waiting for it returns.
  void Abort();
  bool Loaded() const { return fd_ >= 0; }
  int NumPositions() const { return numPositions_; }
  // The next Render plays on from this order position.
  void RequestPosition(int order);
  // Fills the buffer until it is full or the module ends (a helper that fails or takes too long
  // ends it); position gets the order position reached.
  uint32_t Render(uint8_t* data, uint32_t capacity, int& position);
  bool Ended() const { return ended_; }

  // The helper program beside the running one.
  static std::string HelperPath();

 private:
  bool Send(const void* data, size_t size);
  bool Receive(void* data, size_t size, int timeoutMs);
  void Fail();

  int fd_ = -1;
  std::atomic<pid_t> pid_{-1};
  int numPositions_ = 0;
  bool ended_ = false;   // the module ended (a new position plays on)
  bool failed_ = false;  // the helper is gone
  std::mutex requestMutex_;
  int requestedPosition_ = -1;
};

}  // namespace pixolet
