// The image-properties dialog's histogram page on a 6000 x 4000 24-bit picture (a 24-megapixel
// photograph): the distinct colour count (one 256-bit set per red-green pair; it must stay well
// under 150 ms), and one plane's histogram, RGB and HSV.

#include <benchmark/benchmark.h>

#include "BenchPicture.h"
#include "tools/properties/Histogram.h"

namespace {

using namespace pixolet;

const TBitmap& Picture() {
  static const TBitmap picture = pixolet::bench::MakeBenchPhoto(6000, 4000);
  return picture;
}

void UniqueColors(benchmark::State& state) {
  benchmark::DoNotOptimize(Picture().ScanLine(0));
  for (auto _ : state) benchmark::DoNotOptimize(CountUniqueColors(Picture()));
}
BENCHMARK(UniqueColors)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlaneHistogram(benchmark::State& state) {
  benchmark::DoNotOptimize(Picture().ScanLine(0));
  const int plane = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeHistogram(Picture(), plane)[0]);
}
BENCHMARK(PlaneHistogram)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
