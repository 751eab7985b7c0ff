/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls on the object's thread through a self-pipe. The
 * handler writes the signal number as one byte into a socket pair, and a QSocketNotifier on the
 * read end drains the bytes and calls the callback for each one. The destructor restores the
 * default handlers before it closes the sockets.
 */
#include "platform/signals/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace pixolet {

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int sig) {
  // write may change errno, which the interrupted code may be about to read, so errno is restored.
  const int saved = errno;
  const char byte = static_cast<char>(sig);
  // The write end is non-blocking, so a full buffer drops the byte rather than blocking inside the
  // handler.
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> callback, QObject* parent)
    : QObject(parent), onSignal_(std::move(callback)) {
  // If the pair cannot be made, no handlers are installed and the signals keep their default
  // actions.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char byte = 0;
    // Reads until the non-blocking socket is empty, so each of several signals that arrive
    // together reaches the callback.
    while (::read(g_pipe[0], &byte, 1) == 1)
      if (onSignal_) onSignal_(byte);
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART lets system calls that the signal interrupts resume instead of failing with EINTR.
  sa.sa_flags = SA_RESTART;
  for (int s : kSignals) ::sigaction(s, &sa, nullptr);
}

TerminationSignals::~TerminationSignals() {
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  // Handlers go back to their defaults first, so no handler writes to a closed descriptor.
  for (int s : kSignals) ::sigaction(s, &sa, nullptr);
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace pixolet
