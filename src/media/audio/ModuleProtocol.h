#pragma once
// What the module player (ModulePlayer.h) and its helper program pixolet-modplayer say to each
// other over a socket pair, in the machine's own byte order:
//   player -> helper: TModuleLoad, then the module's bytes;
//   helper -> player: TModuleLoaded;
//   player -> helper: TModuleCommand, any number; a render is answered by TModuleRendered and
//   the samples. The player closing its end ends the helper.

#include <cstdint>

namespace pixolet {

constexpr uint32_t kMaxModuleBytes = 64u << 20;  // modules are small; larger is no module
constexpr uint32_t kMaxRenderBytes = 1u << 20;

struct TModuleLoad {
  uint32_t rate;
  uint32_t size;
};

struct TModuleLoaded {
  int32_t loaded;  // 1 or 0
  int32_t numPositions;
};

enum : uint32_t { kRenderCommand = 1, kPositionCommand = 2 };

struct TModuleCommand {
  uint32_t op;
  int32_t argument;  // the bytes wanted, or the order position
};

struct TModuleRendered {
  uint32_t bytes;
  int32_t position;
  uint32_t ended;
};

}  // namespace pixolet
