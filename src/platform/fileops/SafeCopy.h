#pragma once
// Copies of single entries that never leave a partial file under the final name: the data goes
// to a temporary name beside the target (".<name>.pixolet-XXXXXX"), is synced, optionally read
// back and compared with the source, and only then renamed to the target. No Qt, any thread.
// Throws std::system_error on failure; the temporary file is removed then, and the target is
// untouched.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>

namespace pixolet {

struct TCopyOptions {
  bool Replace = false;  // an existing target is replaced (by the rename); else it stays
  bool Verify = false;   // compare the synced copy with the source before the rename
  // Called after each chunk with its byte count; false cancels (then SafeCopy returns false).
  std::function<bool(uint64_t)> OnBytes;
};

// A regular file or a symbolic link (copied as a link). False when cancelled.
bool SafeCopyEntry(const std::filesystem::path& source, const std::filesystem::path& target,
                   const TCopyOptions& options);

// The mode and the access and modification times of source given to target (and its owner
// and group when allowed); a folder gets them after its content was copied.
void CopyAttributes(const struct stat& source, const std::filesystem::path& target);

// Flushes a folder's entries (after a rename into it).
void SyncFolder(const std::filesystem::path& folder);

}  // namespace pixolet
