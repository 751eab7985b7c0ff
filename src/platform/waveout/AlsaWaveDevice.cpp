#include "platform/waveout/AlsaWaveDevice.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdarg>

namespace pixolet {

namespace {

// About a fifth of a second between a write and the sound: short enough for a seek to be
// heard at once, long enough to bridge a busy moment of the decoding thread.
constexpr unsigned kLatencyMicroseconds = 200000;

// ALSA prints its own complaints (no card, unknown PCM) to stderr; our callers report the
// failure with the program's message instead.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaOnce() {
  static const bool silenced = (snd_lib_error_set_handler(QuietAlsa), true);
  (void)silenced;
}

int SampleFormat(const TWaveFormat& format, snd_pcm_format_t& out) {
  if (format.formatTag != 1) return -EINVAL;
  if (format.bitsPerSample == 8)
    out = SND_PCM_FORMAT_U8;
  else if (format.bitsPerSample == 16)
    out = SND_PCM_FORMAT_S16_LE;
  else
    return -EINVAL;
  return 0;
}

bool CanPause(snd_pcm_t* pcm) {
  snd_pcm_hw_params_t* params = nullptr;
  snd_pcm_hw_params_alloca(&params);
  return snd_pcm_hw_params_current(pcm, params) == 0 && snd_pcm_hw_params_can_pause(params);
}

}  // namespace

TAlsaWaveDevice::TAlsaWaveDevice(std::string name) : name_(std::move(name)) {
  SilenceAlsaOnce();
}

TAlsaWaveDevice::~TAlsaWaveDevice() {
  Close();
}

int TAlsaWaveDevice::OpenPcm(const TWaveFormat& format, snd_pcm_t*& pcm, bool& deviceFound) {
  pcm = nullptr;
  deviceFound = false;
  snd_pcm_format_t sampleFormat;
  snd_pcm_t* opened = nullptr;
  int result = snd_pcm_open(&opened, name_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (result < 0) return result;
  deviceFound = true;
  result = SampleFormat(format, sampleFormat);
  if (result == 0)
    result = snd_pcm_set_params(opened, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED,
                                format.channels, format.samplesPerSec, 1, kLatencyMicroseconds);
  if (result < 0) {
    snd_pcm_close(opened);
    return result;
  }
  pcm = opened;
  return 0;
}

int TAlsaWaveDevice::Query(const TWaveFormat& format, bool& deviceFound) {
  snd_pcm_t* pcm = nullptr;
  const int result = OpenPcm(format, pcm, deviceFound);
  if (pcm) snd_pcm_close(pcm);
  return result;
}

int TAlsaWaveDevice::Open(const TWaveFormat& format) {
  if (pcm_) return -EBUSY;
  bool found = false;
  const int result = OpenPcm(format, pcm_, found);
  frameBytes_ = format.blockAlign;
  paused_ = false;
  canPause_ = pcm_ && CanPause(pcm_);
  return result;
}

int TAlsaWaveDevice::Close() {
  if (!pcm_) return 0;
  snd_pcm_drop(pcm_);
  const int result = snd_pcm_close(pcm_);
  pcm_ = nullptr;
  return result;
}

int TAlsaWaveDevice::Prepare() {
  return pcm_ ? 0 : -EBADF;
}

int TAlsaWaveDevice::Write(const uint8_t* data, uint32_t bytes, uint32_t& accepted) {
  accepted = 0;
  if (!pcm_) return -EBADF;
  if (frameBytes_ == 0) return -EINVAL;
  const snd_pcm_uframes_t frames = bytes / frameBytes_;
  if (frames == 0) {
    accepted = bytes;  // a partial frame cannot be played
    return 0;
  }
  snd_pcm_sframes_t written = snd_pcm_writei(pcm_, data, frames);
  // An underrun (the sound ran dry) or a suspended card: recover and try once more.
  if (written == -EPIPE || written == -ESTRPIPE) {
    const int recovered = snd_pcm_recover(pcm_, static_cast<int>(written), 1);
    if (recovered < 0) return recovered;
    written = snd_pcm_writei(pcm_, data, frames);
  }
  if (written == -EAGAIN) return 0;
  if (written < 0) return static_cast<int>(written);
  accepted = static_cast<uint32_t>(written) * frameBytes_;
  return 0;
}

int64_t TAlsaWaveDevice::Pending() {
  if (!pcm_) return 0;
  // A stream shorter than the device's buffer has not started by itself.
  if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) {
    snd_pcm_sframes_t avail = snd_pcm_avail(pcm_);
    snd_pcm_uframes_t buffer = 0, period = 0;
    if (snd_pcm_get_params(pcm_, &buffer, &period) == 0 && avail >= 0 &&
        static_cast<snd_pcm_uframes_t>(avail) < buffer)
      snd_pcm_start(pcm_);
  }
  snd_pcm_sframes_t delay = 0;
  if (snd_pcm_delay(pcm_, &delay) < 0) return 0;  // ran dry: everything was heard
  return delay > 0 ? delay : 0;
}

int TAlsaWaveDevice::Pause() {
  if (!pcm_) return -EBADF;
  // Only a running stream can pause; a device that cannot pause runs dry and recovers at the
  // next write instead.
  if (!canPause_ || snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return 0;
  const int result = snd_pcm_pause(pcm_, 1);
  paused_ = result == 0;
  return result;
}

int TAlsaWaveDevice::Restart() {
  if (!pcm_) return -EBADF;
  if (!paused_) return 0;
  paused_ = false;
  if (snd_pcm_state(pcm_) != SND_PCM_STATE_PAUSED) return 0;
  return snd_pcm_pause(pcm_, 0);
}

int TAlsaWaveDevice::Reset() {
  if (!pcm_) return -EBADF;
  paused_ = false;
  const int result = snd_pcm_drop(pcm_);
  if (result < 0) return result;
  return snd_pcm_prepare(pcm_);
}

int TAlsaWaveDevice::ErrorText(int code, std::string& text) {
  const char* message = snd_strerror(code);
  if (!message || !*message) return -EINVAL;
  text = message;
  return 0;
}

}  // namespace pixolet
