// The user-interface thread's longest stall while the media view plays (the window must never
// stall more than 50 ms): a 1 ms timer on that thread records the longest gap between its ticks
// from the press on play on, with three drags of the knob on the way. Two devices: "null"
// plays as fast as the file decodes (to the end: the most completions per second the thread
// can get, the decoder taking a whole core), "null-realtime" as it would be heard (four
// seconds). "idle" is the same timer with nothing playing: what the machine's own load gives.
// Also reported: how long the press on play and the longest seek held the thread.
// Usage: play_stall_bench FILE...   (QT_QPA_PLATFORM=offscreen)

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/player/InplacePlayer.h"
#include "media/player/PlayView.h"

namespace {

using namespace pixolet;

std::vector<std::string> gFiles;

// A left-button press and release at x on the bar; returns the milliseconds the release (the
// command) took.
double Click(TInplacePlayer& bar, int x) {
  const QPointF at(x, 8);
  QMouseEvent down(QEvent::MouseButtonPress, at, bar.mapToGlobal(at), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&bar, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, at, bar.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                 Qt::NoModifier);
  QElapsedTimer held;
  held.start();
  QApplication::sendEvent(&bar, &up);
  return held.nsecsElapsed() / 1e6;
}

// The longest gap between the ticks of a 1 ms timer while the loop runs.
class TStallProbe {
 public:
  TStallProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    clock_.start();
    timer_.start();
  }
  void Tick() {
    const qint64 now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  double LongestMs() const { return longest_ / 1e6; }
  double Seconds() const { return clock_.nsecsElapsed() / 1e9; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0, longest_ = 0;
};

void BM_Idle(benchmark::State& state) {
  for (auto _ : state) {
    TStallProbe probe;
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    state.SetIterationTime(probe.Seconds());
    state.counters["longest_stall_ms"] = probe.LongestMs();
  }
}

// range(0): the file; range(1): 0 "null" to the end, 1 "null-realtime" for four seconds.
void BM_PlayStall(benchmark::State& state) {
  const std::string file = gFiles[static_cast<size_t>(state.range(0))];
  const bool realtime = state.range(1) == 1;
  setenv("PIXOLET_AUDIO_DEVICE", realtime ? "null-realtime" : "null", 1);
  for (auto _ : state) {
    TPlayView view;
    view.resize(600, 100);
    view.show();
    view.SetFileName(file);
    TInplacePlayer& bar = *view.Bar();
    double seekMs = 0;
    int drags = 0;
    QTimer dragger;
    dragger.setInterval(realtime ? 1000 : 40);
    QObject::connect(&dragger, &QTimer::timeout, [&] {
      if (drags == 3) return;
      const int x = drags++ % 2 == 0 ? bar.width() / 2 : bar.width() / 5;
      seekMs = std::max(seekMs, Click(bar, x));
    });
    QEventLoop loop;
    QTimer ended;
    ended.setInterval(5);
    QObject::connect(&ended, &QTimer::timeout, [&] {
      if (drags == 3 && (!bar.Manager().Playing() || realtime)) loop.quit();
    });
    TStallProbe probe;
    const double playMs = Click(bar, 8);
    dragger.start();
    ended.start();
    loop.exec();
    state.SetIterationTime(probe.Seconds());
    state.counters["longest_stall_ms"] = probe.LongestMs();
    state.counters["play_press_ms"] = playMs;
    state.counters["longest_seek_ms"] = seekMs;
    state.SetLabel(file.substr(file.find_last_of('/') + 1) +
                   (realtime ? " null-realtime" : " null"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) gFiles.emplace_back(argv[i]);
  benchmark::RegisterBenchmark("idle", BM_Idle)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (size_t i = 0; i < gFiles.size(); ++i)
    benchmark::RegisterBenchmark("play_stall", BM_PlayStall)
        ->Args({static_cast<int64_t>(i), 0})
        ->Args({static_cast<int64_t>(i), 1})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
