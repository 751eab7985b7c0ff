#pragma once
// The Ogg Vorbis plumbing of the Ogg back-end: the four stream callbacks through which
// vorbisfile reads the file, and the fill routine that decodes into a wave buffer.

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <memory>

#include "media/audio/ReadStream.h"

namespace pixolet {

// The callbacks' data source is the address of a holder of the stream; close frees the stream.
// Stream errors become the callbacks' failure values, never exceptions through the decoder.
// Offsets are 64-bit both ways, so files over 2 GB play.
using TOggStreamHolder = std::unique_ptr<TReadStream>;
ov_callbacks OggStreamCallbacks();

// Decodes 16-bit signed little-endian samples until the buffer is full or the stream ends;
// returns the bytes written (0 at the end). A gap in the data is skipped; any other decoder
// error ends the stream. Streams of more than two channels give their front pair, as the
// output is stereo for them. timeMs gets the decoder's time after these samples.
uint32_t FillFromVorbis(OggVorbis_File& decoder, uint8_t* data, uint32_t capacity, int64_t& timeMs);

}  // namespace pixolet
