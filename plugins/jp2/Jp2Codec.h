#pragma once
// JPEG 2000 through OpenJPEG, in memory: decoding JP2 files and raw codestreams (told apart by
// their signatures) and lossless encoding. Decoding gives 8-bit gray or 24-bit pictures:
// samples of more than 8 bits are scaled down, signed samples shifted, subsampled components
// upsampled, sYCC converted to RGB, alpha dropped; CMYK and e-YCC are refused. Failures throw
// PluginError with an ImagePlugin.h result code.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/PluginPicture.h"

namespace pixolet::jp2 {

void Decode(const uint8_t* data, size_t size, const plugin::Limits& limits,
            plugin::Picture& picture);

// A reversible (lossless) encoding of an 8-bit or 24-bit picture: gray when an 8-bit picture
// has no palette or the gray ramp, RGB otherwise. codestream: a raw stream (.jpc) instead of a
// JP2 file.
std::vector<uint8_t> Encode(const plugin::Picture& picture, bool codestream);

}  // namespace pixolet::jp2
