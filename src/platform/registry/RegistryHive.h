#pragma once
// One registry root (HKEY_CURRENT_USER, ...) kept in a ".reg" text file.
//
// Every write reaches the file at once: under an exclusive FileLock the hive is reloaded if
// another process replaced the file, changed, and written back atomically and durably. Reads
// take a shared lock and reload only when the file changed. A Batch groups many writes into one
// locked read-modify-write (used when all preferences are saved at the end of a run).
//
// A hive file that cannot be parsed is renamed aside ("<file>.broken-<time>"), reported once
// in the log, and the hive starts empty, so that nothing is lost and the program still starts.
//
// Reads never throw: an unreadable file reads as empty (and is logged). Writes throw
// ERegistryWrite when the file cannot be written; nothing is changed then.
// All members may be called from any thread; calls are serialised.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/SharedTextFile.h"
#include "platform/registry/RegKey.h"

namespace pixolet {

class FileLock;

class ERegistryWrite : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RegistryHive {
 public:
  RegistryHive(std::filesystem::path file, std::string rootName);
  ~RegistryHive();

  const std::string& RootName() const { return rootName_; }
  const std::filesystem::path& File() const { return file_.Path(); }

  bool KeyExists(std::string_view key);
  std::optional<RegValue> ReadValue(std::string_view key, std::string_view name);
  std::vector<std::string> ValueNames(std::string_view key);
  std::vector<std::string> SubKeyNames(std::string_view key);

  void CreateKey(std::string_view key);
  void WriteValue(std::string_view key, std::string_view name, RegValue value);
  bool DeleteValue(std::string_view key, std::string_view name);
  // Deletes the key with everything below it; false when it did not exist.
  bool DeleteTree(std::string_view key);

  // A value that answers reads but is never stored (system facts such as the product name).
  void SetVolatileValue(std::string_view key, std::string_view name, RegValue value);

  class Batch {
   public:
    explicit Batch(RegistryHive& hive);
    ~Batch();  // commits what was not committed yet; a failure there is logged
    void Commit();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    RegistryHive& hive_;
    std::unique_lock<std::recursive_mutex> guard_;
    bool outermost_;
    bool done_ = false;
  };

 private:
  void RefreshForRead();
  template <typename Change>
  auto Modify(Change change);
  void Load(std::optional<std::string> text);
  void WriteBack();

  SharedTextFile file_;
  std::string rootName_;
  RegKey tree_;
  RegKey volatile_;
  std::recursive_mutex mutex_;
  std::unique_ptr<FileLock> batchLock_;
  int batchDepth_ = 0;
  bool batchDirty_ = false;
};

}  // namespace pixolet
