// The running thumbnail view, offscreen, in a private store and temporary folders:
//   BM_FirstVisit     a folder seen for the first time, until its end step (every thumbnail
//                     made, stored and shown): 1,000 small JPEGs, and the 12-megapixel photos
//                     of make-bench-data.sh when PIXOLET_BENCH_DATA/jpg4000 holds them;
//   BM_Reopen         the same folder again, the store warm, until the last thumbnail is shown;
//   BM_ListLarge      100,000 tiny files (text files, or empty ".jpg" files the pool fails on):
//                     "listMs" until the listing step ran, the time until the scan ended;
//   BM_JumpDuringScan the same folder scrolled to its middle right after the listing: the time
//                     until every visible entry is built;
//   BM_ScrollLarge    repainting the view page by page from top to bottom ("msPerPage").
// Counters: "peakRssMB", the growth of the peak resident size over the benchmark (the peak is
// reset at its start).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QApplication>
#include <QEventLoop>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Graphs/Formats/JPEGEncoder.h"
#include "browse/thumbs/ThumbView.h"

using namespace pixolet;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSmallJpegs = 1000, kLargeFolder = 100000;

fs::path& Base() {
  static fs::path folder = [] {
    std::string tmpl = (fs::temp_directory_path() / "pixolet-view-bench-XXXXXX").string();
    return fs::path(::mkdtemp(tmpl.data()));
  }();
  return folder;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// ---- Memory ----

long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return 0;
}

// Resets the peak to the present size for the benchmark's own growth.
struct PeakRss {
  long start;
  PeakRss() {
    std::ofstream("/proc/self/clear_refs") << "5";
    start = StatusKb("VmRSS");
  }
  void Report(benchmark::State& state) const {
    // Never below 0: memory freed during the benchmark does not count as growth.
    state.counters["peakRssMB"] = double(std::max(0L, StatusKb("VmHWM") - start)) / 1024;
  }
};

// ---- Folders ----

// A photo-like picture: gradients and some noise, so that JPEG has work to do.
TBitmap Photo(int w, int h, int seed) {
  TBitmap b;
  b.SetSize(w, h);
  uint32_t noise = 2463534242u + seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      b.SetPixelColor(x, y,
                      {uint8_t(x / 3 + seed * 40 + (noise & 15)), uint8_t(y / 2 + seed * 20),
                       uint8_t((x + y) / 5 + (noise >> 8 & 7)), 255});
    }
  return b;
}

fs::path SmallJpegs() {
  const fs::path dir = Base() / "jpegs";
  if (fs::exists(dir)) return dir;
  fs::create_directories(dir);
  std::vector<TMemoryStream> kinds(8);
  for (int k = 0; k < 8; ++k) SaveJpeg(Photo(640, 480, k), kinds[k], 85);
  for (int i = 0; i < kSmallJpegs; ++i)
    kinds[i % 8].SaveToFile(dir / ("IMG_" + std::to_string(10000 + i) + ".jpg"));
  return dir;
}

fs::path LargeFolder(bool jpegNames) {
  const fs::path dir = Base() / (jpegNames ? "large-jpg" : "large-txt");
  if (fs::exists(dir)) return dir;
  fs::create_directories(dir);
  for (int i = 0; i < kLargeFolder; ++i) {
    const std::string name = "file_" + std::to_string(1000000 + i) + (jpegNames ? ".jpg" : ".txt");
    std::ofstream out(dir / name);
    if (!jpegNames) out << "x";
  }
  return dir;
}

fs::path BenchPhotos() {
  const char* data = std::getenv("PIXOLET_BENCH_DATA");
  return fs::path(data ? data : "/tmp/pixbench") / "jpg4000";
}

// ---- The view ----

// Each view gets a store of its own, empty unless named.
fs::path NewStoreHome() {
  static int count = 0;
  const fs::path home = Base() / ("home" + std::to_string(++count));
  fs::create_directories(home);
  return home;
}

std::unique_ptr<TThumbView> MakeView(const fs::path& home) {
  ::setenv("PIXOLET_HOME", home.c_str(), 1);
  auto v = std::make_unique<TThumbView>();
  v->SetThumbWidth(160);
  v->SetThumbHeight(120);
  v->resize(1000, 700);
  v->show();
  return v;
}

void RunUntil(const std::function<bool()>& done) {
  while (!done())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void Show(TThumbView& v, const fs::path& folder) {
  v.ShowFolder(folder.string());
  RunUntil([&] { return v.ScanComplete(); });
}

int Thumbnails(const TThumbView& v) {
  int n = 0;
  for (int i = 0; i < v.ItemCount(); ++i) n += v.Items(i).Thumbnail != nullptr;
  return n;
}

// ---- Benchmarks ----

void BmFirstVisit(benchmark::State& state) {
  const fs::path folder = state.range(0) == 0 ? SmallJpegs() : BenchPhotos();
  if (!fs::exists(folder)) return state.SkipWithError(("no photos in " + folder.string()).c_str());
  PeakRss peak;
  int shown = 0;
  double total = 0;
  for (auto _ : state) {
    auto v = MakeView(NewStoreHome());
    const auto start = Clock::now();
    Show(*v, folder);
    v->viewport()->repaint();
    total += Seconds(start);
    state.SetIterationTime(Seconds(start));
    shown = Thumbnails(*v);
  }
  state.counters["files"] = shown;
  state.counters["msPerFile"] = total * 1000 / std::max<double>(1, shown * state.iterations());
  peak.Report(state);
}
BENCHMARK(BmFirstVisit)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BmReopen(benchmark::State& state) {
  const fs::path folder = SmallJpegs();
  auto v = MakeView(NewStoreHome());
  Show(*v, folder);
  PeakRss peak;
  for (auto _ : state) {
    Show(*v, "");
    const auto start = Clock::now();
    Show(*v, folder);
    v->viewport()->repaint();
    state.SetIterationTime(Seconds(start));
    if (Thumbnails(*v) != kSmallJpegs) return state.SkipWithError("thumbnails missing");
  }
  peak.Report(state);
}
BENCHMARK(BmReopen)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BmListLarge(benchmark::State& state) {
  const fs::path folder = LargeFolder(state.range(0) == 1);
  auto v = MakeView(NewStoreHome());
  double listed = 0;
  Clock::time_point start;
  v->OnProgressBegin = [&](TThumbView*) { listed += Seconds(start); };
  PeakRss peak;
  for (auto _ : state) {
    Show(*v, "");
    start = Clock::now();
    Show(*v, folder);
    state.SetIterationTime(Seconds(start));
  }
  state.counters["listMs"] = listed * 1000 / state.iterations();
  state.counters["entries"] = v->ItemCount();
  peak.Report(state);
}
BENCHMARK(BmListLarge)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The visible entries must be built long before the scan gets there in order.
void BmJumpDuringScan(benchmark::State& state) {
  const fs::path folder = LargeFolder(false);
  auto v = MakeView(NewStoreHome());
  bool listed = false;
  v->OnProgressBegin = [&](TThumbView*) { listed = true; };
  for (auto _ : state) {
    Show(*v, "");
    listed = false;
    v->ShowFolder(folder.string());
    RunUntil([&] { return listed; });
    const auto start = Clock::now();
    v->ScrollTo(0, v->verticalScrollBar()->maximum() / 2);
    v->viewport()->repaint();
    const auto visibleBuilt = [&] {
      for (int i = 0; i < v->ItemCount(); ++i)
        if (v->ItemRect(i).intersects(v->viewport()->rect()) && v->Items(i).IconIndex < 0)
          return false;
      return true;
    };
    RunUntil(visibleBuilt);
    state.SetIterationTime(Seconds(start));
  }
  Show(*v, "");
}
BENCHMARK(BmJumpDuringScan)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BmScrollLarge(benchmark::State& state) {
  const fs::path folder = LargeFolder(false);
  auto v = MakeView(NewStoreHome());
  Show(*v, folder);
  PeakRss peak;
  int pages = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    const int page = v->viewport()->height();
    const int bottom = v->verticalScrollBar()->maximum();
    pages = 0;
    for (int y = 0; y <= bottom; y += page, ++pages) {
      v->ScrollTo(0, y);
      v->viewport()->repaint();
    }
  }
  state.counters["pages"] = pages;
  state.counters["msPerPage"] =
      Seconds(start) * 1000 / std::max<double>(1, pages * state.iterations());
  peak.Report(state);
}
BENCHMARK(BmScrollLarge)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 256 << 20);  // as the program does
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Base(), ec);
  return 0;
}
