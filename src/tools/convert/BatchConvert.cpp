/*
 * Runs a batch conversion in two passes over the list. The first pass builds one task per file,
 * with its target folder and name, and notes when a source is an earlier task's target. The second
 * pass takes each pipeline result in list order, commits it through one ledger and reports
 * progress. TConvertPipeline works the tasks on its own threads, while Run only waits and commits.
 */
#include "tools/convert/BatchConvert.h"

#include <filesystem>
#include <map>

#include "tools/convert/ConvertNaming.h"
#include "tools/convert/ConvertPipeline.h"
#include "tools/convert/TargetFile.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

// How often the waiting run lets window messages run (the Cancel button).
constexpr std::chrono::milliseconds kIdleInterval{20};

// Makes paths absolute and lexically normal, so different spellings of one path compare equal as
// map keys. If absolute fails, the path is normalized as given.
fs::path Normal(const fs::path& p) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(p, ec);
  return (ec ? p : absolute).lexically_normal();
}

// Ends the progress report however the run ends.
struct TProgressEnd {
  TToolProgress& progress;
  ~TProgressEnd() { progress.End(); }
};

}  // namespace

bool TBatchConvert::Run(TToolProgress& progress) {
  Written.clear();
  Skipped = 0;
  const int count = static_cast<int>(Files.size());
  progress.Begin("Converting ...", count, true);
  TProgressEnd end{progress};

  std::string targetDir = TargetDir;
  while (targetDir.size() > 1 && targetDir.ends_with('/')) targetDir.pop_back();
  if (!OriginalPath) fs::create_directories(targetDir);

  const TNamingRule naming{FileNaming, Prefix, Suffix, Digits, Format};
  std::vector<TConvertTask> tasks;
  std::map<fs::path, int> targets;  // the last task writing each target, so far
  for (int i = 0; i < count; ++i) {
    const fs::path source(Files[static_cast<size_t>(i)]);
    TConvertTask task;
    task.Source = source.string();
    task.Folder = OriginalPath ? source.parent_path() : fs::path(targetDir);
    if (task.Folder.empty()) task.Folder = ".";
    task.Name = ConvertTargetName(source.filename().string(), i, naming);
    // When this source is the target of an earlier task, WaitFor gets the index of the latest such
    // task, since the map keeps the last writer of each target.
    if (const auto it = targets.find(Normal(source)); it != targets.end())
      task.WaitFor = it->second;
    targets[Normal(task.Folder / task.Name)] = i;
    tasks.push_back(std::move(task));
  }

  TConvertWork work;
  work.Picture.Rule = {Resample, MaxWidth, MaxHeight, Stretch, Filter};
  work.Picture.AutoRotate = AutoRotate;
  work.Picture.ScaledJpeg = ScaledJpeg;
  work.Format = Format;
  work.Quality = Quality;
  work.Collision = Collision;
  TConvertPipeline pipeline(tasks, work, Threads);
  TCommitLedger ledger;
  const std::string_view extension = ConvertExtension(Format);

  for (int i = 0; i < count; ++i) {
    progress.Idle();
    if (progress.Cancelled()) return false;
    while (!pipeline.Wait(i, kIdleInterval)) {
      progress.Idle();
      if (progress.Cancelled()) return false;
    }
    const TConvertOutcome outcome = pipeline.Take(i);
    const TConvertTask& task = tasks[static_cast<size_t>(i)];
    // A failed task ends the whole run by rethrowing its exception, and TProgressEnd still ends
    // the progress.
    if (outcome.State == TConvertOutcome::TState::Failed) std::rethrow_exception(outcome.Error);
    fs::path written;
    if (outcome.State == TConvertOutcome::TState::Ready)
      written =
          CommitTarget(outcome.Temporary, task.Folder, task.Name, extension, Collision, ledger);
    // An outcome that is not Ready, or a commit returning an empty path, counts as skipped.
    if (written.empty())
      ++Skipped;
    else
      Written.push_back(written.string());
    pipeline.Committed(i);
    progress.Step("Processing: " + fs::path(task.Source).filename().string(), i);
  }
  return true;
}

}  // namespace pixolet
