// pixolet-modplayer: plays one tracker module for the module player of pixolet (ModulePlayer.h)
// in a process of its own, so that a damaged module that crashes libxmp ends only this
// process. The protocol is in ModuleProtocol.h; stdin and stdout are the socket to the player.

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "media/audio/ModuleEngine.h"
#include "media/audio/ModuleProtocol.h"

using namespace pixolet;

namespace {

bool ReadAll(void* buffer, size_t size) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::read(0, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(const void* buffer, size_t size) {
  const auto* p = static_cast<const char*>(buffer);
  while (size > 0) {
    const ssize_t n = ::write(1, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main() {
  TModuleLoad load{};
  if (!ReadAll(&load, sizeof load) || load.size == 0 || load.size > kMaxModuleBytes) return 1;
  std::vector<uint8_t> bytes(load.size);
  if (!ReadAll(bytes.data(), bytes.size())) return 1;
  TModuleEngine engine;
  const bool loaded = engine.LoadMemory(bytes, static_cast<int>(load.rate));
  bytes = {};
  const TModuleLoaded reply{loaded ? 1 : 0, engine.NumPositions()};
  if (!WriteAll(&reply, sizeof reply) || !loaded) return 0;
  std::vector<uint8_t> samples;
  TModuleCommand command{};
  while (ReadAll(&command, sizeof command)) {
    if (command.op == kPositionCommand) {
      engine.SetPosition(command.argument);
    } else if (command.op == kRenderCommand && command.argument > 0 &&
               static_cast<uint32_t>(command.argument) <= kMaxRenderBytes) {
      samples.resize(static_cast<size_t>(command.argument));
      TModuleRendered rendered{};
      rendered.bytes =
          engine.Render(samples.data(), static_cast<uint32_t>(samples.size()), rendered.position);
      rendered.ended = engine.Ended() ? 1 : 0;
      if (!WriteAll(&rendered, sizeof rendered) || !WriteAll(samples.data(), rendered.bytes))
        return 0;
    } else {
      return 1;
    }
  }
  return 0;
}
