/*
 * Loads bytes as PCX; a picture that loads and saves must read back identical.
 */
#include "FuzzTarget.h"
#include "Graphs/ImageSource/PCXLoader.h"
#include "LoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pixolet::fuzz::LoadAndWriteBack<pixolet::TPCXLoader>(data, size, "PCX");
  return 0;
}
