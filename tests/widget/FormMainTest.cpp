/*
 * Widget tests for the main window under a real TApplication. Each slot starts with a fresh home
 * directory and a default Config, so settings written by one slot never reach another. They cover
 * restoring and saving the window's placement and the last folder, opening paths, and path
 * messages from another instance. They also cover hiding to and showing from the notification
 * area, and logging exceptions thrown in event handlers.
 */
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/Application.h"
#include "app/FormMain.h"
#include "settings/Config.h"
#include "settings/RegStore.h"
#include "support/TestHome.h"

using namespace pixolet;

namespace {

// The offscreen platform has no notification area; this window behaves as on a desktop with one.
class FormWithTray : public TFormMain {
 protected:
  // Reports a notification area even where the platform has none, so the hiding paths can run.
  bool TrayAvailable() const override { return true; }
};

std::string makeDir(const char* name) {
  const auto dir = test::home() / name;
  std::filesystem::create_directories(dir);
  return dir.string();
}

class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    // Only QEvent::User throws; every other event goes to the base class.
    if (e->type() == QEvent::User) throw std::runtime_error("boom in a handler");
    return QObject::event(e);
  }
};

}  // namespace

class FormMainTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    test::makeFreshHome();
    // Resets the global settings object so that values from an earlier slot do not carry over.
    Config = TConfig();
  }
  void cleanup() { test::removeFreshHome(); }

  void placementIsRestoredAndSavedWithTheLastFolder() {
    RegWriteBool("FormMain", "Maximized", false);
    RegWriteInt("FormMain", "Left", 40);
    RegWriteInt("FormMain", "Top", 30);
    RegWriteInt("FormMain", "Width", 640);
    RegWriteInt("FormMain", "Height", 480);
    const std::string pics = makeDir("Pictures");
    {
      // The inner scope destroys the form before the settings are read below.
      TFormMain form;
      form.RestorePlacementAndShow();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      QCOMPARE(form.size(), QSize(640, 480));
      form.OpenPath(pics + "/photo.jpg");
      QCOMPARE(form.SelectedPath(), pics);
      QCOMPARE(form.CurrentFile(), pics + "/photo.jpg");
      form.resize(700, 500);
      form.Exit();
    }
    QCOMPARE(RegReadStr("Main", "LastDir", ""), pics);
    QCOMPARE(RegReadInt("FormMain", "Width", 0), 700);
    QCOMPARE(RegReadBool("FormMain", "Maximized", true), false);
    // ThumbWidth is never set here, so reading its default proves that every preference is
    // written, not only the placement.
    QCOMPARE(RegReadInt("Main", "ThumbWidth", 0), 100);  // every preference was written
  }

  void missingFolderKeepsThePreviousOne() {
    Config.LastDir = makeDir("Start");
    TFormMain form;
    form.OpenPath(Config.LastDir);
    // The missing folder leaves the selected folder unchanged.
    form.OpenPath((test::home() / "gone" / "x.jpg").string());
    QCOMPARE(form.SelectedPath(), Config.LastDir);
  }

  void handOverOpensThePathAndLeavesTheTray() {
    FormWithTray form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.HideToTray();
    QVERIFY(form.HiddenInTray());

    form.HandleInstanceMessage("");  // no path: a window in the notification area stays there
    QVERIFY(form.HiddenInTray());

    const std::string dir = makeDir("My Photos");
    // Surrounding spaces and quotes are removed before the path is opened.
    form.HandleInstanceMessage(QString::fromStdString("  \"" + dir + "\"  "));
    QVERIFY(!form.HiddenInTray());
    QVERIFY(form.isVisible());
    QCOMPARE(form.SelectedPath(), dir);
  }

  void minimiseAndCloseHideInTheTray() {
    FormWithTray form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.showMinimized();
    // Hiding follows the minimise asynchronously, so the check polls.
    QTRY_VERIFY(form.HiddenInTray());
    form.ShowFromTray();
    QVERIFY(form.isVisible());

    Config.HideOnClose = true;
    form.close();
    QTRY_VERIFY(form.HiddenInTray());
    QVERIFY(!RegSectionExists("FormMain"));  // hiding saves nothing

    Config.HideOnClose = false;
    form.ShowFromTray();
    form.close();
    QVERIFY(!form.isVisible());
    // A real close without HideOnClose saves the placement section.
    QVERIFY(RegSectionExists("FormMain"));
  }

  void errorsInHandlersAreDiscardedAndLogged() {
    Thrower thrower;
    QEvent event(QEvent::User);
    // The handler's exception does not escape sendEvent; the event counts as unhandled and its
    // message is the first line of the log.
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
    std::ifstream log(test::home() / "pixolet" / "pixolet.log");
    std::string line;
    std::getline(log, line);
    QVERIFY2(line.find("boom in a handler") != std::string::npos, line.c_str());
  }
};

int main(int argc, char** argv) {
  // TApplication is built by hand, instead of through QTEST_MAIN, so that the tests run under the
  // program's own application object.
  TApplication app(argc, argv);
  FormMainTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "FormMainTest.moc"
