/*
 * Decodes fuzz bytes as JPEG; LoadPicture skips claims above kMaxFuzzPixels.
 */
#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Formats/FormatJPG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::fuzz::LoadPicture<pixolet::TJPEGGraphic>(data, size);
  return 0;
}
