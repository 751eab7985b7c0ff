/*
 * Starts a built program from the bin folder as a child process and collects its exit code and
 * output. start forks; the child applies the environment changes, sends stdout and stderr to
 * numbered files under the current test's home(), and execs the program. wait polls the child
 * until it exits or the timeout passes, then reads both files back, so it must get the Started
 * that start returned. run does both. A test home must exist before start, because the output
 * files live in it.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/TestHome.h"
#include "support/TestPaths.h"

namespace pixolet::test {

std::string binPath(const std::string& program) {
  return (BinDir() / program).string();
}

Started start(const std::string& program, const std::vector<std::string>& args,
              const std::map<std::string, std::optional<std::string>>& env) {
  // Numbers the output files so that several programs started in one test keep separate files. It
  // is never reset, so names keep counting up across tests.
  static int counter = 0;
  Started s;
  ++counter;
  s.outFile = (home() / ("out-" + std::to_string(counter))).string();
  s.errFile = (home() / ("err-" + std::to_string(counter))).string();
  const std::string path = binPath(program);
  s.pid = ::fork();
  // Only the child runs this branch, so the environment changes never reach the test process.
  if (s.pid == 0) {
    for (const auto& [name, value] : env) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    int out = ::open(s.outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(s.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  return s;
}

Finished wait(const Started& s, std::chrono::milliseconds timeout) {
  Finished f;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  for (;;) {
    // WNOHANG returns at once, so the loop checks the deadline about every 20 ms.
    pid_t r = ::waitpid(s.pid, &status, WNOHANG);
    if (r == s.pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(s.pid, SIGKILL);
      ::waitpid(s.pid, &status, 0);
      // Marks a timeout, so exitCode stays -1 even though the killed child was reaped.
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A child ended by a signal is not WIFEXITED, so exitCode also stays -1.
  if (status != -1 && WIFEXITED(status)) f.exitCode = WEXITSTATUS(status);
  f.out = readFile(s.outFile);
  f.err = readFile(s.errFile);
  return f;
}

Finished run(const std::string& program, const std::vector<std::string>& args,
             const std::map<std::string, std::optional<std::string>>& env) {
  return wait(start(program, args, env));
}

}  // namespace pixolet::test
