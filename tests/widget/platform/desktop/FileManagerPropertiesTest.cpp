// The properties window of the desktop's file manager, asked for over a private session bus
// with a stand-in file manager on it; without one, the fallback runs.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/desktop/FileManagerProperties.h"
#include "support/TestHome.h"

using namespace pixolet;

namespace {

const char kService[] = "org.freedesktop.FileManager1";

// A file manager that answers ShowItemProperties by noting what it was asked.
class TFakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
 public:
  QStringList Asked;
 public slots:
  void ShowItemProperties(const QStringList& uris, const QString& startupId) {
    Q_UNUSED(startupId);
    Asked += uris;
  }
};

// One that knows no such method: every call fails.
class TOldFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
};

}  // namespace

class FileManagerPropertiesTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) QSKIP("dbus-daemon is not installed: no private bus to test on");
    // No service folders: no file manager of this machine may be started by the bus.
    QVERIFY(config_.isValid());
    const QString config = config_.filePath("bus.conf");
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "<busconfig><type>session</type><listen>unix:tmpdir=" + QFile::encodeName(config_.path()) +
        "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    bus_.start(daemon, {"--config-file=" + config, "--nofork", "--print-address=1"});
    QVERIFY(bus_.waitForStarted());
    QTRY_VERIFY(bus_.canReadLine());
    const QByteArray address = bus_.readLine().trimmed();
    // Before the first use of the session bus, which reads it once.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    server_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromUtf8(address), "fake file manager"));
    QVERIFY(server_->isConnected());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
  }

  void cleanupTestCase() {
    server_.reset();
    QDBusConnection::disconnectFromBus("fake file manager");
    bus_.kill();
    bus_.waitForFinished();
  }

  void init() { test::makeFreshHome(); }
  void cleanup() {
    server_->unregisterObject("/org/freedesktop/FileManager1");
    server_->unregisterService(kService);
    test::removeFreshHome();
  }

  // The file manager is asked with the item's URI (any byte of the name survives it); our own
  // dialog is not shown.
  void theFileManagerIsAsked() {
    TFakeFileManager manager;
    QVERIFY(server_->registerObject("/org/freedesktop/FileManager1", &manager,
                                    QDBusConnection::ExportAllSlots));
    QVERIFY(server_->registerService(kService));
    QObject context;
    bool fellBack = false;
    desktop::ShowItemProperties("/tmp/a b/\xC3\xA9t\xC3\xA9 \xFF.jpg", &context,
                                [&] { fellBack = true; });
    QTRY_COMPARE(manager.Asked, QStringList{"file:///tmp/a%20b/%C3%A9t%C3%A9%20%FF.jpg"});
    QTest::qWait(50);
    QVERIFY(!fellBack);
  }

  void noFileManagerOrAFailedCallFallsBack() {
    QObject context;
    int fellBack = 0;
    desktop::ShowItemProperties("/tmp/x", &context, [&] { ++fellBack; });
    QCOMPARE(fellBack, 1);  // nobody has the name: at once

    TOldFileManager old;
    QVERIFY(server_->registerObject("/org/freedesktop/FileManager1", &old,
                                    QDBusConnection::ExportAllSlots));
    QVERIFY(server_->registerService(kService));
    desktop::ShowItemProperties("/tmp/x", &context, [&] { ++fellBack; });
    QTRY_COMPARE(fellBack, 2);
  }

  // The window that asked is gone before the answer: nothing runs.
  void nothingRunsAfterTheContextIsGone() {
    TOldFileManager old;
    QVERIFY(server_->registerObject("/org/freedesktop/FileManager1", &old,
                                    QDBusConnection::ExportAllSlots));
    QVERIFY(server_->registerService(kService));
    bool fellBack = false;
    {
      QObject context;
      desktop::ShowItemProperties("/tmp/x", &context, [&] { fellBack = true; });
    }
    QTest::qWait(200);
    QVERIFY(!fellBack);
  }

 private:
  QTemporaryDir config_;
  QProcess bus_;
  std::unique_ptr<QDBusConnection> server_;
};

QTEST_GUILESS_MAIN(FileManagerPropertiesTest)
#include "FileManagerPropertiesTest.moc"
