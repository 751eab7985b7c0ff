#pragma once
// OpenJPEG streams over memory: a bounded reader over bytes and a growing writer.

#include <openjpeg.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pixolet::jp2 {

struct StreamDeleter {
  void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
using StreamPtr = std::unique_ptr<opj_stream_t, StreamDeleter>;

struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t position = 0;
};

struct MemorySink {
  std::vector<uint8_t> bytes;
  size_t position = 0;
};

// The source and sink must outlive the stream.
StreamPtr OpenReader(MemorySource& source);
StreamPtr OpenWriter(MemorySink& sink);

}  // namespace pixolet::jp2
