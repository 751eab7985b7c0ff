/*
 * Loads bytes as HIPS; a loaded picture the loader can save must round-trip unchanged.
 */
#include "FuzzTarget.h"
#include "Graphs/ImageSource/HIPSLoader.h"
#include "LoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::fuzz::LoadAndWriteBack<pixolet::THIPSLoader>(data, size, "HIPS");
  return 0;
}
