#pragma once
// Starts one of the project's programs (build/bin) for end-to-end tests, with the test's
// environment plus changes, and collects its exit code and output.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pixolet::test {

struct Started {
  pid_t pid = -1;
  std::string outFile;
  std::string errFile;
};

struct Finished {
  int exitCode = -1;  // -1: killed by a signal or timed out
  std::string out;
  std::string err;
};

std::string binPath(const std::string& program);

// env: NAME -> value, or NAME -> nullopt to remove it.
Started start(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::optional<std::string>>& env = {});
Finished wait(const Started& s, std::chrono::milliseconds timeout = std::chrono::seconds(30));
Finished run(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::optional<std::string>>& env = {});

}  // namespace pixolet::test
