#pragma once
// The file operation of the desktop: copy, move, rename and delete lists of files and folders,
// with the flags of the original's shell operation and their meaning on Linux. No Qt; the
// callbacks are called on the thread that runs RunFileOperation (a GUI runs it on a worker
// thread and hands each question to its user-interface thread).
//
// Safety, whatever happens (failure, cancel, SIGKILL):
// - A file is copied to a temporary name beside its target, synced, then renamed to the final
//   name: the final name never holds a half-written file, and an existing file is replaced only
//   by that rename (never truncated), and only after the user chose Replace.
// - A move within one file system is a rename. Across file systems each item is copied (mode
//   and times kept), synced and compared with its source before the source is removed; every
//   file is at its source or whole at its destination at every moment.
// - A folder is never copied or moved into itself.
//
// Errors do not throw: each item that fails adds a message to the result and the next item goes
// on. Only a Cancel (a question answered Cancel, a refused delete confirmation, or a progress
// callback returning false) stops the run.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pixolet {

enum class TFileOp { Move = 1, Copy = 2, Delete = 3, Rename = 4 };

// The shell's flag values.
enum TFileOpFlag : unsigned {
  kOpMultipleDests = 0x1,      // Destinations[i] is the full new path of Sources[i]
  kOpSilent = 0x4,             // no progress reports
  kOpRenameOnCollision = 0x8,  // a name in use gives "name (copy).ext", "name (2).ext", ...
  kOpNoConfirmation = 0x10,    // Replace every collision, delete without asking
  kOpAllowUndo = 0x40,         // delete moves to the desktop's trash
  kOpFilesOnly = 0x80,         // wildcards only; names are literal here, so no effect
  kOpSimpleProgress = 0x100,   // progress without the current name
  kOpNoConfirmMkDir = 0x200,   // create a missing destination folder without asking
};

enum class TCollisionChoice { Replace, Skip, Cancel };

struct TCollisionAnswer {
  TCollisionChoice Choice = TCollisionChoice::Cancel;
  bool ForAll = false;  // the same choice for every later collision of this run
};

struct TFileOpProgress {
  uint64_t BytesDone = 0, BytesTotal = 0;
  size_t FilesDone = 0, FilesTotal = 0;
  std::string Current;  // the file being worked on; empty with kOpSimpleProgress
};

struct TFileOpCallbacks {
  // A target name exists (without kOpRenameOnCollision or kOpNoConfirmation). Unset: Cancel.
  std::function<TCollisionAnswer(const std::filesystem::path& source,
                                 const std::filesystem::path& target)>
      AskCollision;
  // Before deleting (without kOpNoConfirmation); false cancels. Unset: no delete happens.
  std::function<bool(const std::vector<std::filesystem::path>& items, bool toTrash)> ConfirmDelete;
  // Before creating a missing destination folder (without kOpNoConfirmMkDir). Unset: created.
  std::function<bool(const std::filesystem::path& folder)> ConfirmNewFolder;
  // Often during the run (not with kOpSilent); false cancels.
  std::function<bool(const TFileOpProgress&)> Progress;
};

struct TFileOpRequest {
  TFileOp Op = TFileOp::Copy;
  std::vector<std::filesystem::path> Sources;  // absolute paths
  // One folder, or with kOpMultipleDests (and always for Rename) one full path per source.
  std::vector<std::filesystem::path> Destinations;
  unsigned Flags = kOpAllowUndo;
};

struct TFileOpResult {
  bool Cancelled = false;
  std::vector<std::string> Errors;  // one line per item that failed
  // Each item done: where it went (the trash file for a delete to the trash; empty for a
  // permanent delete).
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> Done;
  bool Succeeded() const { return !Cancelled && Errors.empty(); }
};

TFileOpResult RunFileOperation(const TFileOpRequest& request, const TFileOpCallbacks& callbacks);

}  // namespace pixolet
