#include "browse/store/ThumbStoreFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "browse/store/SqliteDb.h"
#include "browse/store/StoreNames.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

// Marks our files, so a database of another program is not taken for one of ours.
constexpr int64_t kIndexAppId = 0x50584C49;  // "PXLI"
constexpr int64_t kDataAppId = 0x50584C54;   // "PXLT"

constexpr const char* kIndexSchema =
    "CREATE TABLE Folders(Directory TEXT NOT NULL, DataFile TEXT NOT NULL,"
    " ThumbWidth INTEGER NOT NULL, ThumbHeight INTEGER NOT NULL,"
    " DirectoryKey TEXT NOT NULL, DataFileKey TEXT NOT NULL);"
    "CREATE INDEX FoldersByDirectory ON Folders(DirectoryKey);"
    "CREATE INDEX FoldersByDataFile ON Folders(DataFileKey);"
    "PRAGMA application_id = 1347963977;";
constexpr const char* kIndexCheck =
    "SELECT Directory, DataFile, ThumbWidth, ThumbHeight, DirectoryKey, DataFileKey"
    " FROM Folders LIMIT 0";

// The newest row of a name comes first: rows are read in descending rowid order.
constexpr const char* kDataSchema =
    "CREATE TABLE Thumbs(FileName TEXT NOT NULL, FileAge INTEGER NOT NULL,"
    " Bitmap BLOB NOT NULL, NameKey TEXT NOT NULL);"
    "CREATE INDEX ThumbsByName ON Thumbs(NameKey, FileAge);"
    "PRAGMA application_id = 1347963988;";
constexpr const char* kDataCheck = "SELECT FileName, FileAge, Bitmap, NameKey FROM Thumbs LIMIT 0";

static_assert(kIndexAppId == 1347963977 && kDataAppId == 1347963988);

void RequireSchema(TSqlDatabase& db, int64_t appId, const char* check) {
  auto id = db.Prepare("PRAGMA application_id");
  if (!id.Step() || id.Int(0) != appId) throw ESqlite(kSqliteWrongSchema, "not a store file");
  try {
    db.Prepare(check);
  } catch (const ESqlite&) {
    throw ESqlite(kSqliteWrongSchema, "not a store file");
  }
}

// Write-ahead logging: a commit appends to the log without waiting for the disk; a crash of the
// program loses nothing committed, a power cut at most the last commits, and neither leaves the
// file unreadable.
void SetJournal(TSqlDatabase& db) {
  db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL");
}

}  // namespace

std::unique_ptr<TSqlDatabase> OpenIndexDb(const fs::path& file) {
  // SQLite would create it 0644; ours get the user's normal mode, as the data files do (and
  // SQLite gives its log files the database file's mode).
  if (file != ":memory:") {
    const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
  }
  auto db = std::make_unique<TSqlDatabase>(file, true);
  if (db->Blank()) {
    db->Exec("BEGIN");
    db->Exec(kIndexSchema);
    db->Exec("COMMIT");
  } else {
    // The index is small: read it all once, so damage shows now and not in the middle of a scan.
    auto check = db->Prepare("PRAGMA quick_check");
    if (!check.Step() || check.Text(0) != "ok") throw ESqlite(SQLITE_CORRUPT, "index damaged");
    RequireSchema(*db, kIndexAppId, kIndexCheck);
  }
  SetJournal(*db);
  return db;
}

std::unique_ptr<TSqlDatabase> OpenDataDb(const fs::path& file) {
  auto db = std::make_unique<TSqlDatabase>(file, false);
  RequireSchema(*db, kDataAppId, kDataCheck);
  SetJournal(*db);
  return db;
}

std::unique_ptr<TSqlDatabase> InitDataDb(const fs::path& file) {
  auto db = std::make_unique<TSqlDatabase>(file, false);
  SetJournal(*db);
  db->Exec("BEGIN");
  db->Exec(kDataSchema);
  db->Exec("COMMIT");
  return db;
}

std::string CreateDataFile(const fs::path& folder,
                           const std::function<bool(const std::string&)>& taken) {
  const std::time_t now = std::time(nullptr);
  // Bounded: a folder with a day's worth of names taken in a row is not a store we made.
  for (std::time_t t = now; t < now + 86400; ++t) {
    std::tm local{};
    if (!::localtime_r(&t, &local)) break;
    const std::string name = DataFileName(local);
    if (taken(name)) continue;
    // O_EXCL: two stores (two processes) never pick the same name.
    const int fd = ::open((folder / name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  throw ESqlite(SQLITE_CANTOPEN, "cannot create a data file in " + folder.string());
}

std::vector<fs::path> ListDataFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == kDataFileExtension && it->is_regular_file(ec))
      files.push_back(it->path());
  }
  return files;
}

void RemoveDbFile(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    fs::remove(fs::path(file.string() + suffix), ec);
}

int64_t DbFileSize(const fs::path& file) {
  int64_t total = 0;
  std::error_code ec;
  for (const char* suffix : {"", "-wal"}) {
    const auto size = fs::file_size(fs::path(file.string() + suffix), ec);
    if (!ec) total += static_cast<int64_t>(size);
  }
  return total;
}

}  // namespace pixolet
