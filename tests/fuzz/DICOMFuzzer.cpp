#include <span>

#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Dicom/DICOM.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  const std::span<const uint8_t> bytes(data, size);
  const TDicomHeader header = ReadDicomHeader(bytes, size % 2 == 1);
  // Pixel data is only offered with a header; the walk never points past the file.
  if (header.PixelDataPresent && !header.HeaderRead) __builtin_trap();
  fuzz::Guarded([&] { LoadDicomPixels(bytes, header); });
  fuzz::Guarded([&] { LoadDicomPixels(bytes, ReadGenesisHeader(bytes)); });
  return 0;
}
