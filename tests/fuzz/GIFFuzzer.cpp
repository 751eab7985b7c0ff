/*
 * Decodes fuzz bytes as GIF; LoadPicture skips claims above kMaxFuzzPixels.
 */
#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Formats/FormatGIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::fuzz::LoadPicture<pixolet::TGIFGraphic>(data, size);
  return 0;
}
