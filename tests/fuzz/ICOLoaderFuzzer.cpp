#include <cstdlib>

#include "FuzzTarget.h"
#include "Graphs/ImageSource/ICOLoader.h"
#include "LoaderFuzz.h"

// The first image through the loader both ways, and the whole icon list written back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  fuzz::LoadAndWriteBack<TICOLoader>(data, size, "ICO", 256);  // icons stay below 256
  TIconList list;
  fuzz::GuardedLoader([&] {
    TMemoryStream in(std::vector<uint8_t>(data, data + size));
    list.LoadFromStream(in);
  });
  TMemoryStream out;
  list.SaveToStream(out);
  out.SetPosition(0);
  TIconList back;
  back.LoadFromStream(out);
  if (back.images.size() != list.images.size()) std::abort();
  for (size_t i = 0; i < list.images.size(); ++i) {
    const TIconImage &a = list.images[i], &b = back.images[i];
    if (a.colour != b.colour || a.mask != b.mask || a.palette != b.palette) std::abort();
  }
  return 0;
}
