#pragma once
// TBatchConvert: one conversion run over a list of files. Each file is decoded, turned upright,
// fitted and encoded on a pool of worker threads (one per core), while Run, on the calling
// thread, puts the results in place in list order: it names each target, applies the
// collision policy and reports "Processing: name" to the progress, so that what happens on
// disk is what converting the files one after the other would do. Cancel takes effect within
// one file; every target is written under a temporary name and renamed, so nothing is ever
// half-written. The object lives for one run. No Qt.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ToolProgress.h"

namespace pixolet {

class TBatchConvert {
 public:
  bool Resample = false;
  bool OriginalPath = true;  // each target beside its source, else in TargetDir
  bool Stretch = false;
  int32_t FileNaming = 0;  // TConvertNaming
  int32_t MaxHeight = 500;
  int32_t Digits = 3;
  int32_t Quality = 90;
  int32_t MaxWidth = 500;
  int32_t Collision = 1;  // TConvertCollision
  int32_t Filter = 0;     // TResampleFilter
  int32_t Format = 0;     // TConvertFormat
  std::string Prefix;
  std::string Suffix;
  std::string TargetDir;
  std::vector<std::string> Files;  // full source names, in the order received

  // Beyond the dialog's original fields.
  bool AutoRotate = true;  // turn photos upright by their EXIF orientation first
  int Threads = 0;         // workers; 0: one per core this process may use
  // JPEGs reduced by 4 or more decode at a reduced scale (much faster, close to the full decode
  // but not equal to it); false decodes them whole.
  bool ScaledJpeg = true;

  // Converts every file; true when not cancelled. Progress: Begin("Converting ...", number of
  // files, Cancel shown), one Step per file, End (also when a failure ends the run). Files that
  // no reader handles, that fail to load, or whose target exists under "don't process" are
  // skipped silently. Failing to create the target folder or to write a target ends the run
  // with the exception (std::filesystem::filesystem_error, std::system_error, ...); what was
  // put in place before stays, nothing half-written remains.
  bool Run(TToolProgress& progress);

  // What the last Run did: targets written (in list order) and files skipped.
  std::vector<std::string> Written;
  int Skipped = 0;
};

}  // namespace pixolet
