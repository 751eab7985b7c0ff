#pragma once
// The PCM format of a wave output, as the device takes it (the fields of a WAVEFORMATEX).

#include <cstdint>
#include <string>

namespace pixolet {

struct TWaveFormat {
  uint16_t formatTag = 0;  // 1: PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t size = 0;
  bool operator==(const TWaveFormat&) const = default;
};

// A PCM format: blockAlign = channels x (bits div 8), avgBytesPerSec = rate x blockAlign.
TWaveFormat MakePcmFormat(bool stereo, uint32_t samplesPerSec, uint16_t bitsPerSample);

// "Stereo; 44.1 KHz; 16 bits (176400 kb/s": the description inside the unsupported-format
// message (the rate in kilohertz with one decimal, whatever the locale).
std::string DescribeFormat(const TWaveFormat& format);

}  // namespace pixolet
