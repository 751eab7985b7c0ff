// The screen saver kept off over a private session bus with a stand-in screen saver on it; with
// no screen saver there, nothing fails.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/desktop/ScreenSaverInhibit.h"
#include "support/TestHome.h"

using namespace pixolet;

namespace {

const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";

// Answers Inhibit with a new cookie and notes what it is asked.
class TFakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  QStringList Applications;
  QList<uint> Released;
  uint NextCookie = 41;
 public slots:
  uint Inhibit(const QString& application, const QString& reason) {
    Q_UNUSED(reason);
    Applications << application;
    return ++NextCookie;
  }
  void UnInhibit(uint cookie) { Released << cookie; }
};

}  // namespace

class ScreenSaverInhibitTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) QSKIP("dbus-daemon is not installed: no private bus to test on");
    // No service folders: no screen saver of this machine may be started by the bus.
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
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    server_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromUtf8(address), "fake screen saver"));
    QVERIFY(server_->isConnected());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
  }

  void cleanupTestCase() {
    server_.reset();
    QDBusConnection::disconnectFromBus("fake screen saver");
    bus_.kill();
    bus_.waitForFinished();
  }

  void init() { test::makeFreshHome(); }
  void cleanup() {
    server_->unregisterObject(kPath);
    server_->unregisterService(kService);
    test::removeFreshHome();
  }

  void inhibitedWhileHeldAndReleasedOnce() {
    TFakeScreenSaver saver;
    QVERIFY(server_->registerObject(kPath, &saver, QDBusConnection::ExportAllSlots));
    QVERIFY(server_->registerService(kService));
    {
      desktop::TScreenSaverInhibitor inhibitor;
      inhibitor.Inhibit("Pixolet", "Slideshow");
      inhibitor.Inhibit("Pixolet", "Slideshow");  // still one request
      QTRY_VERIFY(inhibitor.Inhibited());
      QCOMPARE(saver.Applications, QStringList{"Pixolet"});
      inhibitor.Release();
      QVERIFY(!inhibitor.Inhibited());
      QTRY_COMPARE(saver.Released, QList<uint>{42});
      // A second show asks again; the destructor gives it back.
      inhibitor.Inhibit("Pixolet", "Slideshow");
      QTRY_VERIFY(inhibitor.Inhibited());
    }
    QTRY_COMPARE(saver.Released, (QList<uint>{42, 43}));
  }

  // The show ended before the screen saver answered: the cookie goes back as it arrives.
  void aReleaseBeforeTheAnswerGivesTheCookieBack() {
    TFakeScreenSaver saver;
    QVERIFY(server_->registerObject(kPath, &saver, QDBusConnection::ExportAllSlots));
    QVERIFY(server_->registerService(kService));
    desktop::TScreenSaverInhibitor inhibitor;
    inhibitor.Inhibit("Pixolet", "Slideshow");
    inhibitor.Release();
    QTRY_COMPARE(saver.Released, QList<uint>{42});
    QVERIFY(!inhibitor.Inhibited());
  }

  void withoutAScreenSaverNothingFails() {
    desktop::TScreenSaverInhibitor inhibitor;
    inhibitor.Inhibit("Pixolet", "Slideshow");
    QTest::qWait(50);
    QVERIFY(!inhibitor.Inhibited());
    inhibitor.Release();
  }

 private:
  QTemporaryDir config_;
  QProcess bus_;
  std::unique_ptr<QDBusConnection> server_;
};

QTEST_GUILESS_MAIN(ScreenSaverInhibitTest)
#include "ScreenSaverInhibitTest.moc"
