/*
 * Gives each main-window test a fresh home and default preferences, removes that home afterwards,
 * and offers helpers that make folders under it and show windows, waiting until they are exposed.
 */
#include "widget/app/FormMainFixture.h"

#include <QWidget>
#include <filesystem>

#include "app/FormMain.h"
#include "settings/Config.h"
#include "settings/RegStore.h"
#include "support/TestHome.h"

namespace pixolet::test {

void TFormMainFixture::init() {
  makeFreshHome();
  // Resets the shared preferences, so a setting one test changes does not reach the next.
  Config = TConfig();
}

void TFormMainFixture::cleanup() {
  removeFreshHome();
}

std::string TFormMainFixture::MakeDir(const std::string& name) {
  const std::filesystem::path dir = home() / name;
  std::filesystem::create_directories(dir);
  return dir.string();
}

void TFormMainFixture::ShowNormal(TFormMain& form, QSize size) {
  // The placement is stored before the window restores it, so it comes up unmaximized at this
  // size.
  RegWriteBool("FormMain", "Maximized", false);
  RegWriteInt("FormMain", "Width", size.width());
  RegWriteInt("FormMain", "Height", size.height());
  form.RestorePlacementAndShow();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
}

void TFormMainFixture::ShowAndWait(QWidget& window) {
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
}

}  // namespace pixolet::test
