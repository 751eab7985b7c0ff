/*
 * Keeps one hive file and its parsed tree in step across threads and processes. Reads lock mutex_,
 * refresh the tree from file_ under a shared file lock, and answer from the file tree or from
 * volatile values, which are never written. Each change made through Modify takes an exclusive
 * file lock, reloads, applies the change and writes the whole tree back. A Batch holds mutex_ and
 * the exclusive lock across several changes and writes once, when the outermost batch commits.
 */
#include "platform/registry/RegistryHive.h"

#include <ctime>
#include <system_error>
#include <type_traits>

#include "platform/fs/FileLock.h"
#include "platform/log/Log.h"
#include "platform/paths/Paths.h"
#include "platform/registry/RegText.h"

namespace pixolet {

namespace {

std::filesystem::path AsideName(const std::filesystem::path& file) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // The name is the file's name plus ".broken-" and a local timestamp; a clash appends "-2", "-3"
  // and so on.
  std::filesystem::path aside = file.string() + ".broken-" + stamp;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(aside, ec); ++n)
    aside = file.string() + ".broken-" + stamp + "-" + std::to_string(n);
  return aside;
}

}  // namespace

RegistryHive::RegistryHive(std::filesystem::path file, std::string rootName)
    : file_(std::move(file)), rootName_(std::move(rootName)) {}

RegistryHive::~RegistryHive() = default;

void RegistryHive::Load(std::optional<std::string> text) {
  // The tree is cleared first, so both an absent text and an unreadable one leave an empty tree.
  tree_ = RegKey();
  if (!text) return;
  try {
    tree_ = ParseRegText(*text, rootName_);
  } catch (const ERegistryFormat& e) {
    const auto aside = AsideName(file_.Path());
    std::error_code ec;
    // A failed rename is ignored. Invalidate then has the file loaded again on the next refresh.
    std::filesystem::rename(file_.Path(), aside, ec);
    LogLine("registry " + file_.Path().string() + " cannot be read (" + e.what() + "); kept as " +
            aside.string() + ", starting with defaults");
    file_.Invalidate();
  }
}

void RegistryHive::RefreshForRead() {
  if (batchDepth_ > 0) return;  // the batch holds the lock and the current tree
  try {
    std::error_code ec;
    // No shared lock is taken while the folder is missing, because reads never create it; only
    // Modify and Batch do.
    if (!std::filesystem::exists(file_.Path().parent_path(), ec)) {
      file_.Refresh([this](std::optional<std::string> t) { Load(std::move(t)); });
      return;
    }
    FileLock lock(file_.Path(), FileLock::Mode::Shared);
    file_.Refresh([this](std::optional<std::string> t) { Load(std::move(t)); });
  } catch (const std::system_error& e) {
    // After a failed read, the tree that was last loaded answers.
    LogLine(std::string("registry read failed: ") + e.what());
  }
}

void RegistryHive::WriteBack() {
  try {
    file_.Write(FormatRegText(tree_, rootName_));
  } catch (const std::system_error& e) {
    file_.Invalidate();  // the tree holds an unsaved change: reload before the next use
    throw ERegistryWrite(std::string("cannot write the registry: ") + e.what());
  }
}

template <typename Change>
auto RegistryHive::Modify(Change change) {
  std::lock_guard guard(mutex_);
  if (batchDepth_ > 0) {
    // Inside a batch the change goes to the tree the batch loaded, and is written once at commit.
    // The batch is marked dirty even when the change does nothing.
    batchDirty_ = true;
    return change();
  }
  std::unique_ptr<FileLock> lock;
  try {
    paths::EnsureDir(file_.Path().parent_path());
    lock = std::make_unique<FileLock>(file_.Path(), FileLock::Mode::Exclusive);
    // Reloading under the exclusive lock applies the change to the latest file, so other
    // processes' writes since the last read are kept.
    file_.Refresh([this](std::optional<std::string> t) { Load(std::move(t)); });
  } catch (const std::system_error& e) {
    // A folder or lock failure becomes ERegistryWrite before the tree is touched.
    throw ERegistryWrite(std::string("cannot write the registry: ") + e.what());
  }
  // The file lock is released on return, after WriteBack.
  if constexpr (std::is_void_v<decltype(change())>) {
    change();
    WriteBack();
  } else {
    auto result = change();
    WriteBack();
    return result;
  }
}

bool RegistryHive::KeyExists(std::string_view key) {
  std::lock_guard guard(mutex_);
  RefreshForRead();
  // A key counts when it is in either the file tree or the volatile tree.
  return tree_.Find(key) != nullptr || volatile_.Find(key) != nullptr;
}

std::optional<RegValue> RegistryHive::ReadValue(std::string_view key, std::string_view name) {
  std::lock_guard guard(mutex_);
  RefreshForRead();
  // The file tree is searched first, so a stored value hides a volatile value of the same name.
  for (const RegKey* root : {&tree_, &volatile_}) {
    if (const RegKey* k = root->Find(key))
      if (const RegValue* v = k->Value(name)) return *v;
  }
  return std::nullopt;
}

std::vector<std::string> RegistryHive::ValueNames(std::string_view key) {
  std::lock_guard guard(mutex_);
  RefreshForRead();
  std::vector<std::string> names;
  // Only the file tree is listed; volatile values such as ProductName do not appear here or in
  // SubKeyNames.
  if (const RegKey* k = tree_.Find(key))
    for (const auto& [n, v] : k->Values()) names.push_back(n);
  return names;
}

std::vector<std::string> RegistryHive::SubKeyNames(std::string_view key) {
  std::lock_guard guard(mutex_);
  RefreshForRead();
  std::vector<std::string> names;
  if (const RegKey* k = tree_.Find(key))
    for (const auto& c : k->Children()) names.push_back(c->Name());
  return names;
}

void RegistryHive::CreateKey(std::string_view key) {
  // Outside a batch, creating a key that already exists still rewrites the file.
  Modify([&] { tree_.FindOrCreate(key); });
}

void RegistryHive::WriteValue(std::string_view key, std::string_view name, RegValue value) {
  Modify([&] { tree_.FindOrCreate(key).SetValue(name, std::move(value)); });
}

bool RegistryHive::DeleteValue(std::string_view key, std::string_view name) {
  return Modify([&] {
    RegKey* k = tree_.Find(key);
    // False when the key or the value is missing; outside a batch the file is written all the
    // same.
    return k && k->RemoveValue(name);
  });
}

bool RegistryHive::DeleteTree(std::string_view key) {
  return Modify([&] { return tree_.RemovePath(key); });
}

void RegistryHive::SetVolatileValue(std::string_view key, std::string_view name, RegValue value) {
  std::lock_guard guard(mutex_);
  // Volatile changes skip the file lock and the file, and last only as long as the process.
  volatile_.FindOrCreate(key).SetValue(name, std::move(value));
}

RegistryHive::Batch::Batch(RegistryHive& hive)
    : hive_(hive), guard_(hive.mutex_), outermost_(hive.batchDepth_ == 0) {
  if (outermost_) {
    try {
      paths::EnsureDir(hive_.file_.Path().parent_path());
      // The lock stays in batchLock_ until the outermost Commit, and reads and changes inside the
      // batch skip their own file locking.
      hive_.batchLock_ = std::make_unique<FileLock>(hive_.file_.Path(), FileLock::Mode::Exclusive);
      hive_.file_.Refresh([this](std::optional<std::string> t) { hive_.Load(std::move(t)); });
    } catch (const std::system_error& e) {
      hive_.batchLock_.reset();
      // The throw comes before batchDepth_ rises, so a failed batch leaves the hive as if no batch
      // had begun.
      throw ERegistryWrite(std::string("cannot write the registry: ") + e.what());
    }
    hive_.batchDirty_ = false;
  }
  ++hive_.batchDepth_;
}

void RegistryHive::Batch::Commit() {
  // Commit acts only once, so the destructor's call after an explicit Commit does nothing.
  if (done_) return;
  done_ = true;
  // Inner batches only lower the depth; the outermost batch writes the file.
  if (--hive_.batchDepth_ > 0) return;
  struct Unlock {
    RegistryHive& h;
    // Unlock releases the file lock even when WriteBack throws.
    ~Unlock() { h.batchLock_.reset(); }
  } unlock{hive_};
  if (hive_.batchDirty_) hive_.WriteBack();
}

RegistryHive::Batch::~Batch() {
  try {
    Commit();
  } catch (const std::exception& e) {
    // The destructor must not throw, so a write failure there is only logged; call Commit to
    // receive it as ERegistryWrite.
    LogLine(e.what());
  }
}

}  // namespace pixolet
