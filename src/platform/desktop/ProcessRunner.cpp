/*
 * Resolves a program name to an executable path and runs it with an argument vector, either
 * detached or waited for. FindProgram is the first step of both StartDetached and RunAndWait, and
 * ArgVector then builds the exec argument array before any fork, with argv[0] set to the program's
 * file name. StartDetached forks twice, so the program's parent is a child that exits at once. It
 * learns whether the exec worked from an errno sent back through a close-on-exec pipe.
 */
#include "platform/desktop/ProcessRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/fs/FdIo.h"

extern char** environ;

namespace pixolet::process {

namespace {

// stat follows symbolic links. A folder with its execute bit set fails S_ISREG, so it is never
// taken for a program.
bool IsExecutableFile(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// argv for exec, built before forking: the child may only make async-signal-safe calls.
struct ArgVector {
  std::vector<std::string> storage;
  std::vector<char*> argv;

  ArgVector(const std::filesystem::path& program, const std::vector<std::string>& args) {
    storage.push_back(program.filename().string());
    storage.insert(storage.end(), args.begin(), args.end());
    // The pointers go into the strings' buffers, so storage is complete before the first pointer
    // is taken and must not change afterwards.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
  }
};

}  // namespace

std::optional<std::filesystem::path> FindProgram(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string_view::npos) {
    std::filesystem::path p(name);
    return IsExecutableFile(p) ? std::optional(p) : std::nullopt;
  }
  const char* env = std::getenv("PATH");
  // Used only when PATH is unset.
  std::string_view path = env ? env : "/usr/local/bin:/usr/bin:/bin";
  // Example: PATH "/a::/b" gives "/a", then "" (skipped), then "/b". The last entry has no colon,
  // so colon is npos and the loop stops after it.
  while (true) {
    const size_t colon = path.find(':');
    std::string_view dir = path.substr(0, colon);
    // An empty entry means the current folder, which we deliberately do not search.
    if (!dir.empty()) {
      std::filesystem::path candidate = std::filesystem::path(dir) / name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

bool StartDetached(std::string_view program, const std::vector<std::string>& args) {
  const auto exe = FindProgram(program);
  if (!exe) return false;
  ArgVector av(*exe, args);
  const std::string exePath = exe->string();

  // The grandchild reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  // O_CLOEXEC makes a successful execve close the grandchild's write end. The parent's read then
  // sees end of file instead of an errno.
  if (::pipe2(report, O_CLOEXEC) != 0) return false;

  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    ::close(report[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      // The signal mask survives fork and execve, so signals blocked in this process would
      // otherwise stay blocked in the program.
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      // Standard input becomes /dev/null, so the program cannot read the caller's input.
      const int devNull = ::open("/dev/null", O_RDONLY);
      if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        if (devNull != STDIN_FILENO) ::close(devNull);
      }
      ::execve(exePath.c_str(), av.argv.data(), environ);
      // execve returns only on failure. errno is saved before WriteFully can change it.
      const int err = errno;
      WriteFully(report[1], &err, sizeof err);
      ::_exit(127);
    }
    // A failed second fork is reported the same way, so the parent returns false for it too.
    if (grandchild < 0) {
      const int err = errno;
      WriteFully(report[1], &err, sizeof err);
    }
    ::_exit(0);
  }

  ::close(report[1]);
  // The read blocks until every write end is closed (exec or _exit) or an errno arrives. got == 0
  // means no errno came, so the exec succeeded.
  int err = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  int status = 0;
  // Only the middle child is reaped, and it exits right after forking, so this never waits for the
  // program itself.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return got == 0;
}

std::optional<int> RunAndWait(std::string_view program, const std::vector<std::string>& args) {
  const auto exe = FindProgram(program);
  if (!exe) return std::nullopt;
  ArgVector av(*exe, args);
  pid_t pid = 0;
  // posix_spawn returns an error number instead of setting errno; any nonzero value means the
  // program did not start.
  if (::posix_spawn(&pid, exe->c_str(), nullptr, nullptr, av.argv.data(), environ) != 0)
    return std::nullopt;
  int status = 0;
  // Retried on EINTR; any other waitpid failure gives nullopt.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // A program ended by a signal has no exit status and gives nullopt.
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace pixolet::process
