#pragma once
// The file basket's lines without the window: the entries in the user's order, the duplicate
// rule, the Move Up and Move Down rules, the files handed to a tool, and the walk over a folder
// tree that lists what adding a folder adds. No Qt.
//
// TBasketEntries is used by one thread (the user-interface thread). ScanBasketPath may run on
// any thread; it touches nothing but the file system and its callback.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace pixolet {

struct TFileEntry {
  std::string FileName;  // full path
  std::string Shown;     // the path relative to the folder that held the item the user added
  int Kinds = 0;         // GetFileKind of the shown name: one bit, or 0
};

class TBasketEntries {
 public:
  // Appends a file; false (nothing added) when the same full path is there already. Names are
  // compared exactly, as this system's file names are case-sensitive.
  bool Add(const std::string& fileName, const std::string& shown);
  bool Contains(const std::string& fileName) const { return names_.count(fileName) > 0; }
  int Count() const { return static_cast<int>(entries_.size()); }
  const TFileEntry& Entry(int row) const { return entries_[static_cast<size_t>(row)]; }
  // Removes the rows (any order, duplicates ignored).
  void Remove(std::vector<int> rows);
  void Clear();

  // Move Up: from the top, each selected row changes place with the row above it; a selected
  // first row stops the move there. Returns the selected rows at their new places. Move Down is
  // the mirror image from the bottom.
  std::vector<int> MoveUp(const std::vector<int>& selected);
  std::vector<int> MoveDown(const std::vector<int>& selected);

  // The full paths of the entries whose kind is in kindMask, in list order.
  std::vector<std::string> FilesForAction(uint32_t kindMask) const;

 private:
  std::vector<TFileEntry> entries_;
  std::unordered_set<std::string> names_;
};

// A file found by ScanBasketPath: its full path and the name the basket shows.
struct TBasketFile {
  std::string FileName;
  std::string Shown;
};

// Lists what AddPath adds for path: the file itself, or every file below the folder, folders
// descended as they are met, each folder's entries in the order of names (NameCollation).
// Shown names are relative to path's parent folder. Folders that cannot be read are left out;
// links to folders are not followed (no loops). The files go to batch, at most batchSize at a
// time; the walk ends early when stop becomes true.
void ScanBasketPath(const std::string& path,
                    const std::function<void(std::vector<TBasketFile>&&)>& batch,
                    const std::atomic<bool>& stop, size_t batchSize = 500);

}  // namespace pixolet
