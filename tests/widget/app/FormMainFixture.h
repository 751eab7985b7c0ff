#pragma once
// What the main window's tests share: each test starts as on a first start (an empty home and
// the default preferences), and the program runs under the application object the window has
// in use. A test class derives from TFormMainFixture and main() calls RunFormMainTest.

#include <QObject>
#include <QSize>
#include <QTest>
#include <string>

#include "app/Application.h"

class QWidget;

namespace pixolet {
class TFormMain;
}

namespace pixolet::test {

class TFormMainFixture : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();

 protected:
  // A folder below the test's home, created; its path.
  static std::string MakeDir(const std::string& name);
  // Shows the window where its saved placement puts it, not maximized and of the given size,
  // once it is on screen.
  static void ShowNormal(TFormMain& form, QSize size);
  // Shows a window and waits until it is on screen.
  static void ShowAndWait(QWidget& window);
};

// Runs the test class as the program runs its window: under TApplication, whose error handler
// the window relies on.
template <class Test>
int RunFormMainTest(int argc, char** argv) {
  TApplication app(argc, argv);
  Test test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace pixolet::test
