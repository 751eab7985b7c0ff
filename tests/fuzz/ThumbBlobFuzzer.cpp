#include <cstring>

#include "FuzzTarget.h"
#include "browse/store/ThumbCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  try {
    const TBitmap bitmap = DecodeThumb({data, size});
    // What decodes must encode back (lossless) to a blob that decodes to the same pixels.
    const TBitmap again = DecodeThumb(EncodeThumb(bitmap, true));
    const size_t row =
        static_cast<size_t>(bitmap.Width()) * BitsPerPixelOf(bitmap.PixelFormat()) / 8;
    for (int y = 0; y < bitmap.Height(); ++y)
      if (std::memcmp(bitmap.ScanLine(y), again.ScanLine(y), row) != 0) __builtin_trap();
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
