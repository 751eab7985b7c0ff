/*
 * A device that plays nothing and counts by the clock: Write adds to written_, and Heard estimates
 * what has sounded as heardBefore_ plus the byte rate times the time since since_, capped at
 * written_. Pause freezes heardBefore_; Restart and Reset move since_. Without realtime, Write
 * takes everything and Pending stays 0.
 */
#include "platform/waveout/NullWaveDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pixolet {

// What a sound card would take: PCM of one or two channels, 8 or 16 bits, at a usual rate.
int TNullWaveDevice::Query(const TWaveFormat& format, bool& deviceFound) {
  deviceFound = true;
  const bool accepted = format.formatTag == 1 && (format.channels == 1 || format.channels == 2) &&
                        (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
                        format.samplesPerSec >= 1000 && format.samplesPerSec <= 384000;
  return accepted ? 0 : -EINVAL;
}

int TNullWaveDevice::Open(const TWaveFormat& format) {
  bool found = true;
  const int result = Query(format, found);
  open_ = result == 0;
  bytesPerSecond_ = format.avgBytesPerSec;
  written_ = heardBefore_ = 0;
  since_ = TClock::now();
  paused_ = false;
  return result;
}

int64_t TNullWaveDevice::Heard() const {
  if (paused_) return heardBefore_;
  const double seconds = std::chrono::duration<double>(TClock::now() - since_).count();
  return std::min(written_, heardBefore_ + static_cast<int64_t>(seconds * bytesPerSecond_));
}

int TNullWaveDevice::Close() {
  open_ = false;
  return 0;
}

int TNullWaveDevice::Prepare() {
  return open_ ? 0 : -EBADF;
}

int TNullWaveDevice::Write(const uint8_t*, uint32_t bytes, uint32_t& accepted) {
  accepted = 0;
  if (!open_) return -EBADF;
  if (!realtime_) {
    accepted = bytes;
    return 0;
  }
  // Nothing is heard before the first sample arrives.
  if (written_ == Heard()) {
    heardBefore_ = written_;
    since_ = TClock::now();
  }
  // At 176400 bytes per second 35280 bytes fit, so a first Write of 50000 accepts 35280.
  const int64_t room = Heard() + bytesPerSecond_ / 5 - written_;
  accepted = static_cast<uint32_t>(std::clamp<int64_t>(room, 0, bytes));
  written_ += accepted;
  return 0;
}

int64_t TNullWaveDevice::Pending() {
  return realtime_ ? written_ - Heard() : 0;
}

int TNullWaveDevice::Pause() {
  if (realtime_ && !paused_) {
    heardBefore_ = Heard();
    paused_ = true;
  }
  return 0;
}

int TNullWaveDevice::Restart() {
  if (realtime_ && paused_) {
    paused_ = false;
    since_ = TClock::now();
  }
  return 0;
}

int TNullWaveDevice::Reset() {
  // Everything written counts as heard, leaving Pending at 0 until the next Write.
  heardBefore_ = written_;
  since_ = TClock::now();
  paused_ = false;
  return 0;
}

int TNullWaveDevice::ErrorText(int code, std::string& text) {
  text = std::strerror(code < 0 ? -code : code);
  return 0;
}

}  // namespace pixolet
