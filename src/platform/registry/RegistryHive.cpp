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

std::filesystem::path asideName(const std::filesystem::path& file) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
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

void RegistryHive::load(std::optional<std::string> text) {
  tree_ = RegKey();
  if (!text) return;
  try {
    tree_ = parseRegText(*text, rootName_);
  } catch (const ERegistryFormat& e) {
    const auto aside = asideName(file_.path());
    std::error_code ec;
    std::filesystem::rename(file_.path(), aside, ec);
    logLine("registry " + file_.path().string() + " cannot be read (" + e.what() + "); kept as " +
            aside.string() + ", starting with defaults");
    file_.invalidate();
  }
}

void RegistryHive::refreshForRead() {
  if (batchDepth_ > 0) return;  // the batch holds the lock and the current tree
  try {
    std::error_code ec;
    if (!std::filesystem::exists(file_.path().parent_path(), ec)) {
      file_.refresh([this](std::optional<std::string> t) { load(std::move(t)); });
      return;
    }
    FileLock lock(file_.path(), FileLock::Mode::Shared);
    file_.refresh([this](std::optional<std::string> t) { load(std::move(t)); });
  } catch (const std::system_error& e) {
    logLine(std::string("registry read failed: ") + e.what());
  }
}

void RegistryHive::writeBack() {
  try {
    file_.write(formatRegText(tree_, rootName_));
  } catch (const std::system_error& e) {
    file_.invalidate();  // the tree holds an unsaved change: reload before the next use
    throw ERegistryWrite(std::string("cannot write the registry: ") + e.what());
  }
}

template <typename Change>
auto RegistryHive::modify(Change change) {
  std::lock_guard guard(mutex_);
  if (batchDepth_ > 0) {
    batchDirty_ = true;
    return change();
  }
  std::unique_ptr<FileLock> lock;
  try {
    paths::ensureDir(file_.path().parent_path());
    lock = std::make_unique<FileLock>(file_.path(), FileLock::Mode::Exclusive);
    file_.refresh([this](std::optional<std::string> t) { load(std::move(t)); });
  } catch (const std::system_error& e) {
    throw ERegistryWrite(std::string("cannot write the registry: ") + e.what());
  }
  if constexpr (std::is_void_v<decltype(change())>) {
    change();
    writeBack();
  } else {
    auto result = change();
    writeBack();
    return result;
  }
}

bool RegistryHive::keyExists(std::string_view key) {
  std::lock_guard guard(mutex_);
  refreshForRead();
  return tree_.find(key) != nullptr || volatile_.find(key) != nullptr;
}

std::optional<RegValue> RegistryHive::readValue(std::string_view key, std::string_view name) {
  std::lock_guard guard(mutex_);
  refreshForRead();
  for (const RegKey* root : {&tree_, &volatile_}) {
    if (const RegKey* k = root->find(key))
      if (const RegValue* v = k->value(name)) return *v;
  }
  return std::nullopt;
}

std::vector<std::string> RegistryHive::valueNames(std::string_view key) {
  std::lock_guard guard(mutex_);
  refreshForRead();
  std::vector<std::string> names;
  if (const RegKey* k = tree_.find(key))
    for (const auto& [n, v] : k->values()) names.push_back(n);
  return names;
}

std::vector<std::string> RegistryHive::subKeyNames(std::string_view key) {
  std::lock_guard guard(mutex_);
  refreshForRead();
  std::vector<std::string> names;
  if (const RegKey* k = tree_.find(key))
    for (const auto& c : k->children()) names.push_back(c->name());
  return names;
}

void RegistryHive::createKey(std::string_view key) {
  modify([&] { tree_.findOrCreate(key); });
}

void RegistryHive::writeValue(std::string_view key, std::string_view name, RegValue value) {
  modify([&] { tree_.findOrCreate(key).setValue(name, std::move(value)); });
}

bool RegistryHive::deleteValue(std::string_view key, std::string_view name) {
  return modify([&] {
    RegKey* k = tree_.find(key);
    return k && k->removeValue(name);
  });
}

bool RegistryHive::deleteTree(std::string_view key) {
  return modify([&] { return tree_.removePath(key); });
}

void RegistryHive::setVolatileValue(std::string_view key, std::string_view name, RegValue value) {
  std::lock_guard guard(mutex_);
  volatile_.findOrCreate(key).setValue(name, std::move(value));
}

RegistryHive::Batch::Batch(RegistryHive& hive)
    : hive_(hive), guard_(hive.mutex_), outermost_(hive.batchDepth_ == 0) {
  if (outermost_) {
    try {
      paths::ensureDir(hive_.file_.path().parent_path());
      hive_.batchLock_ = std::make_unique<FileLock>(hive_.file_.path(), FileLock::Mode::Exclusive);
      hive_.file_.refresh([this](std::optional<std::string> t) { hive_.load(std::move(t)); });
    } catch (const std::system_error& e) {
      hive_.batchLock_.reset();
      throw ERegistryWrite(std::string("cannot write the registry: ") + e.what());
    }
    hive_.batchDirty_ = false;
  }
  ++hive_.batchDepth_;
}

void RegistryHive::Batch::commit() {
  if (done_) return;
  done_ = true;
  if (--hive_.batchDepth_ > 0) return;
  struct Unlock {
    RegistryHive& h;
    ~Unlock() { h.batchLock_.reset(); }
  } unlock{hive_};
  if (hive_.batchDirty_) hive_.writeBack();
}

RegistryHive::Batch::~Batch() {
  try {
    commit();
  } catch (const std::exception& e) {
    logLine(e.what());
  }
}

}  // namespace pixolet
