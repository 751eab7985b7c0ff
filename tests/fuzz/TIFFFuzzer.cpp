/*
 * Decodes fuzz bytes as TIFF; LoadPicture skips claims above kMaxFuzzPixels.
 */
#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Formats/FormatTIF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::fuzz::LoadPicture<pixolet::TTIFFGraphic>(data, size);
  return 0;
}
