#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/FormMain.h"
#include "settings/Config.h"
#include "settings/RegStore.h"
#include "support/TestHome.h"
#include "widget/app/FormMainFixture.h"

using namespace pixolet;

namespace {

// The offscreen platform has no notification area; this window behaves as on a desktop with one.
class FormWithTray : public TFormMain {
 protected:
  bool TrayAvailable() const override { return true; }
};

class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("boom in a handler");
    return QObject::event(e);
  }
};

}  // namespace

class FormMainTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  void placementIsRestoredAndSavedWithTheLastFolder() {
    RegWriteInt("FormMain", "Left", 40);
    RegWriteInt("FormMain", "Top", 30);
    const std::string pics = MakeDir("Pictures");
    {
      TFormMain form;
      ShowNormal(form, QSize(640, 480));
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
    QCOMPARE(RegReadInt("Main", "ThumbWidth", 0), 100);  // every preference was written
  }

  void missingFolderKeepsThePreviousOne() {
    Config.LastDir = MakeDir("Start");
    TFormMain form;
    form.OpenPath(Config.LastDir);
    form.OpenPath((test::home() / "gone" / "x.jpg").string());
    QCOMPARE(form.SelectedPath(), Config.LastDir);
  }

  void handOverOpensThePathAndLeavesTheTray() {
    FormWithTray form;
    ShowAndWait(form);
    form.HideToTray();
    QVERIFY(form.HiddenInTray());

    form.HandleInstanceMessage("");  // no path: a window in the notification area stays there
    QVERIFY(form.HiddenInTray());

    const std::string dir = MakeDir("My Photos");
    form.HandleInstanceMessage(QString::fromStdString("  \"" + dir + "\"  "));
    QVERIFY(!form.HiddenInTray());
    QVERIFY(form.isVisible());
    QCOMPARE(form.SelectedPath(), dir);
  }

  void minimiseAndCloseHideInTheTray() {
    FormWithTray form;
    ShowAndWait(form);
    form.showMinimized();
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
    QVERIFY(RegSectionExists("FormMain"));
  }

  void errorsInHandlersAreDiscardedAndLogged() {
    Thrower thrower;
    QEvent event(QEvent::User);
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
    std::ifstream log(test::home() / "pixolet" / "pixolet.log");
    std::string line;
    std::getline(log, line);
    QVERIFY2(line.find("boom in a handler") != std::string::npos, line.c_str());
  }
};

int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainTest>(argc, argv);
}

#include "FormMainTest.moc"
