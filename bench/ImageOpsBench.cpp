// The image operations of the image view on a 6000 x 4000 24-bit picture (a 24-megapixel
// photograph), the size a user drags a slider over. Each of ours runs with the number of
// threads given as the argument; ImageMagick (MagickWand 6, Q16) runs comparable operations on
// the same pixels in process, held to the same number of threads. "CPU" is the time of every
// thread of the process together.

#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <random>

#include "BenchPicture.h"
#include "Graphs/ImageOps/ImageAdjust.h"
#include "Graphs/ImageOps/ImageEffects.h"
#include "Graphs/ImageOps/ImageRotate.h"
#include "Graphs/ImageOps/ParallelRows.h"
#include "platform/graphics/Bitmap.h"

namespace {

using namespace pixolet;

constexpr int kWidth = 6000, kHeight = 4000;

const TBitmap& Picture() {
  static const TBitmap picture = pixolet::bench::MakeBenchPhoto(kWidth, kHeight);
  return picture;
}

// Also builds the picture before the first timing.
void UseThreads(const benchmark::State& state) {
  SetParallelRowsThreads(static_cast<int>(state.range(0)));
  benchmark::DoNotOptimize(Picture().ScanLine(0));
}

// One and two threads, wall time in milliseconds, the CPU time of all threads.
void Setup(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
}

template <void (*Adjust)(const TBitmap&, TBitmap&, int), int Amount>
void Adjustment(benchmark::State& state) {
  UseThreads(state);
  TBitmap out;
  Adjust(Picture(), out, Amount);  // maps the target's memory before the timing
  for (auto _ : state) {
    Adjust(Picture(), out, Amount);
    benchmark::DoNotOptimize(out.ScanLine(0));
  }
}

template <int Code>
void Rotate(benchmark::State& state) {
  UseThreads(state);
  TBitmap image = Picture();
  for (auto _ : state) {
    RotateFlip(image, Code);
    benchmark::DoNotOptimize(image.ScanLine(0));
  }
}

// Into a result kept from call to call, as the view keeps its pictures.
void Effect(benchmark::State& state, const char* name) {
  UseThreads(state);
  const int index = EffectIndex(name);
  TBitmap out;
  ApplyEffect(Picture(), index, out);
  for (auto _ : state) {
    ApplyEffect(Picture(), index, out);
    benchmark::DoNotOptimize(out.ScanLine(0));
  }
}

// Into a new picture each time: the price of mapping fresh memory.
void EffectFresh(benchmark::State& state, const char* name) {
  UseThreads(state);
  const int index = EffectIndex(name);
  for (auto _ : state) {
    const TBitmap out = ApplyEffect(Picture(), index);
    benchmark::DoNotOptimize(out.ScanLine(0));
  }
}

// The zooming view fitting a loaded photograph to an 800 x 600 view (area averaging), and a
// 50 % scale of it (the scale list).
void Stretch(benchmark::State& state, int width, int height) {
  benchmark::DoNotOptimize(Picture().ScanLine(0));  // built outside the timing
  TBitmap out;
  out.SetSize(width, height);
  for (auto _ : state) {
    Picture().StretchDraw(out, {0, 0, width, height}, true);
    benchmark::DoNotOptimize(out.ScanLine(0));
  }
}

BENCHMARK_CAPTURE(Stretch, FitToView, 796, 531)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stretch, Scale50, kWidth / 2, kHeight / 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Adjustment<AdjustBrightness, 40>)->Name("Brightness")->Apply(Setup);
BENCHMARK(Adjustment<AdjustContrast, 60>)->Name("Contrast")->Apply(Setup);
BENCHMARK(Adjustment<AdjustHue, 30>)->Name("Hue")->Apply(Setup);
BENCHMARK(Adjustment<AdjustSaturation, 128>)->Name("Saturation")->Apply(Setup);
BENCHMARK(Rotate<0>)->Name("RotateClockwise")->Apply(Setup);
BENCHMARK(Rotate<3>)->Name("MirrorLeftRight")->Apply(Setup);
BENCHMARK(Rotate<4>)->Name("MirrorTopBottom")->Apply(Setup);
BENCHMARK_CAPTURE(Effect, GaussianBlur, "Gaussian Blur Effect")->Apply(Setup);
BENCHMARK_CAPTURE(Effect, Emboss, "Emboss Effect")->Apply(Setup);
BENCHMARK_CAPTURE(Effect, GrayScale, "GrayScale Effect")->Apply(Setup);
BENCHMARK_CAPTURE(Effect, EmbossGrayScale, "Emboss GrayScale Effect")->Apply(Setup);
BENCHMARK_CAPTURE(EffectFresh, GaussianBlur, "Gaussian Blur Effect")->Apply(Setup);

// ---- ImageMagick ---------------------------------------------------------------------------

MagickWand* MagickPicture(benchmark::State& state) {
  UseThreads(state);
  MagickWandGenesis();
  MagickSetResourceLimit(ThreadResource, static_cast<MagickSizeType>(state.range(0)));
  MagickWand* wand = NewMagickWand();
  if (MagickConstituteImage(wand, kWidth, kHeight, "BGR", CharPixel, Picture().ScanLine(0)) ==
      MagickFalse)
    state.SkipWithError("MagickConstituteImage");
  return wand;
}

// op runs in place on the wand's picture; a clone is made outside the timing when the op would
// change nothing the second time.
template <typename Op>
void Magick(benchmark::State& state, Op op, bool fresh) {
  MagickWand* wand = MagickPicture(state);
  for (auto _ : state) {
    MagickWand* target = wand;
    if (fresh) {
      state.PauseTiming();
      target = CloneMagickWand(wand);
      state.ResumeTiming();
    }
    if (op(target) == MagickFalse) state.SkipWithError("ImageMagick failed");
    if (fresh) DestroyMagickWand(target);
  }
  DestroyMagickWand(wand);
}

void MagickBrightness(benchmark::State& state) {
  Magick(
      state, [](MagickWand* w) { return MagickBrightnessContrastImage(w, 15, 0); }, false);
}
void MagickContrast(benchmark::State& state) {
  Magick(
      state, [](MagickWand* w) { return MagickBrightnessContrastImage(w, 0, 25); }, false);
}
void MagickHue(benchmark::State& state) {
  Magick(
      state, [](MagickWand* w) { return MagickModulateImage(w, 100, 100, 116.7); }, false);
}
void MagickSaturation(benchmark::State& state) {
  Magick(
      state, [](MagickWand* w) { return MagickModulateImage(w, 100, 50, 100); }, false);
}
void MagickRotate(benchmark::State& state) {
  PixelWand* background = NewPixelWand();
  Magick(
      state, [background](MagickWand* w) { return MagickRotateImage(w, background, 90); }, false);
  DestroyPixelWand(background);
}
void MagickFlop(benchmark::State& state) {
  Magick(
      state, [](MagickWand* w) { return MagickFlopImage(w); }, false);
}
void MagickConvolve(benchmark::State& state) {
  static const double gauss[9] = {1 / 16., 2 / 16., 1 / 16., 2 / 16., 4 / 16.,
                                  2 / 16., 1 / 16., 2 / 16., 1 / 16.};
  Magick(
      state, [](MagickWand* w) { return MagickConvolveImage(w, 3, gauss); }, false);
}
void MagickGray(benchmark::State& state) {
  Magick(
      state, [](MagickWand* w) { return MagickTransformImageColorspace(w, GRAYColorspace); }, true);
}

BENCHMARK(MagickBrightness)->Apply(Setup);
BENCHMARK(MagickContrast)->Apply(Setup);
BENCHMARK(MagickHue)->Apply(Setup);
BENCHMARK(MagickSaturation)->Apply(Setup);
BENCHMARK(MagickRotate)->Apply(Setup);
BENCHMARK(MagickFlop)->Apply(Setup);
BENCHMARK(MagickConvolve)->Apply(Setup);
BENCHMARK(MagickGray)->Apply(Setup);

}  // namespace

BENCHMARK_MAIN();
