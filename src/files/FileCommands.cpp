/*
 * Each command becomes one TGXFileOperation run through ExecuteWithProgress. Run fills in the
 * kind, sources, destination, flags and progress title, executes the operation, copies the items
 * done out to the caller and then reports the failures. The public functions differ only in the
 * operation and the flags they pick, some of them taken from Config.
 */
#include "files/FileCommands.h"

#include <QMessageBox>
#include <QStringList>

#include "files/FileOperationDialog.h"
#include "files/GXFileOperation.h"
#include "settings/Config.h"

namespace pixolet {

namespace {

// Shows at most kShown errors in one warning: with 15 errors the box lists 12, then "... and 3
// more". Nothing is shown when there are none.
void ShowErrors(QWidget* owner, const TFileOpResult& result) {
  if (result.Errors.empty()) return;
  constexpr size_t kShown = 12;
  QStringList lines;
  for (size_t i = 0; i < result.Errors.size() && i < kShown; ++i)
    lines << QString::fromStdString(result.Errors[i]);
  if (result.Errors.size() > kShown)
    lines << QString("... and %1 more").arg(result.Errors.size() - kShown);
  QMessageBox::warning(owner, "Pixolet", lines.join('\n'));
}

bool Run(TGXOperation what, const std::vector<std::string>& files,
         const std::vector<std::string>& destination, TGXOpFlags flags, const char* title,
         QWidget* owner, TFilesDone* done = nullptr) {
  // An empty list returns false before any dialog is created.
  if (files.empty()) return false;
  TGXFileOperation operation;
  operation.FileOperation = what;
  operation.SourceFiles = files;
  operation.Destination = destination;
  operation.OpFlags = std::move(flags);
  operation.ProgressTitle = title;
  const bool succeeded = ExecuteWithProgress(operation, owner);
  // done is filled from the result whatever the outcome, so a failed run still reports the items
  // it finished.
  if (done)
    for (const auto& [from, to] : operation.Result().Done) done->emplace_back(from, to);
  ShowErrors(owner, operation.Result());
  return succeeded;
}

TGXOpFlags CopyFlags() {
  // Copies and moves always allow undo; only DuplicateAction 1 adds renaming on a name clash.
  TGXOpFlags flags{TGXOpFlag::ofAllowUndo};
  if (Config.DuplicateAction == 1) flags.insert(TGXOpFlag::ofRenameOnCollision);
  return flags;
}

}  // namespace

bool CopyFilesTo(const std::vector<std::string>& files, const std::string& folder, QWidget* owner,
                 TFilesDone* done) {
  return Run(TGXOperation::foCopy, files, {folder}, CopyFlags(), "Copying", owner, done);
}

bool MoveFilesTo(const std::vector<std::string>& files, const std::string& folder, QWidget* owner,
                 TFilesDone* done) {
  return Run(TGXOperation::foMove, files, {folder}, CopyFlags(), "Moving", owner, done);
}

bool DeleteFiles(const std::vector<std::string>& files, QWidget* owner, TDeleteMode mode) {
  TGXOpFlags flags;
  if (mode == TDeleteMode::Settings) {
    if (Config.DeleteNoWarn) flags.insert(TGXOpFlag::ofNoConfirmation);
    if (!Config.DeletePermanently) flags.insert(TGXOpFlag::ofAllowUndo);
  }
  // Without ofAllowUndo (Permanently mode, or DeletePermanently set) the files are deleted
  // outright and the title says so. Permanently mode never sets ofNoConfirmation.
  const bool toTrash = flags.count(TGXOpFlag::ofAllowUndo) > 0;
  return Run(TGXOperation::foDelete, files, {}, flags, toTrash ? "Moving to the Trash" : "Deleting",
             owner);
}

bool PasteFiles(const std::string& folder, const std::vector<std::string>& files, bool isCut,
                QWidget* owner) {
  if (isCut)
    return Run(TGXOperation::foMove, files, {folder}, {TGXOpFlag::ofAllowUndo}, "Moving", owner);
  // A copy always renames on a clash, whatever DuplicateAction says, so pasting into the source
  // folder gives copies. A move leaves a clash to the question.
  return Run(TGXOperation::foCopy, files, {folder},
             {TGXOpFlag::ofAllowUndo, TGXOpFlag::ofRenameOnCollision}, "Copying", owner);
}

}  // namespace pixolet
