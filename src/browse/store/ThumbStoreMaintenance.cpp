// The store's maintenance commands of the settings dialog: size, emptying, optimizing.

#include "browse/store/SqliteDb.h"
#include "browse/store/ThumbDataClient.h"
#include "platform/log/Log.h"

namespace pixolet {

namespace fs = std::filesystem;

namespace {

void Report(const TThumbDataClient::TProgress& progress, size_t index, size_t count) {
  if (progress) progress(static_cast<int>(static_cast<int64_t>(index) * 100 / count));
}

bool FolderExists(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool FileExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

TThumbDataClient::TStoreSize TThumbDataClient::GetStoreSize() const {
  TStoreSize size;
  for (const auto& file : ListDataFiles(folder_)) {
    ++size.Count;
    size.Bytes += DbFileSize(file);
  }
  return size;
}

void TThumbDataClient::EmptyStore(const TProgress& progress) {
  CloseFolder();
  const auto files = ListDataFiles(folder_);
  for (size_t i = 0; i < files.size(); ++i) {
    RemoveDbFile(files[i]);
    Report(progress, i, files.size());
  }
  IndexOp("empty index", [&] { index_->Exec("DELETE FROM Folders"); });
}

void TThumbDataClient::OptimizeStore(int width, int height, const TProgress& progress) {
  CloseFolder();
  // 1. Rows of folders that are gone.
  std::vector<std::pair<int64_t, std::string>> rows;
  IndexOp("index walk", [&] {
    auto st = index_->Prepare("SELECT rowid, Directory FROM Folders");
    while (st.Step()) rows.emplace_back(st.Int(0), st.Text(1));
  });
  for (const auto& [rowId, directory] : rows)
    if (!FolderExists(directory)) DeleteIndexRow(rowId);

  // 2. Each data file: without a row, or made for another size (both sides differ), it goes;
  // otherwise it loses the rows of files that are gone.
  const auto files = ListDataFiles(folder_);
  for (size_t i = 0; i < files.size(); ++i) {
    const auto row = FindFolderRow(files[i].filename().string(), true);
    if (!row) {
      RemoveDbFile(files[i]);
    } else if ((row->ThumbWidth != width && row->ThumbHeight != height) ||
               !PruneDataFile(files[i], row->Directory)) {
      RemoveDbFile(files[i]);
      DeleteIndexRow(row->RowId);
    }
    Report(progress, i, files.size());
  }
}

// False when the file cannot be read as a data file.
bool TThumbDataClient::PruneDataFile(const fs::path& file, const std::string& directory) {
  try {
    auto db = OpenDataDb(file);
    std::vector<int64_t> gone;
    {
      auto st = db->Prepare("SELECT rowid, FileName FROM Thumbs");
      while (st.Step())
        if (!FileExists(fs::path(directory) / st.Text(1))) gone.push_back(st.Int(0));
    }
    if (gone.empty()) return true;
    db->Exec("BEGIN");
    auto del = db->Prepare("DELETE FROM Thumbs WHERE rowid = ?1");
    for (int64_t rowId : gone) {
      del.Reset();
      del.Bind(1, rowId).Run();
    }
    db->Exec("COMMIT");
    db->Exec("VACUUM");  // the file shrinks to what is left
    return true;
  } catch (const ESqlite& e) {
    LogLine("Thumbnail store: optimizing " + file.string() + ": " + e.what());
    return !e.Damaged();
  }
}

}  // namespace pixolet
