// The slideshow's costs per frame and per step: every transition drawn at the default quality
// for a 1920 x 1080 screen (a 576 x 324 frame stretched over the screen), and the time from the
// key press to the first frame when the next picture, a 12-megapixel JPEG, was decoded ahead.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "BenchPicture.h"
#include "Graphs/Formats/JPEGEncoder.h"
#include "tools/slideshow/SlideLoader.h"
#include "tools/slideshow/SlideSurface.h"
#include "tools/slideshow/transitions/TransitionNames.h"
#include "tools/slideshow/transitions/Transitions.h"

namespace pixolet {
namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;

TBitmap Screen() {
  TBitmap screen;
  screen.SetPixelFormat(TPixelFormat::pf32bit);
  screen.SetSize(kScreenW, kScreenH);
  return screen;
}

// One frame as the show draws it: the transition at the surface's size, then the stretch over
// the screen. The frames of one transition follow each other, as in a show.
void BM_TransitionFrame(benchmark::State& state) {
  const int number = static_cast<int>(state.range(0));
  TSlideSurface surface;  // quality 2
  surface.StretchIfSmaller = true;
  surface.LoadPicture(bench::MakeBenchPhoto(1440, 1080), kScreenW, kScreenH);
  surface.LoadPicture(bench::MakeBenchPhoto(1920, 1280), kScreenW, kScreenH);
  surface.Style = number;
  surface.BeginTransition();
  TBitmap screen = Screen();
  const std::vector<int> frames = surface.Frames();
  size_t i = 0;
  for (auto _ : state) {
    surface.DrawFrame(frames[i++ % frames.size()]);
    StretchFrame(surface.Work(), screen);
    benchmark::DoNotOptimize(screen.ScanLine(0));
  }
  state.SetLabel(std::string(TransitionName(number)));
}
BENCHMARK(BM_TransitionFrame)->DenseRange(1, 150)->Unit(benchmark::kMillisecond);

// The first frame of a transition pays for what later frames reuse (the rank transitions'
// ranks): the worst case of a step.
void BM_TransitionFirstFrame(benchmark::State& state) {
  const int number = static_cast<int>(state.range(0));
  TSlideSurface surface;
  surface.LoadPicture(bench::MakeBenchPhoto(1440, 1080), kScreenW, kScreenH);
  surface.LoadPicture(bench::MakeBenchPhoto(1440, 1080), kScreenW, kScreenH);
  TBitmap screen = Screen();
  for (auto _ : state) {
    surface.Style = number;
    surface.BeginTransition();
    surface.DrawFrame(1);
    StretchFrame(surface.Work(), screen);
    // Another transition in between, so that the next round starts afresh.
    state.PauseTiming();
    surface.Style = number == 150 ? 149 : 150;
    surface.DrawFrame(1);
    state.ResumeTiming();
  }
  state.SetLabel(std::string(TransitionName(number)));
}
BENCHMARK(BM_TransitionFirstFrame)
    ->Arg(84)
    ->Arg(116)
    ->Arg(143)
    ->Arg(150)
    ->Unit(benchmark::kMillisecond);

std::string TwelveMegapixelJpeg() {
  const auto file = std::filesystem::temp_directory_path() / "pixolet-slideshow-bench-12mp.jpg";
  if (!std::filesystem::exists(file)) {
    TMemoryStream out;
    SaveJpeg(bench::MakeBenchPhoto(4000, 3000), out, 90);
    out.SaveToFile(file);
  }
  return file.string();
}

// From the key press to the first frame on screen, the next picture decoded ahead: taking it,
// placing it, the transition's surfaces and its first frame (transition 150, whose ranks are
// made on its first frame).
void BM_PrefetchedAdvance(benchmark::State& state) {
  const std::string file = TwelveMegapixelJpeg();
  TSlidePrefetcher prefetcher;
  TSlideSurface surface;
  surface.LoadPicture(bench::MakeBenchPhoto(1440, 1080), kScreenW, kScreenH);
  TBitmap screen = Screen();
  const TSlideRequest request{file, kScreenW, kScreenH, true};
  int style = 150;
  for (auto _ : state) {
    state.PauseTiming();
    prefetcher.Prefetch(request);
    while (!prefetcher.Ready(request)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    style = style == 150 ? 149 : 150;  // a fresh transition every time
    state.ResumeTiming();
    surface.LoadPicture(prefetcher.Take(request), kScreenW, kScreenH);
    surface.Style = style;
    surface.BeginTransition();
    surface.DrawFrame(1);
    StretchFrame(surface.Work(), screen);
    benchmark::DoNotOptimize(screen.ScanLine(0));
  }
}
BENCHMARK(BM_PrefetchedAdvance)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same step when nothing was decoded ahead: the decode on the user-interface thread.
void BM_UnprefetchedAdvance(benchmark::State& state) {
  const std::string file = TwelveMegapixelJpeg();
  TSlideSurface surface;
  surface.LoadPicture(bench::MakeBenchPhoto(1440, 1080), kScreenW, kScreenH);
  TBitmap screen = Screen();
  for (auto _ : state) {
    surface.LoadPicture(LoadSlidePicture({file, kScreenW, kScreenH, true}), kScreenW, kScreenH);
    surface.Style = 1;
    surface.BeginTransition();
    surface.DrawFrame(1);
    StretchFrame(surface.Work(), screen);
  }
}
BENCHMARK(BM_UnprefetchedAdvance)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pixolet

BENCHMARK_MAIN();
