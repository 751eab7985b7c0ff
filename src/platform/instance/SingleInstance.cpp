/*
 * Lets a second start of the program pass a text over a Unix socket in a private runtime folder to
 * the instance already running. InstanceLock decides which process is first by an exclusive flock
 * on a file there; InstanceServer receives on the socket and SendToRunningInstance connects to it.
 * A message is a 4-byte big-endian length and that many bytes, read as UTF-8; the server answers
 * one byte, closes, and only then emits MessageReceived. Both ends refuse texts over 64 KiB.
 */
#include "platform/instance/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/paths/Paths.h"

namespace pixolet {

namespace {

constexpr qint64 kMaxMessage = 64 * 1024;
constexpr int kReplyTimeoutMs = 5000;

std::filesystem::path SocketPath() {
  return InstanceFolder() / (std::string(kInstanceName) + ".socket");
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL makes a closed peer an error return rather than a SIGPIPE; short sends continue
    // from where they stopped.
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::filesystem::path InstanceFolder() {
  const auto dir = paths::RuntimeDir();
  ::mkdir(dir.c_str(), 0700);
  struct stat st {};
  // A folder owned by another user or open to group or others gives the empty path, which turns
  // off the hand-over, unless paths::IsPortable() is true.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 0077) != 0) {
    // A runtime folder of the desktop is 0700 and ours; anything else could let another user
    // plant a socket or read what we send.
    if (!paths::IsPortable()) return {};
  }
  return dir;
}

InstanceLock::InstanceLock() {
  const auto dir = InstanceFolder();
  if (dir.empty()) {
    usable_ = false;
    LogLine("runtime folder " + paths::RuntimeDir().string() +
            " is not private; running without the single-instance hand-over");
    return;
  }
  const auto file = dir / kInstanceName;
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    usable_ = false;
    LogLine("cannot open " + file.string() + ": " + std::strerror(errno));
    return;
  }
  // Non-blocking: failure means another process holds the lock, and this one closes the file and
  // keeps none. The flock lasts while fd_ stays open, so it ends with the destructor or the
  // process.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    fd_ = fd;
    return;
  }
  ::close(fd);
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool SendToRunningInstance(const std::string& text) {
  if (text.size() > kMaxMessage) return false;
  const auto path = SocketPath();
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path needs room for the terminating zero, which the memcpy below copies too.
  if (InstanceFolder().empty() || path.native().size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.native().size() + 1);

  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The text goes with a 4-byte big-endian length in front.
  const auto n = static_cast<uint32_t>(text.size());
  // For example, a 300-byte text goes with 00 00 01 2C.
  const char header[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16),
                          static_cast<char>(n >> 8), static_cast<char>(n)};
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            WriteAll(fd, header, 4) && WriteAll(fd, text.data(), text.size());
  if (ok) {
    // Wait for the one-byte reply: the running instance has taken the text.
    pollfd p{fd, POLLIN, 0};
    char reply = 0;
    // True only once a reply byte arrives within 5 seconds; a refused or aborted connection, or a
    // timeout, gives false.
    ok = ::poll(&p, 1, kReplyTimeoutMs) == 1 && ::recv(fd, &reply, 1, 0) == 1;
  }
  ::close(fd);
  return ok;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &InstanceServer::AcceptConnection);
}

bool InstanceServer::Listen() {
  const auto dir = InstanceFolder();
  if (dir.empty()) return false;
  const QString path = QString::fromStdString(SocketPath().string());
  QLocalServer::removeServer(path);  // a stale socket of a process that died; we hold the lock
  if (!server_->listen(path)) {
    LogLine("cannot listen on " + path.toStdString() + ": " + server_->errorString().toStdString());
    return false;
  }
  return true;
}

void InstanceServer::AcceptConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // SO_PEERCRED gives the peer's uid; a failed query is refused like a stranger.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred,
                     &len) != 0 ||
        cred.uid != ::getuid()) {
      LogLine("refused an instance message from another user");
      socket->abort();
      continue;
    }
    // Read at once as well, since bytes that came before this connect may emit no further
    // readyRead.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadMessage(socket); });
    ReadMessage(socket);
  }
}

void InstanceServer::ReadMessage(QLocalSocket* socket) {
  if (socket->bytesAvailable() < 4) return;
  char header[4];
  // peek leaves the header buffered, so a message still arriving is read whole on a later
  // readyRead.
  socket->peek(header, 4);
  // The top byte widens to qint64 before its shift so a leading byte of 0x80 or more cannot
  // overflow int.
  const qint64 size = static_cast<qint64>(static_cast<uint8_t>(header[0])) << 24 |
                      static_cast<uint8_t>(header[1]) << 16 | static_cast<uint8_t>(header[2]) << 8 |
                      static_cast<uint8_t>(header[3]);
  if (size > kMaxMessage) {
    socket->abort();
    return;
  }
  if (socket->bytesAvailable() < 4 + size) return;
  socket->read(header, 4);
  const QString text = QString::fromUtf8(socket->read(size));
  // Dropping this object's connections keeps later bytes on the socket from being read as a second
  // message.
  socket->disconnect(this);  // one message per connection
  // This newline is the reply SendToRunningInstance waits for.
  socket->write("\n", 1);
  socket->flush();
  socket->disconnectFromServer();
  emit MessageReceived(text);
}

}  // namespace pixolet
