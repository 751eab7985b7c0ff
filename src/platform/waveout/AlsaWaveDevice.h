#pragma once
// A wave device over an ALSA playback PCM ("default", "hw:0", a plug-in name...), opened
// non-blocking so that no call waits for the sound card.

#include <string>

#include "platform/waveout/WaveDevice.h"

typedef struct _snd_pcm snd_pcm_t;

namespace pixolet {

class TAlsaWaveDevice : public TWaveDevice {
 public:
  explicit TAlsaWaveDevice(std::string name);
  ~TAlsaWaveDevice() override;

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
  int RetryMilliseconds() const override { return 5; }

 private:
  // Opens the PCM and sets the format; on failure pcm stays null and deviceFound tells
  // whether the open or the format failed.
  int OpenPcm(const TWaveFormat& format, snd_pcm_t*& pcm, bool& deviceFound);

  std::string name_;
  snd_pcm_t* pcm_ = nullptr;
  uint32_t frameBytes_ = 0;
  bool paused_ = false;
  bool canPause_ = false;
};

}  // namespace pixolet
