/*
 * Runs one copy, move, rename or delete request over its sources, on the calling thread and
 * through the caller's callbacks. TRun holds the progress, a collision answer kept for all items,
 * and the paths the current item created. Go first measures every source so the totals are known,
 * then handles each source in Item. A system_error ends only that item and is recorded in Errors,
 * while TCancelled, thrown when a callback declines, ends the whole run. A move is a rename, or
 * across file systems a verified copy followed by removal of the source. A failed or cancelled
 * item has what it created removed again.
 */
#include "platform/fileops/FileOperation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/fileops/CollisionName.h"
#include "platform/fileops/SafeCopy.h"
#include "platform/fileops/Trash.h"
#include "platform/fs/RenameFile.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

// TCancelled is not a std::system_error, so the per-item catch in Go lets it pass to the outer
// catch.
struct TCancelled {};

[[noreturn]] void Fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// lstat does not follow links, so a symbolic link is measured, compared and moved as itself. On
// nullopt, lstat's errno is still set for the callers' Fail(errno, ...).
std::optional<struct stat> Lstat(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return std::nullopt;
  return st;
}

bool IsFolder(const std::optional<struct stat>& st) {
  return st && S_ISDIR(st->st_mode);
}

// Byte and file counts of an item and everything below it.
void Measure(const fs::path& item, TFileOpProgress& totals) {
  // A missing item adds nothing. A folder counts only its contents. Links and other non-regular
  // entries count as files of zero bytes.
  const auto st = Lstat(item);
  if (!st) return;
  if (!S_ISDIR(st->st_mode)) {
    totals.FilesTotal += 1;
    if (S_ISREG(st->st_mode)) totals.BytesTotal += static_cast<uint64_t>(st->st_size);
    return;
  }
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(item, ec)) Measure(entry.path(), totals);
}

// True when target is folder itself or lies below it (after resolving links and "..").
bool IsInside(const fs::path& target, const fs::path& folder) {
  std::error_code ec;
  const fs::path t = fs::weakly_canonical(target, ec), f = fs::weakly_canonical(folder, ec);
  auto ti = t.begin();
  // The comparison is by path component, so "/a/bc" is not inside "/a/b", although a string prefix
  // test would say it is.
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++ti)
    if (ti == t.end() || *ti != *fi) return false;
  return true;
}

class TRun {
 public:
  TRun(const TFileOpRequest& request, const TFileOpCallbacks& callbacks)
      : request_(request), callbacks_(callbacks) {}

  TFileOpResult Go();

 private:
  bool Has(unsigned flag) const { return (request_.Flags & flag) != 0; }
  // RemoveTree passes mayCancel false, so a cancel cannot interrupt it halfway.
  void Report(const fs::path& current, bool mayCancel = true);
  void AddBytes(uint64_t n);
  void FileDone(const fs::path& file);
  fs::path TargetOf(size_t i) const;
  void EnsureFolder(const fs::path& folder);
  TCollisionChoice Collision(const fs::path& source, const fs::path& target);
  void Item(size_t i);
  void DeleteItem(const fs::path& item);
  bool Transfer(const fs::path& source, const fs::path& target, bool move);
  void MoveByRename(const fs::path& source, const fs::path& target, bool replace);
  void CopyTree(const fs::path& source, const fs::path& target, bool replace, bool verify);
  void RemoveTree(const fs::path& item);
  void Rollback();

  // Both are references, so a TRun must not outlive the request or the callbacks. RunFileOperation
  // keeps its TRun only for the call.
  const TFileOpRequest& request_;
  const TFileOpCallbacks& callbacks_;
  TFileOpResult result_;
  TFileOpProgress progress_;
  // Set when the user answers with ForAll, then returned for every later collision without asking
  // again.
  std::optional<TCollisionChoice> forAll_;
  // Cleared at the start of each item, so Rollback removes only what that item made.
  std::vector<fs::path> created_;  // what the current item created, to undo a failed move
};

void TRun::Report(const fs::path& current, bool mayCancel) {
  if (Has(kOpSilent) || !callbacks_.Progress) return;
  progress_.Current = Has(kOpSimpleProgress) ? std::string() : current.string();
  // A false return from Progress throws TCancelled out through whatever step reported, unless
  // mayCancel is false.
  if (!callbacks_.Progress(progress_) && mayCancel) throw TCancelled{};
}

void TRun::AddBytes(uint64_t n) {
  progress_.BytesDone += n;
}

void TRun::FileDone(const fs::path& file) {
  progress_.FilesDone += 1;
  Report(file);
}

TCollisionChoice TRun::Collision(const fs::path& source, const fs::path& target) {
  // kOpNoConfirmation always replaces. Without an AskCollision callback, a collision cancels the
  // run.
  if (Has(kOpNoConfirmation)) return TCollisionChoice::Replace;
  if (forAll_) return *forAll_;
  if (!callbacks_.AskCollision) return TCollisionChoice::Cancel;
  const TCollisionAnswer answer = callbacks_.AskCollision(source, target);
  if (answer.ForAll) forAll_ = answer.Choice;
  return answer.Choice;
}

// The full target path of source i.
fs::path TRun::TargetOf(size_t i) const {
  const fs::path& source = request_.Sources[i];
  // Rename and kOpMultipleDests pair Sources[i] with Destinations[i]. Otherwise Destinations[0] is
  // a folder: source /x/a.jpg with destination /y gives /y/a.jpg.
  if (request_.Op == TFileOp::Rename || Has(kOpMultipleDests)) {
    if (i >= request_.Destinations.size()) Fail(EINVAL, "no destination for " + source.string());
    return request_.Destinations[i];
  }
  if (request_.Destinations.empty()) Fail(EINVAL, "no destination folder");
  return request_.Destinations.front() / source.filename();
}

void TRun::EnsureFolder(const fs::path& folder) {
  if (!Lstat(folder)) {
    // Declining the new folder cancels the whole run, not only this item.
    if (!Has(kOpNoConfirmMkDir) && callbacks_.ConfirmNewFolder &&
        !callbacks_.ConfirmNewFolder(folder))
      throw TCancelled{};
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw std::system_error(ec, "cannot create " + folder.string());
  }
}

void TRun::Item(size_t i) {
  const fs::path& source = request_.Sources[i];
  if (request_.Op == TFileOp::Delete) return DeleteItem(source);
  const auto st = Lstat(source);
  if (!st) Fail(errno, "cannot find " + source.string());
  fs::path target = TargetOf(i);
  const bool move = request_.Op != TFileOp::Copy;
  const auto existing = Lstat(target);
  // Same device and inode means one file, even when it is reached through another path or a hard
  // link.
  const bool same = existing && existing->st_dev == st->st_dev && existing->st_ino == st->st_ino;
  // A copy onto an existing target gets a free name, even onto itself. A move gets one only when
  // the target is a different file, so moving a file onto itself fails below.
  if (existing && Has(kOpRenameOnCollision) && (!move || !same)) {
    target = FreeCollisionName(target.parent_path(), target.filename().string(), IsFolder(st),
                               [](const fs::path& p) { return Lstat(p).has_value(); });
  } else if (same) {
    Fail(EEXIST, "the source and the destination are the same: " + source.string());
  }
  // Checked after the final name is chosen, so it covers renamed targets too.
  if (IsFolder(st) && IsInside(target, source))
    Fail(EINVAL, "cannot " + std::string(move ? "move" : "copy") + " the folder " +
                     source.string() + " into itself");
  EnsureFolder(target.parent_path());
  created_.clear();
  bool done = false;
  try {
    done = Transfer(source, target, move);
  } catch (...) {
    Rollback();
    throw;
  }
  // Done pairs each source with where it ended up. Items skipped at the top level are not listed.
  if (done) result_.Done.emplace_back(source, target);
}

// False when the user chose to skip the item.
bool TRun::Transfer(const fs::path& source, const fs::path& target, bool move) {
  const auto st = Lstat(source);
  if (!st) Fail(errno, "cannot find " + source.string());
  const auto existing = Lstat(target);
  bool replace = false;
  if (existing) {
    const TCollisionChoice choice = Collision(source, target);
    if (choice == TCollisionChoice::Cancel) throw TCancelled{};
    if (choice == TCollisionChoice::Skip) {
      // A skipped item still counts as done, so the progress still reaches its totals.
      TFileOpProgress skipped;
      Measure(source, skipped);
      progress_.FilesDone += skipped.FilesTotal;
      AddBytes(skipped.BytesTotal);
      return false;
    }
    if (IsFolder(st) != IsFolder(existing))
      Fail(EISDIR, "cannot replace " + target.string() + " by " + source.string());
    if (IsFolder(st)) {  // Replace of a folder merges the two
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(source, ec))
        Transfer(entry.path(), target / entry.path().filename(), move);
      if (ec) throw std::system_error(ec, "cannot list " + source.string());
      if (move) ::rmdir(source.c_str());  // stays when something in it was skipped
      return true;
    }
    replace = true;
  }
  if (move)
    MoveByRename(source, target, replace);
  else
    CopyTree(source, target, replace, false);
  return true;
}

void TRun::MoveByRename(const fs::path& source, const fs::path& target, bool replace) {
  std::error_code error;
  // With replace, plain rename overwrites the target. Otherwise RenameNoReplace fails instead of
  // overwriting a target that appeared in the meantime.
  const bool renamed = replace ? ::rename(source.c_str(), target.c_str()) == 0
                               : RenameNoReplace(source, target, error);
  // errno is read right after rename, before any other call can change it.
  if (replace && !renamed) error.assign(errno, std::generic_category());
  if (renamed) {
    TFileOpProgress moved;
    Measure(target, moved);
    AddBytes(moved.BytesTotal);
    progress_.FilesDone += moved.FilesTotal;
    Report(target);
    SyncFolder(target.parent_path());
    SyncFolder(source.parent_path());
    return;
  }
  // Only a cross-device error falls back to copying; any other error ends the item.
  if (error != std::errc::cross_device_link)
    throw std::system_error(error, "cannot move " + source.string());
  // Another file system: the whole item is copied and checked before any source goes.
  CopyTree(source, target, replace, true);
  created_.clear();  // from here on the copies are the only ones of what is removed
  RemoveTree(source);
}

void TRun::CopyTree(const fs::path& source, const fs::path& target, bool replace, bool verify) {
  const auto st = Lstat(source);
  if (!st) Fail(errno, "cannot find " + source.string());
  if (!S_ISDIR(st->st_mode)) {
    Report(source);
    // The copy callback always returns true. A cancel instead comes from Report throwing inside
    // it.
    TCopyOptions options{replace, verify, [this, &source](uint64_t n) {
                           AddBytes(n);
                           Report(source);
                           return true;
                         }};
    SafeCopyEntry(source, target, options);
    // A replaced target existed before this copy, so it is not recorded and Rollback does not
    // delete it.
    if (!replace) created_.push_back(target);
    return FileDone(source);
  }
  // Made 0700 while it is filled. The source's attributes go on through CopyAttributes only after
  // its contents are copied.
  if (::mkdir(target.c_str(), 0700) != 0) Fail(errno, "cannot create " + target.string());
  created_.push_back(target);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(source, ec))
    CopyTree(entry.path(), target / entry.path().filename(), false, verify);
  if (ec) throw std::system_error(ec, "cannot list " + source.string());
  CopyAttributes(*st, target);
  SyncFolder(target);
  SyncFolder(target.parent_path());
}

// Only after every file below item has its checked copy. A cancel waits until the item is
// gone, so that it is whole at one place only.
void TRun::RemoveTree(const fs::path& item) {
  const auto st = Lstat(item);
  if (!st) return;
  if (S_ISDIR(st->st_mode)) {
    std::error_code ec;
    std::vector<fs::path> children;
    // Entries are listed before any is removed, so the listing never runs over entries being
    // deleted.
    for (const auto& entry : fs::directory_iterator(item, ec)) children.push_back(entry.path());
    for (const auto& child : children) RemoveTree(child);
    if (::rmdir(item.c_str()) != 0) Fail(errno, "cannot remove " + item.string());
  } else if (::unlink(item.c_str()) != 0) {
    Fail(errno, "cannot remove " + item.string());
  } else {
    Report(item, false);
  }
}

// A cancelled or failed item: what it created at the destination goes again (its sources are
// all still there, since sources are removed only after the whole item was copied).
void TRun::Rollback() {
  // Reverse order removes files before the folders that hold them. An rmdir that fails because
  // something is still inside is ignored.
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
    const auto st = Lstat(*it);
    if (st && S_ISDIR(st->st_mode))
      ::rmdir(it->c_str());
    else if (st)
      ::unlink(it->c_str());
  }
  created_.clear();
}

void TRun::DeleteItem(const fs::path& item) {
  if (!Lstat(item)) Fail(errno, "cannot find " + item.string());
  Report(item);
  if (Has(kOpAllowUndo)) {
    // Done records where the item went in the trash, so the delete can be undone. A permanent
    // delete records an empty path instead.
    const fs::path inTrash = TrashItem(item);
    TFileOpProgress moved;
    Measure(inTrash, moved);
    progress_.FilesDone += moved.FilesTotal;
    AddBytes(moved.BytesTotal);
    result_.Done.emplace_back(item, inTrash);
    return Report(item);
  }
  std::error_code ec;
  TFileOpProgress removed;
  // Measured before removal, since nothing is left to measure afterwards.
  Measure(item, removed);
  fs::remove_all(item, ec);
  if (ec) throw std::system_error(ec, "cannot delete " + item.string());
  progress_.FilesDone += removed.FilesTotal;
  AddBytes(removed.BytesTotal);
  result_.Done.emplace_back(item, fs::path());
  Report(item);
}

TFileOpResult TRun::Go() {
  try {
    // A delete needs ConfirmDelete unless kOpNoConfirmation is set. Without that callback, the
    // delete is cancelled.
    if (request_.Op == TFileOp::Delete && !Has(kOpNoConfirmation) &&
        !(callbacks_.ConfirmDelete &&
          callbacks_.ConfirmDelete(request_.Sources, Has(kOpAllowUndo))))
      throw TCancelled{};
    // Totals cover all sources before any work starts.
    for (const auto& source : request_.Sources) Measure(source, progress_);
    // The first report, with no current path. A cancel here ends the run before any item.
    Report(fs::path());
    for (size_t i = 0; i < request_.Sources.size(); ++i) {
      try {
        Item(i);
      } catch (const std::system_error& e) {  // filesystem_error too
        result_.Errors.push_back(e.what());
      }
    }
  } catch (const TCancelled&) {
    result_.Cancelled = true;
  }
  return result_;
}

}  // namespace

TFileOpResult RunFileOperation(const TFileOpRequest& request, const TFileOpCallbacks& callbacks) {
  return TRun(request, callbacks).Go();
}

}  // namespace pixolet
