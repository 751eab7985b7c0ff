/*
 * Keeps the basket's list as a vector of entries plus a set of their full paths, which answers the
 * duplicate test; Add, Remove and Clear change both together, while the two Move functions only
 * reorder the vector. ScanBasketPath normalises the given path and hands it to a TWalk. The walk
 * reads each folder whole, sorts its items by the collator's keys and goes depth first: it
 * descends into each folder as it meets it and collects each file into batches for the callback.
 * It checks the stop flag before every item.
 */
#include "files/BasketEntries.h"

#include <algorithm>
#include <filesystem>

#include "platform/text/NameCollation.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace fs = std::filesystem;

bool TBasketEntries::Add(const std::string& fileName, const std::string& shown) {
  // The set answers the duplicate test, so a path already present leaves both containers
  // unchanged.
  if (!names_.insert(fileName).second) return false;
  entries_.push_back({fileName, shown, GetFileKind(shown)});
  return true;
}

// Rows are taken by value so they can be sorted and deduplicated here. For example {3, 1, 3}
// becomes {1, 3}, row 3 is erased first, then row 1. Rows out of range are skipped.
void TBasketEntries::Remove(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // From the last to the first, so the earlier rows keep their places.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    if (*it < 0 || *it >= Count()) continue;
    names_.erase(entries_[static_cast<size_t>(*it)].FileName);
    entries_.erase(entries_.begin() + *it);
  }
}

void TBasketEntries::Clear() {
  entries_.clear();
  names_.clear();
}

// Example with 4 rows: selected {1, 2} swaps row 1 with row 0, then row 2 with the new row 1, and
// returns {0, 1}. Selected {0, 2} hits the selected first row at once and moves nothing, returning
// {0, 2}. The mark goes to i - 1, which the loop has already passed, so no row moves twice.
std::vector<int> TBasketEntries::MoveUp(const std::vector<int>& selected) {
  std::vector<bool> marked(entries_.size(), false);
  for (int row : selected)
    if (row >= 0 && row < Count()) marked[static_cast<size_t>(row)] = true;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!marked[i]) continue;
    if (i == 0) break;
    std::swap(entries_[i], entries_[i - 1]);
    marked[i] = false;
    marked[i - 1] = true;
  }
  std::vector<int> result;
  for (size_t i = 0; i < marked.size(); ++i)
    if (marked[i]) result.push_back(static_cast<int>(i));
  return result;
}

std::vector<int> TBasketEntries::MoveDown(const std::vector<int>& selected) {
  std::vector<bool> marked(entries_.size(), false);
  for (int row : selected)
    if (row >= 0 && row < Count()) marked[static_cast<size_t>(row)] = true;
  // `i-- > 0` runs i from size - 1 down to 0 without the unsigned index wrapping. A marked last
  // row stops the whole move.
  for (size_t i = entries_.size(); i-- > 0;) {
    if (!marked[i]) continue;
    if (i + 1 == entries_.size()) break;
    std::swap(entries_[i], entries_[i + 1]);
    marked[i] = false;
    marked[i + 1] = true;
  }
  std::vector<int> result;
  for (size_t i = 0; i < marked.size(); ++i)
    if (marked[i]) result.push_back(static_cast<int>(i));
  return result;
}

// An entry whose Kinds is 0 never matches, and a mask of 0 returns no files.
std::vector<std::string> TBasketEntries::FilesForAction(uint32_t kindMask) const {
  std::vector<std::string> files;
  for (const TFileEntry& e : entries_)
    if (static_cast<uint32_t>(e.Kinds) & kindMask) files.push_back(e.FileName);
  return files;
}

namespace {

// Holds references to the caller's callback and stop flag, so it lives only inside the
// ScanBasketPath call.
struct TWalk {
  const std::function<void(std::vector<TBasketFile>&&)>& batch;
  const std::atomic<bool>& stop;
  size_t batchSize;
  TNameCollator collator;
  std::vector<TBasketFile> pending;

  void Emit(TBasketFile file) {
    pending.push_back(std::move(file));
    if (pending.size() >= batchSize) Flush();
  }
  void Flush() {
    if (pending.empty()) return;
    // The batch is moved out. The clear afterwards leaves pending empty, whatever the callee left
    // in the moved-from vector.
    batch(std::move(pending));
    pending.clear();
  }

  // A folder is read whole before anything is emitted, so its items can be sorted first. An
  // iteration error ends the read, so an unreadable folder gives nothing or only what was read
  // before the error.
  void Folder(const fs::path& folder, const std::string& shown) {
    struct TItem {
      std::string key, name;
      bool folder;
    };
    std::vector<TItem> items;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (stop) return;
      std::error_code typeError;
      // Errors in the type checks are ignored and make is_directory false. A link to a folder is
      // therefore emitted as a file instead of being descended.
      const bool isFolder = it->is_directory(typeError) && !it->is_symlink(typeError);
      const std::string name = it->path().filename().string();
      items.push_back({collator.SortKey(name), name, isFolder});
    }
    std::sort(items.begin(), items.end(),
              [](const TItem& a, const TItem& b) { return a.key < b.key; });
    for (const TItem& item : items) {
      if (stop) return;
      // Example: a file "b.jpg" in a folder shown as "a" is shown as "a/b.jpg".
      const std::string itemShown = shown + "/" + item.name;
      if (item.folder)
        Folder(folder / item.name, itemShown);
      else
        Emit({(folder / item.name).string(), itemShown});
    }
  }
};

}  // namespace

void ScanBasketPath(const std::string& path,
                    const std::function<void(std::vector<TBasketFile>&&)>& batch,
                    const std::atomic<bool>& stop, size_t batchSize) {
  // A path with a trailing slash, such as "a/b/", has an empty filename after lexically_normal, so
  // the parent_path step turns it into "a/b". The root "/" has no relative path and stays as it
  // is.
  fs::path p = fs::path(path).lexically_normal();
  if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();  // "a/b/" -> "a/b"
  // A batchSize of 0 is raised to 1, so every file is then sent on its own.
  TWalk walk{batch, stop, std::max<size_t>(1, batchSize), TNameCollator(), {}};
  std::error_code ec;
  const std::string name = p.filename().empty() ? p.string() : p.filename().string();
  // The root's shown prefix is empty, so its files show as "/name". A failed directory check also
  // lands in the file branch.
  if (fs::is_directory(p, ec))
    walk.Folder(p, name == "/" ? std::string() : name);
  else
    walk.Emit({p.string(), name});
  // The last partial batch is sent only when the walk was not stopped.
  if (!stop) walk.Flush();
}

}  // namespace pixolet
