// The screen saver kept off over a private session bus with a stand-in screen saver on it; with
// no screen saver there, nothing fails.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTest>

#include "platform/desktop/ScreenSaverInhibit.h"
#include "support/PrivateSessionBus.h"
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
    if (!test::TPrivateSessionBus::DaemonInstalled())
      QSKIP("dbus-daemon is not installed: no private bus to test on");
    QVERIFY(bus_.Start());
  }

  void cleanupTestCase() { bus_.Stop(); }

  void init() { test::makeFreshHome(); }
  void cleanup() {
    bus_.Server().unregisterObject(kPath);
    bus_.Server().unregisterService(kService);
    test::removeFreshHome();
  }

  void inhibitedWhileHeldAndReleasedOnce() {
    TFakeScreenSaver saver;
    QVERIFY(bus_.Server().registerObject(kPath, &saver, QDBusConnection::ExportAllSlots));
    QVERIFY(bus_.Server().registerService(kService));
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
    QVERIFY(bus_.Server().registerObject(kPath, &saver, QDBusConnection::ExportAllSlots));
    QVERIFY(bus_.Server().registerService(kService));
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
  test::TPrivateSessionBus bus_{"fake screen saver"};
};

QTEST_GUILESS_MAIN(ScreenSaverInhibitTest)
#include "ScreenSaverInhibitTest.moc"
