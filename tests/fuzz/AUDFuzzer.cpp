/*
 * Decodes fuzz bytes as AUD; LoadPicture skips claims above kMaxFuzzPixels.
 */
#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Formats/FormatAUD.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::fuzz::LoadPicture<pixolet::TAUDGraphic>(data, size);
  return 0;
}
