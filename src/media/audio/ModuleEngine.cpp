#include "media/audio/ModuleEngine.h"

#include "media/audio/ModuleProtocol.h"

#include <xmp.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace pixolet {

namespace {

// A module whose frames stay empty this long has ended (a damaged one).
constexpr int kMaxEmptyFrames = 1000;
// A module that plays on this long past the duration libxmp estimated never comes back to a
// position it played (a damaged one); without an estimate, an hour is the end.
constexpr int64_t kOverrunMs = 10000;
constexpr int64_t kUnknownDurationMs = 3600000;
// Where a ProTracker module's signature is.
constexpr size_t kModSignature = 1080;

}  // namespace

TModuleEngine::TModuleEngine() = default;

TModuleEngine::~TModuleEngine() {
  Release();
}

// Each module gets a context of its own: nothing of a module played before carries over.
void TModuleEngine::Release() {
  auto* ctx = static_cast<xmp_context>(context_);
  if (!ctx) return;
  if (loaded_) {
    xmp_end_player(ctx);
    xmp_release_module(ctx);
  }
  xmp_free_context(ctx);
  context_ = nullptr;
  loaded_ = false;
  numPositions_ = 0;
  ended_ = false;
  frame_ = {};
}

bool TModuleEngine::Started(int rate) {
  auto* ctx = static_cast<xmp_context>(context_);
  loaded_ = true;
  xmp_module_info info{};
  xmp_get_module_info(ctx, &info);
  const int length = info.mod ? info.mod->len : 0;
  if (length < 1 || length > 256 || xmp_start_player(ctx, rate, 0) != 0) {
    xmp_release_module(ctx);
    loaded_ = false;
    return false;
  }
  numPositions_ = length;
  loopsAtStart_ = LoopCount();
  ended_ = false;
  frame_ = {};
  rate_ = rate;
  limitBytes_ = -1;
  renderedBytes_ = 0;
  return true;
}

bool TModuleEngine::LoadMemory(std::span<const uint8_t> bytes, int rate) {
  Release();
  if (bytes.empty() || bytes.size() > kMaxModuleBytes) return false;
  // TakeTracker's modules of one to three channels ("TDZ1" to "TDZ3") are ProTracker modules
  // that libxmp knows by the FastTracker name of the same channel count ("1CHN" to "3CHN").
  std::vector<uint8_t> renamed;
  if (bytes.size() >= kModSignature + 4 && std::memcmp(&bytes[kModSignature], "TDZ", 3) == 0 &&
      bytes[kModSignature + 3] >= '1' && bytes[kModSignature + 3] <= '3') {
    renamed.assign(bytes.begin(), bytes.end());
    renamed[kModSignature] = bytes[kModSignature + 3];
    std::memcpy(&renamed[kModSignature + 1], "CHN", 3);
    bytes = renamed;
  }
  context_ = xmp_create_context();
  if (!context_) throw std::bad_alloc();
  if (xmp_load_module_from_memory(static_cast<xmp_context>(context_), bytes.data(),
                                  static_cast<long>(bytes.size())) != 0)
    return false;
  return Started(rate);
}

int TModuleEngine::LoopCount() {
  xmp_frame_info frame{};
  xmp_get_frame_info(static_cast<xmp_context>(context_), &frame);
  return frame.loop_count;
}

void TModuleEngine::SetPosition(int order) {
  if (!loaded_) return;
  auto* ctx = static_cast<xmp_context>(context_);
  if (order <= 0)
    xmp_restart_module(ctx);
  else
    xmp_set_position(ctx, std::min(order, numPositions_ - 1));
  loopsAtStart_ = LoopCount();
  ended_ = false;
  frame_ = {};
  renderedBytes_ = 0;
}

// Frame by frame rather than through xmp_play_buffer, which loops for ever on a damaged module
// whose frames are empty.
uint32_t TModuleEngine::Render(uint8_t* data, uint32_t capacity, int& position) {
  auto* ctx = static_cast<xmp_context>(context_);
  uint32_t filled = 0;
  position = frame_.position;
  while (loaded_ && !ended_ && filled < capacity) {
    if (frame_.offset >= frame_.bytes.size()) {
      if (xmp_play_frame(ctx) != 0) {
        ended_ = true;
        break;
      }
      xmp_frame_info info{};
      xmp_get_frame_info(ctx, &info);
      // The frame that went back to a position already played is not heard.
      if (info.loop_count > loopsAtStart_) {
        ended_ = true;
        break;
      }
      const auto size = static_cast<size_t>(std::clamp(info.buffer_size, 0, info.total_size));
      const auto* samples = static_cast<const uint8_t*>(info.buffer);
      frame_.bytes = samples ? std::span(samples, size) : std::span<const uint8_t>();
      frame_.offset = 0;
      frame_.position = info.pos;
      if (limitBytes_ < 0) {
        const bool estimated = info.total_time > 0 && info.total_time <= kUnknownDurationMs;
        limitBytes_ =
            ((estimated ? info.total_time : kUnknownDurationMs) + kOverrunMs) * rate_ * 4 / 1000;
      }
      renderedBytes_ += static_cast<int64_t>(size);
      if (renderedBytes_ > limitBytes_) {
        ended_ = true;
        break;
      }
      if (frame_.bytes.empty() && ++frame_.emptyRun > kMaxEmptyFrames) ended_ = true;
      if (!frame_.bytes.empty()) frame_.emptyRun = 0;
      continue;
    }
    const size_t n = std::min<size_t>(capacity - filled, frame_.bytes.size() - frame_.offset);
    std::memcpy(data + filled, frame_.bytes.data() + frame_.offset, n);
    filled += static_cast<uint32_t>(n);
    frame_.offset += n;
    position = frame_.position;
  }
  return filled;
}

}  // namespace pixolet
