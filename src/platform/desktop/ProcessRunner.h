#pragma once
// Starting other programs with an argument vector: the program is executed directly, never
// through a shell, so no argument is ever parsed or expanded.
//
// A program given without a "/" is looked up in PATH. A detached program runs on its own (it is
// re-parented, so it never becomes a zombie of ours) and is not waited for. Any thread; nothing
// throws.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pixolet::process {

// The full path of an executable program, looked up in PATH when the name has no "/";
// nullopt when there is none.
std::optional<std::filesystem::path> FindProgram(std::string_view name);

// Starts the program with the arguments (not counting argv[0], which is the program's name).
// False when it could not be started (not found, not executable, no resources).
bool StartDetached(std::string_view program, const std::vector<std::string>& args);

// Runs the program and waits for it; its exit status, or nullopt when it could not be started
// or did not exit normally.
std::optional<int> RunAndWait(std::string_view program, const std::vector<std::string>& args);

}  // namespace pixolet::process
