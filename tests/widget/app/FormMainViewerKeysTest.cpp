// The keys users of image viewers expect, in the image viewer and the thumbnail view: the next
// and previous file, full screen, the picture's own size and the scale steps.

#include <QComboBox>
#include <QStackedWidget>
#include <QTest>
#include <filesystem>

#include "Graphs/Viewers/ZImageView.h"
#include "app/FormMain.h"
#include "app/ImageToolsStrip.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "platform/graphics/Bitmap.h"
#include "support/TestHome.h"
#include "widget/app/FormMainFixture.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

std::string makePicture(const std::string& name, int width, int height) {
  const fs::path file = test::home() / name;
  fs::create_directories(file.parent_path());
  TBitmap picture;
  picture.SetSize(width, height);
  picture.SaveToFile(file);
  return file.string();
}

// Opens the file in a shown window and waits until its folder is listed.
void open(TFormMain& form, const std::string& file) {
  form.OpenPath(file);
  QTRY_VERIFY_WITH_TIMEOUT(form.ThumbView()->ScanComplete(), 30000);
  QCOMPARE(form.CurrentFile(), file);
}

QString scaleText(TFormMain& form) {
  return form.Viewers()->ImageToolsPages()->findChild<QComboBox*>("ScaleBox_cb")->currentText();
}

}  // namespace

class FormMainViewerKeysTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  void spaceAndBackspaceStepThroughTheFolder() {
    const std::string a = makePicture("Pics/a.bmp", 30, 20);
    const std::string b = makePicture("Pics/b.bmp", 30, 20);
    const std::string c = makePicture("Pics/c.bmp", 30, 20);
    MakeDir("Pics/sub");
    TFormMain form;
    ShowNormal(form, {900, 700});
    open(form, a);
    QWidget* viewer = form.Viewers()->ZoomView();
    const std::pair<Qt::Key, std::string> inViewer[] = {
        {Qt::Key_Space, b},  {Qt::Key_PageDown, c},  {Qt::Key_PageDown, c},
        {Qt::Key_PageUp, b}, {Qt::Key_Backspace, a}, {Qt::Key_Backspace, a},
    };
    for (const auto& [key, file] : inViewer) {
      QTest::keyClick(viewer, key);
      QCOMPARE(form.CurrentFile(), file);
      QCOMPARE(form.Viewers()->ZoomView()->FileName(), file);
    }
    QTest::keyClick(form.ThumbView(), Qt::Key_Space);
    QCOMPARE(form.CurrentFile(), b);
  }

  void f11ShowsTheViewerFullScreenAndEscapeLeaves() {
    const std::string a = makePicture("Pics/a.bmp", 1600, 1200);
    TFormMain form;
    ShowNormal(form, {900, 700});
    open(form, a);
    TZImageView* viewer = form.Viewers()->ZoomView();
    const int docked = viewer->Picture().Width();
    auto* stack = qobject_cast<QStackedWidget*>(form.Viewers()->centralWidget());
    QTest::keyClick(form.ThumbView(), Qt::Key_F11);
    QWidget* screen = viewer->window();
    QVERIFY(screen != &form);
    QTRY_VERIFY(screen->isFullScreen());
    // Fitted to the screen, not to the panel.
    QTRY_VERIFY(viewer->Picture().Width() > docked);
    QCOMPARE(stack->count(), 3);  // the viewers keep their places
    QTest::keyClick(viewer, Qt::Key_Escape);
    QCOMPARE(viewer->window(), &form);
    QCOMPARE(stack->currentWidget(), viewer);
    QVERIFY(!screen->isVisible());
    QTRY_COMPARE(viewer->Picture().Width(), docked);
    // F11 again, from the viewer this time, goes both ways.
    QTest::keyClick(viewer, Qt::Key_F11);
    QVERIFY(viewer->window() != &form);
    QTest::keyClick(viewer, Qt::Key_F11);
    QCOMPARE(viewer->window(), &form);
    // Escape outside full screen is left to the others.
    QTest::keyClick(viewer, Qt::Key_Escape);
    QCOMPARE(viewer->window(), &form);
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->DetailPending(), 30000);
  }

  void oneAndCtrlKeysSetTheScale() {
    const std::string a = makePicture("Pics/a.bmp", 1000, 800);
    TFormMain form;
    ShowNormal(form, {900, 700});
    open(form, a);
    TZImageView* viewer = form.Viewers()->ZoomView();
    // Fitted into the panel.
    QCOMPARE(viewer->ScalePercent(), 0);
    const double fitted = viewer->ShownPercent();
    QVERIFY(fitted < 100);
    // From the fitted size, the next larger item of the list.
    QTest::keyClick(viewer, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(viewer->ScalePercent() > fitted);
    QCOMPARE(scaleText(form), QString("%1 %").arg(viewer->ScalePercent()));
    const std::pair<QKeyCombination, int> steps[] = {
        {Qt::Key_1, 100},
        {Qt::ControlModifier | Qt::Key_Minus, 80},
        {Qt::ControlModifier | Qt::Key_Minus, 60},
        {Qt::ControlModifier | Qt::Key_Equal, 80},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Plus, 100},
        {Qt::ControlModifier | Qt::Key_Plus, 150},
        {Qt::ControlModifier | Qt::Key_0, 100},
    };
    for (auto [keys, percent] : steps) {
      QTest::keyClick(form.ThumbView(), keys.key(), keys.keyboardModifiers());
      QCOMPARE(viewer->ScalePercent(), percent);
      QCOMPARE(viewer->Picture().Width(), 1000 * percent / 100);
      QCOMPARE(scaleText(form), QString("%1 %").arg(percent));
    }
    // The smallest item is the end.
    for (int i = 0; i < 8; ++i) QTest::keyClick(viewer, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(viewer->ScalePercent(), 10);
    QTRY_VERIFY_WITH_TIMEOUT(!viewer->DetailPending(), 30000);
  }
};

int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainViewerKeysTest>(argc, argv);
}

#include "FormMainViewerKeysTest.moc"
