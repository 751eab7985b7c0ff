#pragma once
// The "null" output: takes every sample at once and plays nothing, so that tests, CI and
// benchmarks play whole files without a sound card and without waiting.

#include "platform/waveout/WaveDevice.h"

namespace pixolet {

class TNullWaveDevice : public TWaveDevice {
 public:
  int Query(const TWaveFormat& format, bool& deviceFound) override;
  int Open(const TWaveFormat& format) override;
  int Close() override;
  int Prepare() override;
  int Write(const uint8_t* data, uint32_t bytes, uint32_t& accepted) override;
  int64_t Pending() override { return 0; }
  int Pause() override { return 0; }
  int Restart() override { return 0; }
  int Reset() override { return 0; }
  int ErrorText(int code, std::string& text) override;
  int RetryMilliseconds() const override { return 1; }

 private:
  bool open_ = false;
};

}  // namespace pixolet
