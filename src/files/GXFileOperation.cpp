/*
 * Turns a TGXFileOperation into a request for the platform's file operation. The operation and
 * flag set become the shell's function and bit mask, the paths are copied over, and the run's
 * result is kept for Result().
 */
#include "files/GXFileOperation.h"

namespace pixolet {

namespace {

// Pairs each flag with its shell bit. ShellFlagsOf ORs in the bits of the flags present, so
// {ofAllowUndo, ofSilent} gives kOpAllowUndo | kOpSilent.
constexpr struct {
  TGXOpFlag Flag;
  unsigned Shell;
} kFlags[] = {{TGXOpFlag::ofAllowUndo, kOpAllowUndo},
              {TGXOpFlag::ofFilesOnly, kOpFilesOnly},
              {TGXOpFlag::ofMultipleDests, kOpMultipleDests},
              {TGXOpFlag::ofNoConfirmation, kOpNoConfirmation},
              {TGXOpFlag::ofNoConfirmNewDir, kOpNoConfirmMkDir},
              {TGXOpFlag::ofRenameOnCollision, kOpRenameOnCollision},
              {TGXOpFlag::ofSilent, kOpSilent},
              {TGXOpFlag::ofSimpleProgress, kOpSimpleProgress}};

}  // namespace

TFileOp ShellFunctionOf(TGXOperation operation) {
  switch (operation) {
    case TGXOperation::foCopy:
      return TFileOp::Copy;
    case TGXOperation::foDelete:
      return TFileOp::Delete;
    case TGXOperation::foMove:
      return TFileOp::Move;
    case TGXOperation::foRename:
      return TFileOp::Rename;
  }
  // Reached only for a value outside the enumerators; it falls back to Copy.
  return TFileOp::Copy;
}

unsigned ShellFlagsOf(const TGXOpFlags& flags) {
  unsigned shell = 0;
  for (const auto& f : kFlags)
    if (flags.count(f.Flag)) shell |= f.Shell;
  return shell;
}

bool TGXFileOperation::Execute() {
  TFileOpRequest request;
  request.Op = ShellFunctionOf(FileOperation);
  request.Flags = ShellFlagsOf(OpFlags);
  request.Sources.assign(SourceFiles.begin(), SourceFiles.end());
  // A delete sends no destinations, so Destination is ignored for it.
  if (FileOperation != TGXOperation::foDelete)
    request.Destinations.assign(Destination.begin(), Destination.end());
  result_ = RunFileOperation(request, Callbacks);
  return result_.Succeeded();
}

}  // namespace pixolet
