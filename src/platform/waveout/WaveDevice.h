#pragma once
// The sound device below TWaveOut: one stream of PCM samples to a named output. Results are 0
// or a device error code, whose text ErrorText gives. No call waits for the sound: Write takes
// what fits now, Pending says how much is still to be heard.
//
// Threads: TWaveOut calls a device from one thread at a time (under its own lock).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/waveout/WaveFormat.h"

namespace pixolet {

class TWaveDevice {
 public:
  virtual ~TWaveDevice() = default;

  // Whether the device accepts the format. deviceFound is false when the device itself cannot
  // be opened (no sound card), so that the caller can tell that from a refused format.
  virtual int Query(const TWaveFormat& format, bool& deviceFound) = 0;
  virtual int Open(const TWaveFormat& format) = 0;
  virtual int Close() = 0;
  // Checks that a buffer can go to the open device.
  virtual int Prepare() = 0;
  // Writes what fits now of bytes (whole frames); accepted gets the count taken.
  virtual int Write(const uint8_t* data, uint32_t bytes, uint32_t& accepted) = 0;
  // Frames written and not yet heard; a device that waits for more data before it starts
  // playing is started, since no more will come.
  virtual int64_t Pending() = 0;
  virtual int Pause() = 0;
  virtual int Restart() = 0;
  // Drops everything written and not yet heard.
  virtual int Reset() = 0;
  // The device's text for a code: 0 with the text, or the failed request's own result.
  virtual int ErrorText(int code, std::string& text) = 0;
  // How long to wait after a Write that took nothing.
  virtual int RetryMilliseconds() const = 0;
};

// The device named by PIXOLET_AUDIO_DEVICE, "default" when it is not set.
std::string WaveDeviceName();

// "null" accepts samples without a sound card and without waiting, "null-realtime" as fast as
// they would be heard; any other name is an ALSA output.
std::unique_ptr<TWaveDevice> MakeWaveDevice(const std::string& name);

}  // namespace pixolet
