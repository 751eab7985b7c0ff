// Decode speed of the Targa, SGI, PCX and Photoshop readers against ImageMagick (MagickWand) on the
// same bytes: a 3000 x 2000 picture with smooth areas and noise, encoded once by ImageMagick in
// each format, decoded from memory in every iteration.

#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Graphs/GraphicRegistry.h"
#include "platform/graphics/Stream.h"

namespace {

// Kept as size_t for the buffer arithmetic below; the size checks in Ours cast them back to the
// readers' int.
constexpr size_t kWidth = 3000, kHeight = 2000;

// Gradients with noisy patches, so run-length coding has both runs and literals to do.
std::vector<uint8_t> Pixels() {
  // Interleaved RGB, row after row: 3000 * 2000 * 3 = 18,000,000 bytes.
  std::vector<uint8_t> rgb(kWidth * kHeight * 3);
  // A fixed seed, so every run builds the same picture and the encoders get the same input.
  std::mt19937 random(1);
  for (size_t y = 0; y < kHeight; ++y)
    for (size_t x = 0; x < kWidth; ++x) {
      uint8_t* p = &rgb[(y * kWidth + x) * 3];
      // Tiles of 200 x 200; a tile is noise when its column and row numbers sum to a multiple of
      // 3. For example x = 650, y = 50 gives 3 + 0 = 3, so noise, while x = 450, y = 100 gives 2,
      // so smooth.
      const bool noisy = (x / 200 + y / 200) % 3 == 0;
      // Smooth red rises by one every 16 columns and green every 16 rows, and blue stays at 128;
      // noise keeps the low byte of a 32-bit random value.
      p[0] = static_cast<uint8_t>(noisy ? random() : x / 16);
      p[1] = static_cast<uint8_t>(noisy ? random() : y / 16);
      p[2] = static_cast<uint8_t>(noisy ? random() : 128);
    }
  return rgb;
}

std::vector<uint8_t> Encode(const char* format) {
  // Built on the first call and shared by every benchmark; the encoding itself is redone on each
  // call.
  static const std::vector<uint8_t> pixels = Pixels();
  MagickWand* wand = NewMagickWand();
  MagickConstituteImage(wand, kWidth, kHeight, "RGB", CharPixel, pixels.data());
  MagickSetImageFormat(wand, format);
  // RLE is asked for in every format, so the Photoshop file gets its PackBits rows.
  MagickSetImageCompression(wand, RLECompression);
  size_t size = 0;
  // The blob belongs to ImageMagick, so it is copied out before MagickRelinquishMemory frees it.
  unsigned char* blob = MagickGetImageBlob(wand, &size);
  std::vector<uint8_t> bytes(blob, blob + size);
  MagickRelinquishMemory(blob);
  DestroyMagickWand(wand);
  return bytes;
}

void Ours(benchmark::State& state, const char* format, const char* extension) {
  pixolet::TMemoryStream stream(Encode(format));
  for (auto _ : state) {
    // The previous load left the position at the end, so each iteration rewinds first.
    stream.SetPosition(0);
    // The reader is picked by the file name's extension and made anew each iteration, so its
    // construction is timed too.
    auto reader = pixolet::CreateReaderForFile(std::string("bench") + extension);
    reader->LoadFromStream(stream);
    benchmark::DoNotOptimize(reader->ScanLine(0));
    if (reader->Width() != static_cast<int>(kWidth) ||
        reader->Height() != static_cast<int>(kHeight))
      state.SkipWithError("wrong size");
  }
}

// The extension is unused here; the parameter only lets both functions share the BENCHMARK_CAPTURE
// arguments.
void ImageMagick(benchmark::State& state, const char* format, const char*) {
  const std::vector<uint8_t> bytes = Encode(format);
  for (auto _ : state) {
    MagickWand* wand = NewMagickWand();
    // The format is named explicitly, so ImageMagick does not have to detect it from the bytes.
    MagickSetFormat(wand, format);
    MagickReadImageBlob(wand, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(wand);
    DestroyMagickWand(wand);
  }
}

BENCHMARK_CAPTURE(Ours, tga_rle, "TGA", ".tga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImageMagick, tga_rle, "TGA", ".tga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, sgi_rle, "SGI", ".sgi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImageMagick, sgi_rle, "SGI", ".sgi")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, pcx_rle, "PCX", ".pcx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImageMagick, pcx_rle, "PCX", ".pcx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Ours, psd_packbits, "PSD", ".psd")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImageMagick, psd_packbits, "PSD", ".psd")->Unit(benchmark::kMillisecond);

}  // namespace

// Must precede every benchmark, since Encode uses MagickWand.
int main(int argc, char** argv) {
  MagickWandGenesis();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  MagickWandTerminus();
  return 0;
}
