/*
 * Decodes fuzz bytes as SGI; LoadPicture skips claims above kMaxFuzzPixels.
 */
#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Formats/FormatSGI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::fuzz::LoadPicture<pixolet::TSGIGraphic>(data, size);
  return 0;
}
