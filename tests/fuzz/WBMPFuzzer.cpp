/*
 * Loads bytes as a WBMP image, writes it back and reloads it, aborting when any row differs.
 */
#include <cstdlib>

#include "FuzzTarget.h"
#include "Graphs/ImageSource/WBMPImage.h"
#include "LoaderFuzz.h"

// A picture that was read is written back and must read the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  TWBMPImage image;
  fuzz::Guarded([&] {
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    image.LoadFromStream(in);
  });
  if (image.Empty()) return 0;
  TMemoryStream out;
  image.SaveToStream(out);
  out.SetPosition(0);
  TWBMPImage back;
  // This reload is not guarded, so a written picture that fails to read escapes the target.
  back.LoadFromStream(out);
  // Compares (Width + 7) / 8 bytes per row, the bytes a row of Width bits fills: width 9 compares
  // 2.
  for (int y = 0; y < image.Height(); ++y)
    if (!std::equal(image.Bitmap().ScanLine(y),
                    image.Bitmap().ScanLine(y) + (image.Width() + 7) / 8,
                    back.Bitmap().ScanLine(y)))
      std::abort();
  return 0;
}
