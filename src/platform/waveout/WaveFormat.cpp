/*
 * Builds PCM formats and the text that names one in messages.
 */
#include "platform/waveout/WaveFormat.h"

#include <charconv>

namespace pixolet {

TWaveFormat MakePcmFormat(bool stereo, uint32_t samplesPerSec, uint16_t bitsPerSample) {
  TWaveFormat f;
  f.formatTag = 1;
  f.channels = stereo ? 2 : 1;
  f.samplesPerSec = samplesPerSec;
  f.bitsPerSample = bitsPerSample;
  // Integer division: 16-bit stereo gives 4 bytes a frame, so 44100 Hz gives 176400 bytes a
  // second.
  f.blockAlign = static_cast<uint16_t>(f.channels * (bitsPerSample / 8));
  f.avgBytesPerSec = samplesPerSec * f.blockAlign;
  f.size = 18;
  return f;
}

std::string DescribeFormat(const TWaveFormat& format) {
  char khz[32];
  // to_chars with one fixed decimal ignores the locale: 48000 gives "48.0"; 32 chars hold any
  // uint32_t rate.
  const auto end = std::to_chars(khz, khz + sizeof khz, format.samplesPerSec / 1000.0,
                                 std::chars_format::fixed, 1)
                       .ptr;
  return std::string(format.channels == 2 ? "Stereo" : "Mono") + "; " + std::string(khz, end) +
         " KHz; " + std::to_string(format.bitsPerSample) + " bits (" +
         std::to_string(format.avgBytesPerSec) + " kb/s";
}

}  // namespace pixolet
