#pragma once
// Atomic writing of conversion targets. A target is written under a temporary name in its
// folder and then put in place by the collision policy, so that a cancelled or failed run
// leaves no half-written file, "don't process" never touches an existing file and "make backup"
// keeps every byte of the file it moves aside. Any thread; a run commits from one thread. No Qt.

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace pixolet {

// Creates an empty temporary file beside target ("." + name + ".pixolet-" + six characters,
// mode 0666 less the umask) and returns its path. Throws std::system_error.
std::filesystem::path CreateTemporaryBeside(const std::filesystem::path& target);

// Writes bytes into an existing file (truncating it). Throws std::system_error.
void WriteWholeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

// What one run has put in place, so that later files never destroy it.
struct TCommitLedger {
  std::set<std::filesystem::path> Backups;  // ".bak" files made by this run
};

// Puts the finished temporary file in place as folder/name, by the collision policy
// (TConvertCollision) when that exists:
// - overwrite: replaces it (the new bytes are flushed to disk first; its permissions stay);
// - auto rename: takes the first free "base (n)ext", n = 2, 3, ...;
// - make backup: renames it to name + ".bak" (replacing an older backup), then puts the new
//   file in place; a backup this run made holds a file from before the run and is never
//   replaced: the new file is then auto-renamed instead;
// - don't process: leaves it, and removes the temporary file.
// Never replaces a file it has not decided to replace, even when another program creates one
// meanwhile. Returns the path written, or an empty path when skipped. Throws std::system_error
// when a rename fails (the temporary file is then removed).
std::filesystem::path CommitTarget(const std::filesystem::path& temporary,
                                   const std::filesystem::path& folder, const std::string& name,
                                   std::string_view extension, int collision,
                                   TCommitLedger& ledger);

}  // namespace pixolet
