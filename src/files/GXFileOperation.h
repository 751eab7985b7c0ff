#pragma once
// TGXFileOperation: one copy, move, rename or delete of a list of files, as the program's file
// commands ask for it, run by the platform's file operation (platform/fileops). It lives for one
// operation. No Qt: the owner's window supplies the questions and the progress display through
// Callbacks, and runs Execute on a worker thread when it wants the window to stay responsive
// (Execute calls the callbacks on the thread that runs it).

#include <set>
#include <string>
#include <vector>

#include "platform/fileops/FileOperation.h"

namespace pixolet {

enum class TGXOperation { foCopy, foDelete, foMove, foRename };

enum class TGXOpFlag {
  ofAllowUndo,
  ofFilesOnly,
  ofMultipleDests,
  ofNoConfirmation,
  ofNoConfirmNewDir,
  ofRenameOnCollision,
  ofSilent,
  ofSimpleProgress
};
using TGXOpFlags = std::set<TGXOpFlag>;

// The shell's function and flag values of the operation and flags.
TFileOp ShellFunctionOf(TGXOperation operation);
unsigned ShellFlagsOf(const TGXOpFlags& flags);

class TGXFileOperation {
 public:
  std::vector<std::string> SourceFiles;  // full paths
  // The target folder, or with ofMultipleDests (and for foRename) one full path per source.
  std::vector<std::string> Destination;
  TGXOperation FileOperation = TGXOperation::foCopy;
  TGXOpFlags OpFlags{TGXOpFlag::ofAllowUndo};
  std::string ProgressTitle;  // the progress display's title
  TFileOpCallbacks Callbacks;

  // Runs the operation; true when every item was done and nothing was cancelled (a skipped
  // collision is not a failure). The details stay in Result().
  bool Execute();
  const TFileOpResult& Result() const { return result_; }

 private:
  TFileOpResult result_;
};

}  // namespace pixolet
