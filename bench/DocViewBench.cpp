// The document view opening big files, offscreen, as the user sees it:
//   BM_OpenText/100  a 100 MB UTF-8 text file (lines of 40 to 120 characters, a few accents);
//   BM_OpenRtf/20    a 20 MB RTF letter (fonts, colours, bold and italic runs, accents,
//                    alignment), and a 2 MB one.
// Counters:
//   firstScreenMs  from SetFileName until the first text is painted in the box, and
//   firstScreenCpuMs the processor time all threads spent until then (steady on a busy machine);
//   longestBlockMs the longest stretch the user-interface thread did not get back to its event
//                  loop (the gap between two turns of a zero timer; SetFileName itself counts);
//   longestBlockCpuMs the user-interface thread's processor time in that worst stretch, and
//   uiCpuMs        in the whole load: on a busy machine these stay what they are while the
//                  wall-clock times stretch;
//   loadedMs       until the whole document is in the box (capped by PIXOLET_DOC_BENCH_CAP
//                  seconds, default 300; "finished" is 0 when the cap ended the wait);
//   peakRssMB      the growth of the peak resident size;
//   closeMs        SetFileName of a small file afterwards: the big document leaving the box.
// The files are made once in a temporary folder (PIXOLET_BENCH_DATA/doc when that is set).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEventLoop>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/doc/DocView.h"
#include "media/doc/PlainView.h"

using namespace pixolet;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The calling thread's processor time.
double ThreadCpuMs() {
  return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}

long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return 0;
}

fs::path DataFolder() {
  static const fs::path folder = [] {
    if (const char* data = std::getenv("PIXOLET_BENCH_DATA")) return fs::path(data) / "doc";
    return fs::temp_directory_path() / "pixolet-doc-bench";
  }();
  fs::create_directories(folder);
  return folder;
}

uint32_t Next(uint32_t& s) {
  s ^= s << 13, s ^= s >> 17, s ^= s << 5;
  return s;
}

const char* const kWords[] = {"the",   "document",     "view",         "shows", "caf\xc3\xa9",
                              "text",  "of",           "100",          "MB",    "without",
                              "delay", "na\xc3\xafve", "\xe2\x82\xac", "lines", "window"};

fs::path BigText(int megabytes) {
  const fs::path file = DataFolder() / ("big" + std::to_string(megabytes) + ".txt");
  const uintmax_t kSize = uintmax_t(megabytes) << 20;
  if (fs::exists(file) && fs::file_size(file) >= kSize) return file;
  std::ofstream out(file, std::ios::binary);
  uint32_t s = 2463534242u;
  std::string line;
  for (uintmax_t written = 0; written < kSize; written += line.size()) {
    line.clear();
    const size_t length = 40 + Next(s) % 80;
    while (line.size() < length) line += std::string(kWords[Next(s) % 15]) + " ";
    line += "\n";
    out << line;
  }
  return file;
}

fs::path BigRtf(int megabytes) {
  const fs::path file = DataFolder() / ("big" + std::to_string(megabytes) + ".rtf");
  const uintmax_t kSize = uintmax_t(megabytes) << 20;
  if (fs::exists(file) && fs::file_size(file) >= kSize) return file;
  std::ofstream out(file, std::ios::binary);
  out << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times "
         "New Roman;}{\\f2\\fmodern Courier New;}}{\\colortbl;\\red255\\green0\\blue0;\\red0"
         "\\green0\\blue255;}\n";
  uint32_t s = 88172645u;
  const char* const runs[] = {"{\\b bold words} ",
                              "{\\i\\cf1 italic red} ",
                              "plain text ",
                              "caf\\'e9 ",
                              "{\\f1\\fs28 larger serif} ",
                              "\\u8364? euro ",
                              "{\\ul underlined\\ulnone} ",
                              "{\\f2 fixed} ",
                              "{\\cf2 blue} "};
  const char* const aligns[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
  uintmax_t written = 0;
  std::string paragraph;
  while (written < kSize) {
    paragraph = std::string("\\pard") + aligns[Next(s) % 4] + " ";
    const int n = 4 + Next(s) % 20;
    for (int i = 0; i < n; ++i) paragraph += runs[Next(s) % 9];
    paragraph += "\\par\n";
    out << paragraph;
    written += paragraph.size();
  }
  out << "}";
  return file;
}

// Opens the file in a shown view and runs the event loop until it is all in, timing the turns.
void Open(benchmark::State& state, const fs::path& file) {
  const double cap = std::getenv("PIXOLET_DOC_BENCH_CAP")
                         ? std::atof(std::getenv("PIXOLET_DOC_BENCH_CAP"))
                         : 300.0;
  double firstScreen = 0, firstScreenCpu = 0, longest = 0, longestCpu = 0, uiCpu = 0, loaded = 0,
         close = 0;
  const fs::path small = DataFolder() / "small.txt";
  std::ofstream(small) << "small\n";
  bool finished = true;
  std::ofstream("/proc/self/clear_refs") << "5";
  const long rssStart = StatusKb("VmRSS");
  for (auto _ : state) {
    TDocView view;
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    QEventLoop loop;
    QTimer probe;
    probe.setInterval(0);
    firstScreen = 0;
    longest = 0;
    longestCpu = 0;
    const double cpuStart = ThreadCpuMs();
    const double processStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = Clock::now();
    auto last = start;
    double lastCpu = cpuStart;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const auto now = Clock::now();
      const double cpu = ThreadCpuMs();
      if (Ms(now - last) > longest) {
        longest = Ms(now - last);
        longestCpu = cpu - lastCpu;
      }
      TPlainView* plain = view.PlainView();
      if (firstScreen == 0 && plain->Document()->characterCount() > 1) {
        plain->Shown()->viewport()->repaint();
        firstScreen = Ms(Clock::now() - start);
        firstScreenCpu = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart;
      }
      if (!plain->Loading() || Ms(now - start) > cap * 1000) {
        finished = !plain->Loading();
        loop.quit();
      }
      last = Clock::now();
      lastCpu = ThreadCpuMs();
    });
    probe.start();
    view.SetFileName(file.string());
    longest = Ms(Clock::now() - start);
    longestCpu = ThreadCpuMs() - cpuStart;
    last = Clock::now();
    lastCpu = ThreadCpuMs();
    loop.exec();
    loaded = Ms(Clock::now() - start);
    uiCpu = ThreadCpuMs() - cpuStart;
    state.SetIterationTime(loaded / 1000);
    const auto closing = Clock::now();
    view.SetFileName(small.string());
    close = Ms(Clock::now() - closing);
  }
  state.counters["firstScreenMs"] = firstScreen;
  state.counters["firstScreenCpuMs"] = firstScreenCpu;
  state.counters["longestBlockMs"] = longest;
  state.counters["longestBlockCpuMs"] = longestCpu;
  state.counters["uiCpuMs"] = uiCpu;
  state.counters["loadedMs"] = loaded;
  state.counters["finished"] = finished;
  state.counters["closeMs"] = close;
  state.counters["peakRssMB"] = double(std::max(0L, StatusKb("VmHWM") - rssStart)) / 1024;
}

// The argument is the file's size in megabytes.
void BmOpenText(benchmark::State& state) {
  Open(state, BigText(int(state.range(0))));
}
BENCHMARK(BmOpenText)
    ->Name("BM_OpenText")
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BmOpenRtf(benchmark::State& state) {
  Open(state, BigRtf(int(state.range(0))));
}
BENCHMARK(BmOpenRtf)
    ->Name("BM_OpenRtf")
    ->Arg(2)
    ->Arg(20)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 256 << 20);  // as the program does
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
