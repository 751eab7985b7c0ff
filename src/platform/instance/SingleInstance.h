#pragma once
// One running Pixolet per user session.
//
// The first process takes an exclusive lock on "PIXOLET-PIXOLET-PIXOLET" in the runtime folder
// and listens on the local socket "PIXOLET-PIXOLET-PIXOLET.socket" beside it. A second process
// finds the lock taken, sends its text (a path, or an empty text) to the socket, waits until
// the first process has taken it, and exits. The runtime folder is private to the user (0700),
// and the server also refuses peers of another user.
//
// InstanceLock and SendToRunningInstance work before any Qt application object exists.
// InstanceServer lives on the user-interface thread; its signal arrives there.

#include <QObject>
#include <QString>
#include <filesystem>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace pixolet {

inline constexpr const char* kInstanceName = "PIXOLET-PIXOLET-PIXOLET";

class InstanceLock {
 public:
  // Tries to take the lock without waiting; held() tells whether this process is the first.
  InstanceLock();
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  bool Held() const { return fd_ >= 0 || !usable_; }
  // False when the runtime folder is unsafe or unusable: the process then runs on its own,
  // without hand-over.
  bool Usable() const { return usable_; }

 private:
  int fd_ = -1;
  bool usable_ = true;
};

// The private runtime folder; created 0700 if missing. Empty when it is not safe to use
// (not ours, or open to others).
std::filesystem::path InstanceFolder();

// Hands the text to the running instance and waits (up to a few seconds) for it to be taken.
// False when no instance answered (it may still be starting).
bool SendToRunningInstance(const std::string& text);

class InstanceServer : public QObject {
  Q_OBJECT
 public:
  explicit InstanceServer(QObject* parent = nullptr);
  // Starts listening; the caller must hold the InstanceLock. False when that failed.
  bool Listen();

 signals:
  // The text a second process sent (trimmed of nothing: the receiver applies its own rules).
  void MessageReceived(const QString& text);

 private:
  void AcceptConnection();
  void ReadMessage(QLocalSocket* socket);

  QLocalServer* server_;
};

}  // namespace pixolet
