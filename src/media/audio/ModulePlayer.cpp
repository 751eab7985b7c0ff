/*
 * Runs a tracker module in a child process and passes its audio on. LoadMemory spawns the helper
 * with one end of a socket pair as its stdin and stdout, sends the load header and the module's
 * bytes, and waits for the reply. Render then sends a position command when one is pending,
 * followed by one render command per buffer, and reads back the reply header and the samples. Send
 * and Receive move whole messages. Any answer that is short, late or out of range goes through
 * Fail, which kills the helper and marks the module ended. Release closes the socket and reaps the
 * child, and each load calls it first.
 */
#include "media/audio/ModulePlayer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "media/audio/ModuleProtocol.h"

extern char** environ;

namespace pixolet {

namespace {

// A helper that takes longer than this for a load or for a buffer is hanging.
constexpr int kLoadTimeoutMs = 10000;
constexpr int kRenderTimeoutMs = 5000;

}  // namespace

TModulePlayer::~TModulePlayer() {
  // Closes the socket and reaps the child, so no helper outlives the player.
  Release();
}

std::string TModulePlayer::HelperPath() {
  std::error_code ec;
  // On failure ec is set and self is empty, so the result is the bare program name, which
  // posix_spawn takes relative to the working directory.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / "pixolet-modplayer").string();
}

bool TModulePlayer::LoadFile(const std::string& fileName, int rate) {
  // Any earlier helper goes first, even when this load then fails.
  Release();
  std::ifstream in(fileName, std::ios::binary);
  in.seekg(0, std::ios::end);
  // tellg gives -1 when the file did not open, and the stream check below turns that into false.
  const std::streamoff size = in.tellg();
  if (!in || size <= 0 || static_cast<uint64_t>(size) > kMaxModuleBytes) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return false;
  return LoadMemory(bytes, rate);
}

bool TModulePlayer::LoadMemory(std::span<const uint8_t> bytes, int rate) {
  Release();
  // An empty module or a rate of zero never reaches the helper; the helper repeats the size check
  // and exits on a size out of range.
  if (bytes.empty() || bytes.size() > kMaxModuleBytes || rate <= 0) return false;
  int ends[2];
  // SOCK_CLOEXEC keeps both ends out of the exec; dup2 clears that flag on the copies at 0 and 1,
  // so only those survive in the helper.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  const std::string helper = HelperPath();
  char* argv[] = {const_cast<char*>(helper.c_str()), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  // posix_spawn returns an error number instead of setting errno.
  if (spawned != 0) {
    ::close(ends[0]);
    return false;
  }
  fd_ = ends[0];
  pid_ = pid;
  ended_ = failed_ = false;
  // A jump requested while an earlier module played is dropped.
  requestedPosition_ = -1;
  const TModuleLoad load{static_cast<uint32_t>(rate), static_cast<uint32_t>(bytes.size())};
  TModuleLoaded loaded{};
  // If any step fails, the helper refuses, or the position count falls outside 1 to 256, nothing
  // is left loaded, and Release kills and reaps the helper.
  if (!Send(&load, sizeof load) || !Send(bytes.data(), bytes.size()) ||
      !Receive(&loaded, sizeof loaded, kLoadTimeoutMs) || loaded.loaded != 1 ||
      loaded.numPositions < 1 || loaded.numPositions > 256) {
    Release();
    return false;
  }
  numPositions_ = loaded.numPositions;
  return true;
}

void TModulePlayer::Abort() {
  const pid_t pid = pid_;
  // Killing closes the helper's end, so a Receive waiting in Render sees end of file and returns
  // false. pid_ is read once because Release may clear it from another thread.
  if (pid > 0) ::kill(pid, SIGKILL);
}

void TModulePlayer::Release() {
  if (fd_ >= 0) {
    ::close(fd_);  // the helper reads the end and leaves
    fd_ = -1;
  }
  // exchange clears pid_ before the wait, so an Abort on another thread cannot kill a reaped pid
  // that the system has since reused.
  const pid_t pid = pid_.exchange(-1);
  if (pid > 0) {
    // A helper that does not leave at once is hanging: it goes.
    for (int i = 0; i < 50 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i) ::usleep(1000);
    if (::waitpid(pid, nullptr, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  numPositions_ = 0;
  ended_ = failed_ = false;
}

void TModulePlayer::RequestPosition(int order) {
  std::lock_guard lock(requestMutex_);
  // Negative orders clamp to 0, and a later call before the next Render replaces an earlier one.
  requestedPosition_ = std::max(order, 0);
}

bool TModulePlayer::Send(const void* data, size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL turns writing to a dead helper into an EPIPE error instead of a SIGPIPE that
    // would end the player.
    const ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool TModulePlayer::Receive(void* data, size_t size, int timeoutMs) {
  auto* p = static_cast<char*>(data);
  // The deadline covers the whole message: with 5000 ms and a first part arriving after 3000 ms,
  // the rest gets 2000 ms.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (size > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd ready{fd_, POLLIN, 0};
    // Past the deadline poll waits 0 ms, so bytes already queued are still read.
    const int polled = ::poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;  // failed, or the time is up
    const ssize_t n = ::recv(fd_, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the helper has gone
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// What the helper left unsaid ends the module: it crashed, hangs or talks nonsense.
void TModulePlayer::Fail() {
  // failed_ makes every later Render return 0 at once, until Release or a new load clears it.
  ended_ = failed_ = true;
  Abort();
}

uint32_t TModulePlayer::Render(uint8_t* data, uint32_t capacity, int& position) {
  // Each early return reports the last position, as for a module that has ended.
  position = numPositions_;
  if (fd_ < 0 || failed_ || capacity == 0) return 0;
  int requested = -1;
  {
    std::lock_guard lock(requestMutex_);
    // This takes the request and leaves -1 in its place in one locked step, so a request that
    // arrives meanwhile waits for the next Render.
    std::swap(requested, requestedPosition_);
  }
  if (requested >= 0) {
    const TModuleCommand jump{kPositionCommand, requested};
    if (!Send(&jump, sizeof jump)) {
      Fail();
      return 0;
    }
    // A jump makes a module that had ended play again.
    ended_ = false;
  }
  if (ended_) return 0;
  // The helper exits on a render larger than kMaxRenderBytes, so a 4 MB capacity gets at most
  // 1048576 bytes from this call.
  const uint32_t wanted = std::min(capacity, kMaxRenderBytes);
  const TModuleCommand render{kRenderCommand, static_cast<int32_t>(wanted)};
  TModuleRendered rendered{};
  // A reply above wanted would overrun data, which has room for at least wanted bytes; any failed
  // check counts as a broken helper.
  if (!Send(&render, sizeof render) || !Receive(&rendered, sizeof rendered, kRenderTimeoutMs) ||
      rendered.bytes > wanted || rendered.position < 0 || rendered.position > numPositions_ ||
      !Receive(data, rendered.bytes, kRenderTimeoutMs)) {
    Fail();
    return 0;
  }
  ended_ = rendered.ended != 0;
  position = rendered.position;
  return rendered.bytes;
}

}  // namespace pixolet
