#pragma once
// Crash-safe replacement of a whole file.
//
// WriteFileAtomically writes the bytes to a temporary file in the same folder, flushes it to
// disk, renames it over the target and flushes the folder, so that at any moment the target
// holds either the old or the new content, never a mix or nothing. Throws std::system_error
// when any step fails; the target is then left untouched. A file it replaces keeps its
// permissions; a new one gets the user's normal mode (0666 less the umask, default ACLs
// applied), as any program's new file does.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet {

void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Creates an empty file beside target, named "." + its name + "." + infix + six random
// characters, with the user's normal mode; returns its descriptor open for writing and sets
// tmp, or -1 with errno set.
int OpenTemporaryBeside(const std::filesystem::path& target, std::string_view infix,
                        std::filesystem::path& tmp);

// The mode a file created with `requested` gets: requested less the process's umask.
mode_t CreationMode(mode_t requested = 0666);

// Reads a whole file; throws std::system_error when it cannot be opened or read.
std::string ReadWholeFile(const std::filesystem::path& file);
void ReadWholeFile(const std::filesystem::path& file, std::vector<uint8_t>& data);

}  // namespace pixolet
