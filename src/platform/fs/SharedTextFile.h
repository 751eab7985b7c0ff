#pragma once
// A text file that other processes may change too (registry hives, "Pixol.ini").
//
// The owner keeps a parsed copy in memory. Before each use it calls refresh() under a
// FileLock; refresh() reloads only when the file on disk is not the one last seen (another
// process replaced it). write() replaces the file atomically and remembers it as seen.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pixolet {

class SharedTextFile {
 public:
  explicit SharedTextFile(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& Path() const { return file_; }

  // Calls load(text) with the file's content, or with nullopt when the file does not exist,
  // if the file changed since the last refresh() or write(). Returns whether load ran.
  // Read errors other than a missing file throw std::system_error.
  bool Refresh(const std::function<void(std::optional<std::string>)>& load);

  // Atomic, durable replacement (see WriteFileAtomically); creates the folder if needed.
  void Write(std::string_view text);

  // Forget what was seen, so that the next refresh() loads again.
  void Invalidate() { seen_.reset(); }

 private:
  struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };
  Stamp StampNow() const;

  std::filesystem::path file_;
  std::optional<Stamp> seen_;
};

}  // namespace pixolet
