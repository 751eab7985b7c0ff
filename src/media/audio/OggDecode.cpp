/*
 * Connects vorbisfile to a TReadStream held by a unique_ptr and decodes into 16-bit buffers. The
 * four callbacks turn the stream's exceptions into vorbisfile's failure values. Close resets the
 * holder, after which read returns 0 and seek and tell return -1. FillFromVorbis loops over
 * ov_read and checks the current link's channel count on each pass. Mono and stereo pass straight
 * through, and wider streams are reduced to their front pair by ReadFrontPair.
 */
#include "media/audio/OggDecode.h"

#include <algorithm>
#include <cstring>

namespace pixolet {

namespace {

TOggStreamHolder& Holder(void* source) {
  return *static_cast<TOggStreamHolder*>(source);
}

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
  if (size == 0 || count == 0) return 0;
  size_t bytes = 0;
  // If the byte total of the request overflows, nothing is read, which vorbisfile takes as the
  // end.
  if (__builtin_mul_overflow(size, count, &bytes)) return 0;
  try {
    TOggStreamHolder& stream = Holder(source);
    if (!stream) return 0;
    // The result counts whole elements: 4096 bytes read with size 2 gives 2048.
    return stream->Read(buffer, bytes) / size;
  } catch (const std::exception&) {
    return 0;
  }
}

int SeekCallback(void* source, ogg_int64_t offset, int origin) {
  // Origins 0 to 2 are SEEK_SET, SEEK_CUR and SEEK_END.
  if (origin < 0 || origin > 2) return 0;  // other origins do nothing
  try {
    TOggStreamHolder& stream = Holder(source);
    if (!stream) return -1;
    stream->Seek(offset, origin);
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}

int CloseCallback(void* source) {
  try {
    Holder(source).reset();
    return 0;
  } catch (...) {
    return -1;
  }
}

long TellCallback(void* source) {
  const TOggStreamHolder& stream = Holder(source);
  return stream ? static_cast<long>(stream->Tell()) : -1;
}

// Consecutive gaps after which the data is taken as damaged beyond use.
constexpr int kMaxGaps = 16;

// Reads frames of more than two channels and keeps the front left and right of each.
long ReadFrontPair(OggVorbis_File& decoder, int channels, uint8_t* out, uint32_t room) {
  int16_t scratch[8192];
  const size_t frameBytes = static_cast<size_t>(channels) * 2;
  // The scratch holds 16384 bytes, which fits 1365 frames of six channels. A 4096-byte room caps
  // that at 1024, as each kept frame takes 4 bytes.
  const size_t frames = std::min<size_t>(room / 4, sizeof scratch / frameBytes);
  // With under 4 bytes of room nothing is read, which the fill loop takes as the end.
  if (frames == 0) return 0;
  const long got = ov_read(&decoder, reinterpret_cast<char*>(scratch),
                           static_cast<int>(frames * frameBytes), 0, 2, 1, nullptr);
  if (got <= 0) return got;
  // Vorbis orders three and five or more channels left, centre, right, ...
  const int right = channels == 3 || channels >= 5 ? 2 : 1;
  const size_t decoded = static_cast<size_t>(got) / frameBytes;
  for (size_t i = 0; i < decoded; ++i) {
    std::memcpy(out + i * 4, &scratch[i * channels], 2);
    std::memcpy(out + i * 4 + 2, &scratch[i * channels + right], 2);
  }
  return static_cast<long>(decoded * 4);
}

}  // namespace

ov_callbacks OggStreamCallbacks() {
  ov_callbacks callbacks;
  callbacks.read_func = ReadCallback;
  callbacks.seek_func = SeekCallback;
  callbacks.close_func = CloseCallback;
  callbacks.tell_func = TellCallback;
  return callbacks;
}

uint32_t FillFromVorbis(OggVorbis_File& decoder, uint8_t* data, uint32_t capacity,
                        int64_t& timeMs) {
  uint32_t filled = 0;
  int gaps = 0;
  while (filled < capacity) {
    // -1 asks for the current link, since a chained file can change its channel count between
    // links.
    const vorbis_info* info = ov_info(&decoder, -1);
    const int channels = info ? info->channels : 0;
    if (channels <= 0) break;
    const uint32_t room = capacity - filled;
    const long got = channels <= 2 ? ov_read(&decoder, reinterpret_cast<char*>(data + filled),
                                             static_cast<int>(room), 0, 2, 1, nullptr)
                                   : ReadFrontPair(decoder, channels, data + filled, room);
    if (got == 0) break;
    if (got < 0) {
      // Up to 15 holes in a row are skipped, and the 16th ends the fill.
      if (got == OV_HOLE && ++gaps < kMaxGaps) continue;
      break;
    }
    gaps = 0;
    filled += static_cast<uint32_t>(std::min<long>(got, room));
  }
  // A damaged stream may claim any time; a year is more than any file holds.
  const double seconds = std::min(ov_time_tell(&decoder), 366.0 * 86400);
  // ov_time_tell gives a negative error value when it has no position, which counts as 0.
  // Otherwise the time rounds to the nearest millisecond, so 1.2346 s gives 1235.
  timeMs = seconds > 0 ? static_cast<int64_t>(seconds * 1000.0 + 0.5) : 0;
  return filled;
}

}  // namespace pixolet
