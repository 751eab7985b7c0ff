// Expanding a folder with many subfolders in the folder tree (enumeration, attributes, nodes,
// sorting) and merging a burst of change events in one folder. Runs offscreen in a temporary
// folder; never touches the user's files.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

#include "browse/tree/ShellTreeView.h"
#include "platform/shell/ShellFileNotifier.h"
#include "platform/shell/ShellFolder.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Created once, on the first call, by mkdtemp, which fills in the trailing XXXXXX of the template
// inside tmpl's own buffer. Every benchmark then shares this folder, and main deletes it after the
// runs.
fs::path& Base() {
  static fs::path folder = [] {
    std::string tmpl = (fs::temp_directory_path() / "pixolet-bench-XXXXXX").string();
    return fs::path(::mkdtemp(tmpl.data()));
  }();
  return folder;
}

// Builds dir/big/"folder 0" … "folder n-1" once per count and reuses it on later calls.
// BenchFolder(1000), for example, gives Base()/f1000, whose only entry is big, holding 1000 empty
// subfolders.
fs::path BenchFolder(int subfolders) {
  const fs::path dir = Base() / ("f" + std::to_string(subfolders));
  if (!fs::exists(dir)) {
    for (int i = 0; i < subfolders; ++i)
      fs::create_directories(dir / "big" / ("folder " + std::to_string(i)));
  }
  return dir;
}

void ExpandLargeFolder(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const fs::path dir = BenchFolder(n);
  TShellTreeView tree;
  tree.SetCustomRootDirectory(dir.string());
  for (auto _ : state) {
    // The root is rebuilt outside the timing, so each timed expansion starts from a fresh,
    // unexpanded node. Child(0) is big, the root's only entry.
    state.PauseTiming();
    tree.BuildRoot();
    TShellTreeNode* big = tree.TopNode()->Child(0);
    state.ResumeTiming();
    big->setExpanded(true);
    benchmark::DoNotOptimize(big->childCount());
  }
  // Each iteration expands n subfolders, so the items rate counts folders per second.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ExpandLargeFolder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Re-expanding: every child is matched against a fresh enumeration.
void RefreshLargeFolder(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const fs::path dir = BenchFolder(n);
  TShellTreeView tree;
  tree.SetCustomRootDirectory(dir.string());
  // Expanded once before the loop, so each timed RefreshNode compares existing children instead of
  // creating them.
  TShellTreeNode* big = tree.TopNode()->Child(0);
  big->setExpanded(true);
  for (auto _ : state) tree.RefreshNode(big);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(RefreshLargeFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

void MergeBurst(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string folder = BenchFolder(1000).string();
  std::vector<Pidl> items;
  // These paths sit in a folder whose only entry is big, so they name no real files; only their
  // identifiers are fed to Notify.
  for (int i = 0; i < n; ++i) items.push_back(PidlFromPath(folder + "/file" + std::to_string(i)));
  TShellFileNotifier notifier;
  notifier.SetActive(false);
  for (auto _ : state) {
    for (const Pidl& p : items) notifier.Notify(SHCNE_CREATE, p.get(), nullptr);
    notifier.Merge();
    benchmark::DoNotOptimize(notifier.Waiting().size());
    state.PauseTiming();
    QCoreApplication::processEvents();  // the one report, and the posted messages drain
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(MergeBurst)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

// QT_QPA_PLATFORM is set only if it is not already set, since the third argument is 0. The
// QApplication must exist before any tree view is created.
int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The error_code overload keeps a failed removal from throwing at exit.
  std::error_code ec;
  fs::remove_all(Base(), ec);
  return 0;
}
