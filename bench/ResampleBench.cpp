// ResampleTo against libvips (vips_resize, gap 0) and ImageMagick (MagickResizeImage), all in
// process on the same decoded 4000 x 3000 picture, reduced to 500 x 375. Each peer is held to
// the same number of threads as ours (second argument). "CPU" is the time of every thread of the
// process together, which stays meaningful on a loaded machine.

#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <random>
#include <vector>

#include "BenchPicture.h"
#include "Graphs/ImageOps/Resample.h"
#include "platform/graphics/Bitmap.h"

namespace {

constexpr int kWidth = 4000, kHeight = 3000, kOutWidth = 500, kOutHeight = 375;

const pixolet::TBitmap& Picture() {
  static const pixolet::TBitmap picture = pixolet::bench::MakeBenchPhoto(kWidth, kHeight);
  return picture;
}

// Rows of the picture without padding (4000 * 3 is a multiple of 4, so the same bytes).
const uint8_t* Bytes() {
  return Picture().ScanLine(0);
}

void Ours(benchmark::State& state) {
  const int filter = static_cast<int>(state.range(0));
  pixolet::TResampleOptions options;
  options.Threads = static_cast<int>(state.range(1));
  options.AllowSimd = state.range(2) != 0;
  pixolet::TBitmap out;
  for (auto _ : state) {
    pixolet::ResampleTo(kOutWidth, kOutHeight, filter, out, Picture(), 0, options);
    benchmark::DoNotOptimize(out.ScanLine(0));
  }
}

void Vips(benchmark::State& state) {
  const auto kernel = static_cast<VipsKernel>(state.range(0));
  vips_concurrency_set(static_cast<int>(state.range(1)));
  vips_cache_set_max(0);  // every iteration computes
  const double scale = static_cast<double>(kOutWidth) / kWidth;
  for (auto _ : state) {
    VipsImage* in = vips_image_new_from_memory(Bytes(), size_t{kWidth} * kHeight * 3, kWidth,
                                               kHeight, 3, VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    if (!in || vips_resize(in, &out, scale, "kernel", kernel, "gap", 0.0, nullptr) != 0) {
      state.SkipWithError(vips_error_buffer());
      break;
    }
    size_t size = 0;
    void* pixels = vips_image_write_to_memory(out, &size);
    if (vips_image_get_width(out) != kOutWidth || vips_image_get_height(out) != kOutHeight)
      state.SkipWithError("wrong size");
    g_free(pixels);
    g_object_unref(out);
    g_object_unref(in);
  }
}

void ImageMagick(benchmark::State& state) {
  const auto filter = static_cast<FilterTypes>(state.range(0));
  MagickSetResourceLimit(ThreadResource, static_cast<MagickSizeType>(state.range(1)));
  MagickWand* picture = NewMagickWand();
  MagickConstituteImage(picture, kWidth, kHeight, "BGR", CharPixel, Bytes());
  for (auto _ : state) {
    MagickWand* wand = CloneMagickWand(picture);  // shares the pixels until resized
    MagickResizeImage(wand, kOutWidth, kOutHeight, filter, 1.0);
    benchmark::DoNotOptimize(wand);
    DestroyMagickWand(wand);
  }
  DestroyMagickWand(picture);
}

// Ours: filter, threads, vector path.
void OurArgs(benchmark::internal::Benchmark* b) {
  for (int filter = 0; filter < pixolet::kResampleFilterCount; ++filter)
    for (int threads : {1, 2}) b->Args({filter, threads, 1});
  b->Args({pixolet::rfLanczos3, 1, 0})->Args({pixolet::rfMitchell, 1, 0});
}

}  // namespace

BENCHMARK(Ours)
    ->Apply(OurArgs)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(Vips)
    ->Args({VIPS_KERNEL_LANCZOS3, 1})
    ->Args({VIPS_KERNEL_LANCZOS3, 2})
    ->Args({VIPS_KERNEL_MITCHELL, 1})
    ->Args({VIPS_KERNEL_MITCHELL, 2})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(ImageMagick)
    ->Args({LanczosFilter, 1})
    ->Args({LanczosFilter, 2})
    ->Args({MitchellFilter, 1})
    ->Args({MitchellFilter, 2})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char** argv) {
  if (VIPS_INIT(argv[0])) return 1;
  MagickWandGenesis();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  MagickWandTerminus();
  vips_shutdown();
  return 0;
}
