// The user-interface thread's longest stall while the media view plays (the window must never
// stall more than 50 ms): a 1 ms timer on that thread records the longest gap between its ticks
// from the press on play to the end, with three drags of the knob on the way. On the "null"
// device a file plays as fast as it decodes, the most completions per second the thread can
// get. Also reported: how long the press on play and the longest seek held the thread.
// Usage: play_stall_bench FILE...   (QT_QPA_PLATFORM=offscreen PIXOLET_AUDIO_DEVICE=null)

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "media/player/InplacePlayer.h"
#include "media/player/PlayView.h"

namespace {

using namespace pixolet;

std::vector<std::string> gFiles;

// A left-button press and release at x on the bar; returns the milliseconds the release (the
// command) took.
double Click(TInplacePlayer& bar, int pressX, int releaseX) {
  const QPointF press(pressX, 8), release(releaseX, 8);
  QMouseEvent down(QEvent::MouseButtonPress, press, bar.mapToGlobal(press), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&bar, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, release, bar.mapToGlobal(release), Qt::LeftButton,
                 Qt::NoButton, Qt::NoModifier);
  QElapsedTimer held;
  held.start();
  QApplication::sendEvent(&bar, &up);
  return held.nsecsElapsed() / 1e6;
}

void BM_PlayStall(benchmark::State& state) {
  const std::string file = gFiles[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    TPlayView view;
    view.resize(600, 100);
    view.show();
    view.SetFileName(file);
    TInplacePlayer& bar = *view.Bar();
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
    double seekMs = 0;
    int drags = 0;
    QTimer dragger;
    dragger.setInterval(40);
    QObject::connect(&dragger, &QTimer::timeout, [&] {
      if (drags == 3) return;
      const int x = drags++ % 2 == 0 ? bar.width() / 2 : bar.width() / 5;
      seekMs = std::max(seekMs, Click(bar, x, x));
    });
    QEventLoop loop;
    QTimer ended;
    ended.setInterval(5);
    QObject::connect(&ended, &QTimer::timeout, [&] {
      if (drags == 3 && !bar.Manager().Playing()) loop.quit();
    });
    clock.start();
    probe.start();
    const double playMs = Click(bar, 8, 8);
    last = clock.nsecsElapsed();
    dragger.start();
    ended.start();
    loop.exec();
    probe.stop();
    const double seconds = clock.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    state.counters["longest_stall_ms"] = longest / 1e6;
    state.counters["play_press_ms"] = playMs;
    state.counters["longest_seek_ms"] = seekMs;
    state.SetLabel(file.substr(file.find_last_of('/') + 1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) gFiles.emplace_back(argv[i]);
  for (size_t i = 0; i < gFiles.size(); ++i)
    benchmark::RegisterBenchmark("play_stall", BM_PlayStall)
        ->Arg(static_cast<int64_t>(i))
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
