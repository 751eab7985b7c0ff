#pragma once
// TThumbDataClient: the thumbnail store. The thumbnails made for each folder are kept on disk so
// that a folder shown again need not decode its images again.
//
// Files, all in the storage folder ("Data", paths::ThumbStoreDir()):
//   "Pixoler.dat"        the index, an SQLite database with the table Folders
//                        (Directory, DataFile, ThumbWidth, ThumbHeight): one row per folder;
//   "yyyymmddhhnnss.px"  one SQLite database per folder (the local time of its creation), with
//                        the table Thumbs (FileName, FileAge, Bitmap): the bitmap compressed
//                        as ThumbCodec.h describes.
// A folder's thumbnails are valid for the thumbnail size they were made with, each thumbnail for
// the file age (FileAge.h) it was made from. At most one folder table is open.
//
// Durability: every change is committed in an SQLite transaction (write-ahead log, synchronous
// NORMAL), so a crash or a killed process never leaves a file unreadable and loses at most the
// thumbnails added in the last moment (AddThumb commits every kCommitRows rows, after
// kCommitDelay, at CloseFolder and at Commit). The index is written at each change, not only at
// destruction. A data file is made, with its index row, when the folder's first thumbnail is
// added; a folder without thumbnails leaves no trace.
//
// Damage: an index that is not a readable database of ours is replaced by an empty one; one that
// cannot be opened at all (no permission) gives an empty index in memory. A data file that cannot
// be read loses its index row when it is opened (the file goes at the next OptimizeStore); a
// thumbnail whose bytes are damaged is not found, so it is made again. Store failures are logged,
// never thrown: without a usable storage folder the store keeps its index in memory and stores
// no thumbnails.
//
// Folder, file and data-file names compare exactly: "a.jpg" and "A.jpg" are two files with two
// thumbnails, "Photos" and "photos" two folders. The case-folded key columns (StoreNames.h) only
// serve the indexes; stores written when lookups ignored case read the same way, since their rows
// hold the exact names too. Paths are the view's UTF-8 (or raw byte) strings. User-interface thread
// only; two stores (two processes) may share the folder.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "browse/store/ThumbStoreFiles.h"
#include "platform/graphics/Bitmap.h"

namespace pixolet {

class TSqlDatabase;

class TThumbDataClient {
 public:
  // A percentage: index * 100 div count, index being the 0-based position of the file handled.
  using TProgress = std::function<void(int percent)>;

  static constexpr int kCommitRows = 64;
  static constexpr std::chrono::milliseconds kCommitDelay{1000};

  // Creates the storage folder with its parents and opens the index.
  explicit TThumbDataClient(std::filesystem::path storageFolder);
  // CloseFolder, then the index is closed.
  ~TThumbDataClient();
  TThumbDataClient(const TThumbDataClient&) = delete;
  TThumbDataClient& operator=(const TThumbDataClient&) = delete;

  // Makes path the current folder; nothing happens when it already is for the same size. A folder
  // stored for another size loses its thumbnails, the current one too: a size change followed by a
  // reload must not keep the old size's table.
  void OpenFolder(const std::string& path, int width, int height);
  // Commits and closes the current folder table; CurrentFolder becomes empty.
  void CloseFolder();

  // Whether the current folder has a readable thumbnail for fileName made at age (the newest
  // such row); false on any error. A hit is kept for LoadThumb.
  bool FindThumb(const std::string& fileName, int32_t age);
  // Whether FindThumb would find a row, without reading its bitmap (a damaged one counts).
  bool HasThumb(const std::string& fileName, int32_t age);
  // The file names that have a thumbnail of any age in the current folder,
  // in one query and without reading a bitmap: a listing of many files asks once, not per file.
  std::unordered_set<std::string> StoredNames();
  // The thumbnail of the last successful FindThumb (24-bit, or 32-bit with alpha), handed over
  // once; an empty bitmap when there was none.
  void LoadThumb(TBitmap& bitmap);
  // Stores the thumbnail of fileName at age in the current folder; older rows of the same name
  // are dropped. Nothing is stored without a current folder or for an empty bitmap or one larger
  // than kMaxThumbSide.
  void AddThumb(const std::string& fileName, const TBitmap& bitmap, int32_t age);
  // Makes every added thumbnail durable now (the view calls it at the end of a scan).
  void Commit();

  struct TStoreSize {
    int64_t Count = 0;  // "*.px" files
    int64_t Bytes = 0;  // their sizes, with their write-ahead logs
  };
  TStoreSize GetStoreSize() const;
  // Deletes every data file (progress after each), then every index row. Closes the folder
  // first, so that no open table writes into a file being deleted.
  void EmptyStore(const TProgress& progress);
  // Removes stale data: index rows of folders that no longer exist; data files made for a size
  // whose width and height both differ from width x height; rows of files that no longer exist;
  // data files without an index row, and unreadable ones. Closes the folder first.
  // The caller passes the configured thumbnail size.
  void OptimizeStore(int width, int height, const TProgress& progress);

  const std::string& CurrentFolder() const { return currentFolder_; }
  int CurrentWidth() const { return currentWidth_; }
  int CurrentHeight() const { return currentHeight_; }
  const std::filesystem::path& StorageFolder() const { return folder_; }
  // Whether the index lives only in memory (its file could not be opened).
  bool IndexInMemory() const { return indexInMemory_; }

 private:
  struct FolderTable;

  void OpenIndex();
  void ResetIndex();
  // Runs op on the index; a damaged index is replaced by an empty one, other failures logged.
  void IndexOp(const char* what, const std::function<void()>& op);
  // The row of a folder path, or with dataFile of a data file's name.
  std::optional<IndexRow> FindFolderRow(const std::string& name, bool dataFile);
  void DeleteIndexRow(int64_t rowId);

  bool OpenDataFile(const IndexRow& row);
  void MakeDataFile();
  void DropFolderTable(bool deleteRow);
  void CommitPending();
  // Whether the folder table can be read (commits rows that waited too long first).
  bool ReadyToRead();
  void InsertThumb(const std::string& fileName, const std::vector<uint8_t>& blob, int32_t age);
  bool PruneDataFile(const std::filesystem::path& file, const std::string& directory);

  std::filesystem::path folder_;
  std::unique_ptr<TSqlDatabase> index_;
  bool indexInMemory_ = false;
  std::unique_ptr<FolderTable> table_;
  std::string currentFolder_;
  int currentWidth_ = 0;
  int currentHeight_ = 0;
  std::optional<TBitmap> found_;
};

}  // namespace pixolet
