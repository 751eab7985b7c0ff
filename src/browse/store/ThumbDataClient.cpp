/*
 * Keeps each folder's thumbnails in SQLite data files listed by the index database. OpenFolder
 * finds the folder's index row and opens its data file, or leaves an empty FolderTable so that the
 * first AddThumb creates a data file and its row through MakeDataFile. Lookups and inserts reuse
 * the table's prepared statements, and inserts are batched in one open transaction that
 * CommitPending ends. Every SQLite failure is caught and logged: a damaged index is rebuilt empty
 * through IndexOp, and a damaged data file drops the table and its index row, so callers only ever
 * see a miss.
 */
#include "browse/store/ThumbDataClient.h"

#include "browse/store/SqliteDb.h"
#include "browse/store/StoreNames.h"
#include "browse/store/ThumbCodec.h"
#include "platform/log/Log.h"
#include "platform/paths/Paths.h"

namespace pixolet {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The open folder table: its data file (none yet for a new folder), its index row and the
// statements the view repeats for every file.
struct TThumbDataClient::FolderTable {
  // Null while the folder has no usable data file; AddThumb then creates one lazily.
  std::unique_ptr<TSqlDatabase> db;
  std::unique_ptr<TSqlStatement> find, has, drop, insert;
  // Zero means no index row to delete: DeleteIndexRow ignores it.
  int64_t rowId = 0;
  int pending = 0;  // rows added since the last commit
  // Start of the open transaction; with pending it decides when InsertThumb or ReadyToRead
  // commits.
  Clock::time_point since;

  // Prepared once per opened data file and reset and rebound on each call, so every use must run
  // after db is set.
  void Prepare() {
    // When several rows of the same name and age exist, DESC picks the one inserted last.
    find = std::make_unique<TSqlStatement>(
        db->Handle(),
        "SELECT Bitmap FROM Thumbs WHERE NameKey = ?1 AND FileName = ?3 AND FileAge = ?2 "
        "ORDER BY rowid DESC LIMIT 1");
    has = std::make_unique<TSqlStatement>(
        db->Handle(),
        "SELECT 1 FROM Thumbs WHERE NameKey = ?1 AND FileName = ?3 AND FileAge = ?2 LIMIT 1");
    drop = std::make_unique<TSqlStatement>(
        db->Handle(), "DELETE FROM Thumbs WHERE NameKey = ?1 AND FileName = ?2");
    insert = std::make_unique<TSqlStatement>(
        db->Handle(), "INSERT INTO Thumbs(FileName, FileAge, Bitmap, NameKey) VALUES(?1,?2,?3,?4)");
  }
};

namespace {

void Log(const std::string& what, const std::exception& e) {
  LogLine("Thumbnail store: " + what + ": " + e.what());
}

// An index row names a file of the storage folder, never a path elsewhere.
bool PlainDataFileName(const std::string& name) {
  // The check rejects any separator, so folder_ / name stays inside the storage folder: "../x.px"
  // and "a/b.px" fail, and "b.px" passes.
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
         fs::path(name).extension() == kDataFileExtension;
}

}  // namespace

TThumbDataClient::TThumbDataClient(fs::path storageFolder) : folder_(std::move(storageFolder)) {
  if (!paths::EnsureDir(folder_)) LogLine("Thumbnail store: cannot create " + folder_.string());
  OpenIndex();
}

TThumbDataClient::~TThumbDataClient() {
  try {
    CloseFolder();
  } catch (const std::exception& e) {
    Log("closing", e);
  }
}

void TThumbDataClient::OpenIndex() {
  const fs::path file = folder_ / kIndexFileName;
  indexInMemory_ = false;
  try {
    // If an open throws something other than ESqlite, it leaves the constructor.
    index_ = OpenIndexDb(file);
    return;
  } catch (const ESqlite& e) {
    Log("index " + file.string(), e);
    // Only damage justifies deleting the file. A permission failure keeps the file and falls
    // through to the in-memory index.
    if (e.Damaged()) {
      // An index we cannot read is replaced by an empty one.
      RemoveDbFile(file);
      try {
        index_ = OpenIndexDb(file);
        return;
      } catch (const ESqlite& again) {
        Log("new index", again);
      }
    }
  }
  indexInMemory_ = true;
  index_ = OpenIndexDb(":memory:");
}

void TThumbDataClient::ResetIndex() {
  // Closes the old handle before its file is removed.
  index_.reset();
  if (!indexInMemory_) RemoveDbFile(folder_ / kIndexFileName);
  OpenIndex();
  // Row ids of the old index mean nothing in the new one. Zeroing rowId keeps a later
  // DropFolderTable from deleting an unrelated row.
  if (table_) table_->rowId = 0;
}

void TThumbDataClient::IndexOp(const char* what, const std::function<void()>& op) {
  try {
    op();
  } catch (const ESqlite& e) {
    Log(what, e);
    if (e.Damaged()) ResetIndex();
  }
}

std::optional<IndexRow> TThumbDataClient::FindFolderRow(const std::string& name, bool dataFile) {
  std::optional<IndexRow> row;
  IndexOp("index lookup", [&] {
    // The folded key finds the candidates through its index; the name itself must match.
    auto st = index_->Prepare(
        std::string("SELECT rowid, Directory, DataFile, ThumbWidth, "
                    "ThumbHeight FROM Folders WHERE ") +
        (dataFile ? "DataFileKey = ?1 AND DataFile = ?2" : "DirectoryKey = ?1 AND Directory = ?2") +
        " ORDER BY rowid LIMIT 1");
    // FoldName(name) hits the key index, and the exact comparison on ?2 keeps "Photos" and
    // "photos" apart.
    st.Bind(1, FoldName(name)).Bind(2, name);
    if (st.Step())
      row = IndexRow{st.Int(0), st.Text(1), st.Text(2), static_cast<int>(st.Int(3)),
                     static_cast<int>(st.Int(4))};
  });
  return row;
}

void TThumbDataClient::DeleteIndexRow(int64_t rowId) {
  if (rowId == 0) return;
  IndexOp("index delete",
          [&] { index_->Prepare("DELETE FROM Folders WHERE rowid = ?1").Bind(1, rowId).Run(); });
}

void TThumbDataClient::OpenFolder(const std::string& path, int width, int height) {
  // When currentFolder_ is empty, a reopen is forced even for the same path and size.
  if (!currentFolder_.empty() && path == currentFolder_ && width == currentWidth_ &&
      height == currentHeight_)
    return;
  CloseFolder();
  if (path.empty()) return;
  currentFolder_ = path;
  currentWidth_ = width;
  currentHeight_ = height;
  // A FolderTable without db marks the folder as current, which AddThumb requires.
  table_ = std::make_unique<FolderTable>();

  const auto row = FindFolderRow(path, false);
  if (!row) return;
  if (!PlainDataFileName(row->DataFile)) {
    DeleteIndexRow(row->RowId);
  } else if (row->ThumbWidth != width || row->ThumbHeight != height) {
    // Made for another size: every thumbnail is made again.
    RemoveDbFile(folder_ / row->DataFile);
    DeleteIndexRow(row->RowId);
  } else if (!OpenDataFile(*row)) {
    // The next AddThumb then makes a fresh data file instead of reusing the unreadable one.
    DeleteIndexRow(row->RowId);  // the file stays until OptimizeStore
  }
}

bool TThumbDataClient::OpenDataFile(const IndexRow& row) {
  try {
    table_->db = OpenDataDb(folder_ / row.DataFile);
    table_->Prepare();
    table_->rowId = row.RowId;
    return true;
  } catch (const ESqlite& e) {
    Log("data file " + row.DataFile, e);
    // The half-filled table is replaced, so db is null and no statement from the failed open is
    // kept.
    table_ = std::make_unique<FolderTable>();
    return false;
  }
}

void TThumbDataClient::CloseFolder() {
  if (table_) CommitPending();
  table_.reset();
  found_.reset();
  currentFolder_.clear();
}

void TThumbDataClient::DropFolderTable(bool deleteRow) {
  if (deleteRow && table_) DeleteIndexRow(table_->rowId);
  // Replaced rather than reset, so the folder stays current and a later AddThumb can create a new
  // data file.
  table_ = std::make_unique<FolderTable>();
}

void TThumbDataClient::CommitPending() {
  if (!table_ || !table_->db || !table_->db->InTransaction()) return;
  try {
    table_->db->Exec("COMMIT");
    table_->pending = 0;
  } catch (const ESqlite& e) {
    Log("commit", e);
    try {
      // ROLLBACK discards the uncommitted rows. pending is zeroed either way because those rows
      // are no longer waiting.
      if (table_->db->InTransaction()) table_->db->Exec("ROLLBACK");
    } catch (const ESqlite&) {
    }
    table_->pending = 0;
    if (e.Damaged()) DropFolderTable(true);
  }
}

void TThumbDataClient::Commit() {
  CommitPending();
}

bool TThumbDataClient::ReadyToRead() {
  if (!table_ || !table_->db) return false;
  // When adds stopped short of kCommitRows, the next read commits them once kCommitDelay has
  // passed. For example, 10 rows added 1.2 s ago are committed here.
  if (table_->pending > 0 && Clock::now() - table_->since >= kCommitDelay) CommitPending();
  // CommitPending may have dropped the table on damage, so db is checked again.
  return table_->db != nullptr;
}

bool TThumbDataClient::FindThumb(const std::string& fileName, int32_t age) {
  found_.reset();
  if (!ReadyToRead()) return false;
  auto& find = *table_->find;
  try {
    find.Reset();
    find.Bind(1, FoldName(fileName)).Bind(2, int64_t{age}).Bind(3, fileName);
    if (!find.Step()) return false;
    // If DecodeThumb throws, found_ stays empty and the statement is reset in the second handler.
    found_ = DecodeThumb(find.Blob(0));
    find.Reset();
    return true;
  } catch (const ESqlite& e) {
    Log("find " + fileName, e);
    find.Reset();
    // The folder stays current, so the next AddThumb starts a new data file.
    if (e.Damaged()) DropFolderTable(true);
  } catch (const std::exception& e) {  // damaged thumbnail bytes: made again
    Log("thumbnail " + fileName, e);
    find.Reset();
  }
  return false;
}

bool TThumbDataClient::HasThumb(const std::string& fileName, int32_t age) {
  // Unlike FindThumb, this leaves found_ as it was.
  if (!ReadyToRead()) return false;
  auto& has = *table_->has;
  try {
    has.Reset();
    const bool found =
        has.Bind(1, FoldName(fileName)).Bind(2, int64_t{age}).Bind(3, fileName).Step();
    has.Reset();
    return found;
  } catch (const ESqlite& e) {
    Log("look up " + fileName, e);
    has.Reset();
    if (e.Damaged()) DropFolderTable(true);
  }
  return false;
}

std::unordered_set<std::string> TThumbDataClient::StoredNames() {
  std::unordered_set<std::string> names;
  if (!ReadyToRead()) return names;
  try {
    auto st = table_->db->Prepare("SELECT DISTINCT FileName FROM Thumbs");
    while (st.Step()) names.insert(st.Text(0));
  } catch (const ESqlite& e) {
    Log("list names", e);
    // Partial results are discarded, so any failure yields an empty set.
    names.clear();
    if (e.Damaged()) DropFolderTable(true);
  }
  return names;
}

void TThumbDataClient::LoadThumb(TBitmap& bitmap) {
  // Moved out, so a second LoadThumb without a new FindThumb gives an empty bitmap.
  if (found_)
    bitmap = std::move(*found_);
  else
    bitmap.Assign(TBitmap());
  found_.reset();
}

void TThumbDataClient::AddThumb(const std::string& fileName, const TBitmap& bitmap, int32_t age) {
  // The size check repeats EncodeThumb's limit, so an oversized bitmap is skipped without a logged
  // encode failure.
  if (!table_ || bitmap.Empty() || bitmap.Width() > kMaxThumbSide ||
      bitmap.Height() > kMaxThumbSide)
    return;
  std::vector<uint8_t> blob;
  try {
    blob = EncodeThumb(bitmap);
  } catch (const std::exception& e) {
    Log("encode " + fileName, e);
    return;
  }
  // A data file found damaged on the way is dropped and the thumbnail goes to a new one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      if (!table_->db) MakeDataFile();
      InsertThumb(fileName, blob, age);
      return;
    } catch (const ESqlite& e) {
      Log("add " + fileName, e);
      // A failure that is not damage, such as a locked or full disk, loses only this thumbnail.
      if (!e.Damaged()) return;
      // The second attempt sees db null and calls MakeDataFile.
      DropFolderTable(true);
    }
  }
}

void TThumbDataClient::MakeDataFile() {
  const std::string name = CreateDataFile(folder_, [this](const std::string& candidate) {
    // A name that an index row still holds is skipped even if its file is gone, so two rows never
    // point at one file.
    return FindFolderRow(candidate, true).has_value();
  });
  try {
    table_->db = InitDataDb(folder_ / name);
    table_->Prepare();
  } catch (...) {
    table_->db.reset();
    // The empty file CreateDataFile made is removed so that no unindexed file is left behind.
    RemoveDbFile(folder_ / name);
    throw;
  }
  // Index failures are absorbed. The thumbnail still goes into the new file, and rowId then stays
  // 0.
  IndexOp("index insert", [&] {
    index_
        ->Prepare(
            "INSERT INTO Folders(Directory, DataFile, ThumbWidth, ThumbHeight, DirectoryKey,"
            " DataFileKey) VALUES(?1,?2,?3,?4,?5,?6)")
        .Bind(1, currentFolder_)
        .Bind(2, name)
        .Bind(3, int64_t{currentWidth_})
        .Bind(4, int64_t{currentHeight_})
        .Bind(5, FoldName(currentFolder_))
        .Bind(6, FoldName(name))
        .Run();
    table_->rowId = sqlite3_last_insert_rowid(index_->Handle());
  });
}

void TThumbDataClient::InsertThumb(const std::string& fileName, const std::vector<uint8_t>& blob,
                                   int32_t age) {
  auto& t = *table_;
  if (!t.db->InTransaction()) {
    // One transaction spans many inserts. With kCommitRows 64, the 64th insert since BEGIN
    // commits.
    t.db->Exec("BEGIN");
    t.since = Clock::now();
    t.pending = 0;
  }
  const std::string key = FoldName(fileName);
  // Older thumbnails of the name are stale: the newest is the only one ever found.
  t.drop->Reset();
  // Deleting every row of the name before inserting keeps at most one row per exact name, whatever
  // its age.
  t.drop->Bind(1, key).Bind(2, fileName).Run();
  t.insert->Reset();
  t.insert->Bind(1, fileName).Bind(2, int64_t{age}).Bind(3, blob).Bind(4, key).Run();
  // Checked after the insert, so a burst slower than kCommitDelay commits on its first row past
  // the delay.
  if (++t.pending >= kCommitRows || Clock::now() - t.since >= kCommitDelay) CommitPending();
}

}  // namespace pixolet
