#include "FuzzTarget.h"
#include "jp2/Jp2Codec.h"

// The JPEG 2000 plug-in's decoder over bytes (the plug-in reads the file into memory and calls
// the same code).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::plugin::Limits limits;
  // Smaller than the other targets' limit: OpenJPEG clears and walks every component of a claimed
  // picture, which at 2^22 pixels takes seconds under the sanitizers however small the input.
  limits.maxPixels = int64_t{1} << 20;
  pixolet::plugin::Picture picture;
  try {
    pixolet::jp2::Decode(data, size, limits, picture);
  } catch (const pixolet::plugin::PluginError&) {
  }
  return 0;
}
