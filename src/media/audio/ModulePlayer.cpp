#include "media/audio/ModulePlayer.h"

#include <xmp.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <new>
#include <vector>

namespace pixolet {

namespace {

// Rendered a step at a time, so the end (a loop back) is found within a few milliseconds.
constexpr uint32_t kStepBytes = 4096;
// Modules are small; a file larger than this is no module we play.
constexpr size_t kMaxModuleBytes = size_t{64} << 20;
// Where a ProTracker module's signature is.
constexpr size_t kModSignature = 1080;

}  // namespace

TModulePlayer::TModulePlayer() {
  context_ = xmp_create_context();
  if (!context_) throw std::bad_alloc();
}

TModulePlayer::~TModulePlayer() {
  Release();
  xmp_free_context(static_cast<xmp_context>(context_));
}

void TModulePlayer::Release() {
  auto* ctx = static_cast<xmp_context>(context_);
  if (!loaded_) return;
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  loaded_ = false;
  numPositions_ = 0;
  ended_ = false;
}

bool TModulePlayer::Started(int rate) {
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
  return true;
}

bool TModulePlayer::LoadFile(const std::string& fileName, int rate) {
  Release();
  std::ifstream in(fileName, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (!in || size <= 0 || static_cast<uintmax_t>(size) > kMaxModuleBytes) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
  return LoadMemory(bytes, rate);
}

bool TModulePlayer::LoadMemory(std::span<const uint8_t> bytes, int rate) {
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
  if (xmp_load_module_from_memory(static_cast<xmp_context>(context_), bytes.data(),
                                  static_cast<long>(bytes.size())) != 0)
    return false;
  return Started(rate);
}

int TModulePlayer::LoopCount() {
  xmp_frame_info frame{};
  xmp_get_frame_info(static_cast<xmp_context>(context_), &frame);
  return frame.loop_count;
}

void TModulePlayer::SetPosition(int order) {
  if (!loaded_) return;
  auto* ctx = static_cast<xmp_context>(context_);
  if (order <= 0)
    xmp_restart_module(ctx);
  else
    xmp_set_position(ctx, std::min(order, numPositions_ - 1));
  loopsAtStart_ = LoopCount();
  ended_ = false;
}

uint32_t TModulePlayer::Render(uint8_t* data, uint32_t capacity, int& position) {
  auto* ctx = static_cast<xmp_context>(context_);
  uint32_t filled = 0;
  position = numPositions_;
  while (loaded_ && !ended_ && capacity - filled >= kStepBytes) {
    if (xmp_play_buffer(ctx, data + filled, static_cast<int>(kStepBytes), 0) != 0) {
      ended_ = true;
      break;
    }
    xmp_frame_info frame{};
    xmp_get_frame_info(ctx, &frame);
    // The step that went back to a position already played is not heard.
    if (frame.loop_count > loopsAtStart_) {
      ended_ = true;
      break;
    }
    filled += kStepBytes;
    position = frame.pos;
  }
  return filled;
}

}  // namespace pixolet
