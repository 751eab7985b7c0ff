// pixolet-cli convert: the batch converter without a window, with the settings of its dialog as
// options. A text progress line goes to a terminal; Ctrl+C cancels between files, leaving
// nothing half-written.

#include <filesystem>
#include <iostream>
#include <map>

#include "cli/Commands.h"
#include "cli/OptionValues.h"
#include "cli/TerminalProgress.h"
#include "tools/convert/BatchConvert.h"

namespace pixolet::cli {

namespace {

// The options into the job; false on anything it does not know.
bool ParseConvertArgs(const std::vector<std::string>& args, TBatchConvert& job) {
  static const std::map<std::string, int> kFormats = {
      {"bmp", 0}, {"jpg", 1}, {"jpeg", 1}, {"tif", 2}, {"tiff", 2}};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!a.starts_with("--")) {
      job.Files.push_back(a);
      continue;
    }
    if (a == "--stretch") {
      job.Stretch = true;
    } else if (a == "--no-rotate") {
      job.AutoRotate = false;
    } else if (a == "--exact") {
      job.ScaledJpeg = false;
    } else if (i + 1 >= args.size()) {
      return false;
    } else {
      const std::string& v = args[++i];
      bool ok = true;
      if (a == "--format") {
        const auto it = kFormats.find(v);
        ok = it != kFormats.end();
        if (ok) job.Format = it->second;
      } else if (a == "--fit") {
        ok = ParseFit(v, job.MaxWidth, job.MaxHeight);
        job.Resample = true;
      } else if (a == "--quality") {
        ok = ParseInt(v, 0, 100, job.Quality);
      } else if (a == "--filter") {
        ok = ParseInt(v, 0, 6, job.Filter);
      } else if (a == "--to") {
        job.TargetDir = v;
        job.OriginalPath = false;
        ok = !v.empty();
      } else if (a == "--naming") {
        ok = ParseInt(v, 0, 2, job.FileNaming);
      } else if (a == "--prefix") {
        job.Prefix = v;
      } else if (a == "--suffix") {
        job.Suffix = v;
      } else if (a == "--digits") {
        ok = ParseInt(v, 1, 20, job.Digits);
      } else if (a == "--collision") {
        ok = ParseInt(v, 0, 3, job.Collision);
      } else if (a == "--threads") {
        ok = ParseInt(v, 1, 1024, job.Threads);
      } else {
        ok = false;
      }
      if (!ok) return false;
    }
  }
  return !job.Files.empty();
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TBatchConvert job;
  if (!ParseConvertArgs(args, job)) {
    err << "usage: pixolet-cli " << ConvertUsage << '\n';
    return 2;
  }
  StartMetafileDrawing(job.Files);
  TTerminalProgress progress(err);
  bool finished = false;
  {
    TInterruptCancels interrupt;
    finished = job.Run(progress);  // a failure goes to main, which prints the message
  }
  out << "converted\t" << job.Written.size() << "\nskipped\t" << job.Skipped << '\n';
  if (!finished) {
    err << "pixolet-cli: convert cancelled\n";
    return 130;
  }
  return 0;
}

}  // namespace pixolet::cli
