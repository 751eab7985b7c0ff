#include "FuzzTarget.h"
#include "GraphicFuzz.h"
#include "Graphs/Gif/GifAnimation.h"

// Loads every frame, composes them in order, then once out of order (composed afresh).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pixolet;
  fuzz::Guarded([&] {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    TGifImage gif;
    gif.SetMaxFrameBytes(fuzz::kMaxFuzzPixels);
    gif.LoadFromStream(stream);
    if (int64_t{gif.Width()} * gif.Height() > fuzz::kMaxFuzzPixels) return;
    TGifCanvas canvas;
    for (int i = 0; i < gif.FrameCount(); ++i) canvas.Show(gif, i);
    canvas.Show(gif, gif.FrameCount() / 2);
  });
  return 0;
}
