// pixolet-modplayer: plays one tracker module for the module player of pixolet (ModulePlayer.h)
// in a process of its own, so that a damaged module that crashes libxmp ends only this
// process. The protocol is in ModuleProtocol.h; stdin and stdout are the socket to the player.

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "media/audio/ModuleEngine.h"
#include "media/audio/ModuleProtocol.h"
#include "platform/fs/FdIo.h"

using namespace pixolet;

int main() {
  TModuleLoad load{};
  if (!ReadFully(0, &load, sizeof load) || load.size == 0 || load.size > kMaxModuleBytes) return 1;
  std::vector<uint8_t> bytes(load.size);
  if (!ReadFully(0, bytes.data(), bytes.size())) return 1;
  TModuleEngine engine;
  const bool loaded = engine.LoadMemory(bytes, static_cast<int>(load.rate));
  bytes = {};
  const TModuleLoaded reply{loaded ? 1 : 0, engine.NumPositions()};
  if (!WriteFully(1, &reply, sizeof reply) || !loaded) return 0;
  std::vector<uint8_t> samples;
  TModuleCommand command{};
  while (ReadFully(0, &command, sizeof command)) {
    if (command.op == kPositionCommand) {
      engine.SetPosition(command.argument);
    } else if (command.op == kRenderCommand && command.argument > 0 &&
               static_cast<uint32_t>(command.argument) <= kMaxRenderBytes) {
      samples.resize(static_cast<size_t>(command.argument));
      TModuleRendered rendered{};
      rendered.bytes =
          engine.Render(samples.data(), static_cast<uint32_t>(samples.size()), rendered.position);
      rendered.ended = engine.Ended() ? 1 : 0;
      if (!WriteFully(1, &rendered, sizeof rendered) ||
          !WriteFully(1, samples.data(), rendered.bytes))
        return 0;
    } else {
      return 1;
    }
  }
  return 0;
}
