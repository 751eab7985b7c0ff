/*
 * Feeds each fuzzer input to the XBM picture loader and always reports 0.
 */
#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Formats/FormatXBM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::fuzz::LoadPicture<pixolet::TXBMGraphic>(data, size);
  return 0;
}
