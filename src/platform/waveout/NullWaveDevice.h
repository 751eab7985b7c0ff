#pragma once
// The "null" output: takes every sample at once and plays nothing, so that tests, CI and
// benchmarks play whole files without a sound card and without waiting. "null-realtime" takes
// them as a sound card would, at the format's rate into a buffer of a fifth of a second, for
// benchmarks of playing as it is heard.

#include <chrono>

#include "platform/waveout/WaveDevice.h"

namespace pixolet {

class TNullWaveDevice : public TWaveDevice {
 public:
  explicit TNullWaveDevice(bool realtime = false) : realtime_(realtime) {}

  int Query(const TWaveFormat& format, bool& deviceFound) override;
  int Open(const TWaveFormat& format) override;
  int Close() override;
  int Prepare() override;
  int Write(const uint8_t* data, uint32_t bytes, uint32_t& accepted) override;
  int64_t Pending() override;
  int Pause() override;
  int Restart() override;
  int Reset() override;
  int ErrorText(int code, std::string& text) override;
  int RetryMilliseconds() const override { return realtime_ ? 5 : 1; }

 private:
  using TClock = std::chrono::steady_clock;
  // Bytes heard so far, by the clock (realtime only).
  int64_t Heard() const;

  bool realtime_;
  bool open_ = false;
  uint32_t bytesPerSecond_ = 0;
  int64_t written_ = 0;
  int64_t heardBefore_ = 0;  // up to the last pause or reset
  TClock::time_point since_;
  bool paused_ = false;
};

}  // namespace pixolet
