#pragma once
// A private session bus for the tests that talk D-Bus: a dbus-daemon with no service folders, so
// no program of this machine is started by it, made this process's session bus, and a second
// connection on it that plays the service under test.

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace pixolet::test {

class TPrivateSessionBus {
 public:
  explicit TPrivateSessionBus(QString serverName) : name_(std::move(serverName)) {}
  ~TPrivateSessionBus() { Stop(); }

  static bool DaemonInstalled() { return !Daemon().isEmpty(); }

  // Starts the daemon and connects both sides; false when any step fails. Call it before the
  // first use of the session bus, which reads its address once.
  bool Start() {
    if (!config_.isValid()) return false;
    const QString config = config_.filePath("bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(
        "<busconfig><type>session</type><listen>unix:tmpdir=" + QFile::encodeName(config_.path()) +
        "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    bus_.start(Daemon(), {"--config-file=" + config, "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted() || !QTest::qWaitFor([this] { return bus_.canReadLine(); }, 10000))
      return false;
    const QByteArray address = bus_.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    server_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromUtf8(address), name_));
    return server_->isConnected() && QDBusConnection::sessionBus().isConnected();
  }

  void Stop() {
    if (!server_) return;
    server_.reset();
    QDBusConnection::disconnectFromBus(name_);
    bus_.kill();
    bus_.waitForFinished();
  }

  // The connection of the service under test.
  QDBusConnection& Server() { return *server_; }

 private:
  static QString Daemon() { return QStandardPaths::findExecutable("dbus-daemon"); }

  QString name_;
  QTemporaryDir config_;
  QProcess bus_;
  std::unique_ptr<QDBusConnection> server_;
};

}  // namespace pixolet::test
