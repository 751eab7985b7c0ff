/*
 * Adapts OpenJPEG's callback streams to memory. A MemorySource is read by advancing its position.
 * A MemorySink grows its vector as OpenJPEG writes, skips or seeks past the end, filling gaps with
 * zeros. Each stream gets its source or sink as user data with no free function, so the caller
 * keeps ownership and must keep it alive for the stream's lifetime.
 */
#include "jp2/Jp2Stream.h"

#include <algorithm>
#include <cstring>

namespace pixolet::jp2 {
namespace {

OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<MemorySource*>(user);
  // At the end of the data this returns the all-ones value, which OpenJPEG reads as end of stream.
  // A short read returns only the bytes left.
  if (s->position >= s->size) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(count, s->size - s->position);
  std::memcpy(buffer, s->data + s->position, n);
  s->position += n;
  return n;
}

OPJ_OFF_T SkipSource(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<MemorySource*>(user);
  if (count < 0) {
    // A backward skip to before the start fails with -1 and leaves the position unchanged.
    if (static_cast<size_t>(-count) > s->position) return -1;
    s->position -= static_cast<size_t>(-count);
    return count;
  }
  // Skipping past the end leaves the reader at the end; the next read reports it.
  s->position += std::min<size_t>(static_cast<size_t>(count), s->size - s->position);
  return count;
}

OPJ_BOOL SeekSource(OPJ_OFF_T offset, void* user) {
  auto* s = static_cast<MemorySource*>(user);
  // An offset equal to the size is allowed and places the reader at the end.
  if (offset < 0 || static_cast<uint64_t>(offset) > s->size) return OPJ_FALSE;
  s->position = static_cast<size_t>(offset);
  return OPJ_TRUE;
}

OPJ_SIZE_T WriteSink(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<MemorySink*>(user);
  // The vector grows only when the write reaches past its end. Rewrites after a backward seek
  // overwrite bytes in place.
  if (s->bytes.size() < s->position + count) s->bytes.resize(s->position + count);
  std::memcpy(s->bytes.data() + s->position, buffer, count);
  s->position += count;
  return count;
}

OPJ_OFF_T SkipSink(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<MemorySink*>(user);
  if (count < 0 && static_cast<size_t>(-count) > s->position) return -1;
  s->position += count;
  // A forward skip past the end extends the data with zero bytes.
  if (s->bytes.size() < s->position) s->bytes.resize(s->position);
  return count;
}

OPJ_BOOL SeekSink(OPJ_OFF_T offset, void* user) {
  auto* s = static_cast<MemorySink*>(user);
  if (offset < 0) return OPJ_FALSE;
  s->position = static_cast<size_t>(offset);
  // A seek past the end zero-fills the gap, so later writes land at the requested offset.
  if (s->bytes.size() < s->position) s->bytes.resize(s->position);
  return OPJ_TRUE;
}

}  // namespace

StreamPtr OpenReader(MemorySource& source) {
  // OPJ_TRUE makes this an input stream, and the length is given so OpenJPEG knows the total size
  // of the data.
  StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  if (!stream) return stream;
  opj_stream_set_read_function(stream.get(), ReadSource);
  opj_stream_set_skip_function(stream.get(), SkipSource);
  opj_stream_set_seek_function(stream.get(), SeekSource);
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  opj_stream_set_user_data_length(stream.get(), source.size);
  return stream;
}

StreamPtr OpenWriter(MemorySink& sink) {
  StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
  if (!stream) return stream;
  opj_stream_set_write_function(stream.get(), WriteSink);
  opj_stream_set_skip_function(stream.get(), SkipSink);
  opj_stream_set_seek_function(stream.get(), SeekSink);
  opj_stream_set_user_data(stream.get(), &sink, nullptr);
  return stream;
}

}  // namespace pixolet::jp2
