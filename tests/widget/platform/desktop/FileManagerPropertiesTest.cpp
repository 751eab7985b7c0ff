// The properties window of the desktop's file manager, asked for over a private session bus
// with a stand-in file manager on it; without one, the fallback runs.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

#include "platform/desktop/FileManagerProperties.h"
#include "support/PrivateSessionBus.h"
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
    if (!test::TPrivateSessionBus::DaemonInstalled())
      QSKIP("dbus-daemon is not installed: no private bus to test on");
    QVERIFY(bus_.Start());
  }

  void cleanupTestCase() { bus_.Stop(); }

  void init() { test::makeFreshHome(); }
  void cleanup() {
    bus_.Server().unregisterObject("/org/freedesktop/FileManager1");
    bus_.Server().unregisterService(kService);
    test::removeFreshHome();
  }

  // The file manager is asked with the item's URI (any byte of the name survives it); our own
  // dialog is not shown.
  void theFileManagerIsAsked() {
    TFakeFileManager manager;
    QVERIFY(bus_.Server().registerObject("/org/freedesktop/FileManager1", &manager,
                                         QDBusConnection::ExportAllSlots));
    QVERIFY(bus_.Server().registerService(kService));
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
    QVERIFY(bus_.Server().registerObject("/org/freedesktop/FileManager1", &old,
                                         QDBusConnection::ExportAllSlots));
    QVERIFY(bus_.Server().registerService(kService));
    desktop::ShowItemProperties("/tmp/x", &context, [&] { ++fellBack; });
    QTRY_COMPARE(fellBack, 2);
  }

  // The window that asked is gone before the answer: nothing runs.
  void nothingRunsAfterTheContextIsGone() {
    TOldFileManager old;
    QVERIFY(bus_.Server().registerObject("/org/freedesktop/FileManager1", &old,
                                         QDBusConnection::ExportAllSlots));
    QVERIFY(bus_.Server().registerService(kService));
    bool fellBack = false;
    {
      QObject context;
      desktop::ShowItemProperties("/tmp/x", &context, [&] { fellBack = true; });
    }
    QTest::qWait(200);
    QVERIFY(!fellBack);
  }

 private:
  test::TPrivateSessionBus bus_{"fake file manager"};
};

QTEST_GUILESS_MAIN(FileManagerPropertiesTest)
#include "FileManagerPropertiesTest.moc"
