#include <span>

#include "FuzzTarget.h"
#include "media/audio/OggDecode.h"

// The Ogg back-end's path over untrusted bytes: vorbisfile reads through our stream callbacks,
// the fill routine decodes into a wave buffer, and a seek moves the decoder as a drag does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  TOggStreamHolder stream = std::make_unique<TMemoryReadStream>(std::span(data, size));
  OggVorbis_File decoder;
  if (ov_open_callbacks(&stream, &decoder, nullptr, 0, OggStreamCallbacks()) != 0) return 0;
  static uint8_t buffer[16384];
  int64_t timeMs = 0;
  // A few buffers are enough to reach every decoding path; the rest of a long stream is more
  // of the same.
  for (int i = 0; i < 4 && FillFromVorbis(decoder, buffer, sizeof buffer, timeMs) > 0; ++i) {
  }
  const double total = ov_time_total(&decoder, -1);
  if (total > 0) {
    ov_time_seek(&decoder, total / 2);
    FillFromVorbis(decoder, buffer, sizeof buffer, timeMs);
  }
  ov_clear(&decoder);  // its close callback frees the stream
  if (stream) __builtin_trap();
  return 0;
}
