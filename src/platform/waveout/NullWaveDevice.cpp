#include "platform/waveout/NullWaveDevice.h"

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
  return result;
}

int TNullWaveDevice::Close() {
  open_ = false;
  return 0;
}

int TNullWaveDevice::Prepare() {
  return open_ ? 0 : -EBADF;
}

int TNullWaveDevice::Write(const uint8_t*, uint32_t bytes, uint32_t& accepted) {
  accepted = open_ ? bytes : 0;
  return open_ ? 0 : -EBADF;
}

int TNullWaveDevice::ErrorText(int code, std::string& text) {
  text = std::strerror(code < 0 ? -code : code);
  return 0;
}

}  // namespace pixolet
