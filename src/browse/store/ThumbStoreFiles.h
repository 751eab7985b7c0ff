#pragma once
// The files of the thumbnail store: opening the index and the data files with their schema
// checked, listing and removing data files. Used by TThumbDataClient only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pixolet {

class TSqlDatabase;

inline constexpr const char* kIndexFileName = "Pixoler.dat";
inline constexpr const char* kDataFileExtension = ".px";

// One row of the index table.
struct IndexRow {
  int64_t RowId = 0;
  std::string Directory;
  std::string DataFile;
  int ThumbWidth = 0;
  int ThumbHeight = 0;
};

// Opens the index (creating its table in a blank database). Throws ESqlite; Damaged() when the
// file is not a readable index.
std::unique_ptr<TSqlDatabase> OpenIndexDb(const std::filesystem::path& file);
// Opens an existing data file and checks its table. Throws ESqlite.
std::unique_ptr<TSqlDatabase> OpenDataDb(const std::filesystem::path& file);
// Makes a new data file named from the local time now, one second later for each name already
// taken (two folders made in the same second must not share a file) or named by taken (an index
// row whose file has gone); returns its name.
std::string CreateDataFile(const std::filesystem::path& folder,
                           const std::function<bool(const std::string&)>& taken);
// A new data file's table, in the file CreateDataFile made.
std::unique_ptr<TSqlDatabase> InitDataDb(const std::filesystem::path& file);

// The "*.px" files of the folder, in directory order.
std::vector<std::filesystem::path> ListDataFiles(const std::filesystem::path& folder);
// Removes a database file with its journal, write-ahead log and shared-memory files.
void RemoveDbFile(const std::filesystem::path& file);
// The size of a database file with its write-ahead log.
int64_t DbFileSize(const std::filesystem::path& file);

}  // namespace pixolet
