// The slideshow window as a user runs it: started from the Slideshow action, automatic advance,
// stepping with the keys and the mouse, damaged files skipped, and Escape.

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "settings/Config.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/ToolActions.h"
#include "tools/slideshow/FormSlideshow.h"
#include "tools/slideshow/SlideShow.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

std::string Picture(const char* name, uint8_t shade) {
  const fs::path file = test::home() / name;
  test::FlatPicture(64, 48, {shade, shade, shade, 0}).SaveToFile(file);
  return file.string();
}

std::string Damaged(const char* name) {
  return test::writeFile(name, "\xFF\xD8\xFF\xE0 damaged").string();
}

// The show's quick variant: no pause between frames, sequential transitions from 1 on.
void MakeQuick(TFormSlideshow& form, std::vector<std::string> files) {
  form.Files = std::move(files);
  form.Show()->FrameMilliseconds = 0;
  form.EffectOpt = 2;
  form.EffectRandom = false;
  form.Automatic = true;
  form.SetInterval(60);
}

}  // namespace

class FormSlideshowTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void keysStepSkipDamagedFilesAndEscapeLeaves() {
    TFormSlideshow form;
    MakeQuick(form,
              {Picture("a.bmp", 10), Picture("b.bmp", 20), Damaged("c.jpg"), Picture("d.bmp", 40)});
    form.Start(nullptr);
    QTRY_COMPARE(form.Index(), 0);
    QVERIFY(form.isFullScreen());
    QVERIFY(form.Timer().isActive());
    // From black with the first transition, in ten frames at the default quality.
    QCOMPARE(form.Show()->Surface().Style, 1);
    QCOMPARE(form.Show()->FramesShown(), 10);

    QTest::keyClick(&form, Qt::Key_Space);  // Space keeps the automatic advance
    QCOMPARE(form.Index(), 1);
    QCOMPARE(form.Show()->Surface().Style, 2);
    QVERIFY(form.Automatic);
    QVERIFY(form.Timer().isActive());

    QTest::keyClick(&form, Qt::Key_Right);  // skips the damaged file; Right stops the timer
    QCOMPARE(form.Index(), 3);
    QVERIFY(!form.Automatic);
    QVERIFY(!form.Timer().isActive());
    QCOMPARE(form.Show()->Surface().Picture().PixelColor(0, 0).rgbRed, 40);

    QTest::keyClick(&form, Qt::Key_Down);  // wraps
    QCOMPARE(form.Index(), 0);
    QTest::keyClick(&form, Qt::Key_Left);
    QCOMPARE(form.Index(), 3);
    QTest::keyClick(&form, Qt::Key_PageUp);  // skips backwards too
    QCOMPARE(form.Index(), 1);
    QTest::keyClick(&form, Qt::Key_End);
    QCOMPARE(form.Index(), 3);
    QTest::keyClick(&form, Qt::Key_Home);
    QCOMPARE(form.Index(), 0);
    QTest::mouseClick(form.Show(), Qt::LeftButton);
    QCOMPARE(form.Index(), 1);

    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QVERIFY(form.Show()->Surface().Picture().Empty());
    QVERIFY(!form.NothingShown());
  }

  void homeAndEndOnADamagedFileLeaveTheScreen() {
    TFormSlideshow form;
    MakeQuick(form, {Picture("a.bmp", 10), Damaged("b.jpg")});
    form.Start(nullptr);
    QTRY_COMPARE(form.Index(), 0);
    QTest::keyClick(&form, Qt::Key_End);
    QCOMPARE(form.Index(), 0);
    QCOMPARE(form.Show()->Surface().Picture().PixelColor(0, 0).rgbRed, 10);
    form.close();
  }

  void theTimerAdvancesAndTransitionsCycleThroughNone() {
    TFormSlideshow form;
    MakeQuick(form, {Picture("a.bmp", 10), Picture("b.bmp", 20)});
    form.SetInterval(1);
    form.Show()->Surface().Style = 149;  // kept from an earlier show
    form.Start(nullptr);
    QTRY_COMPARE(form.Index(), 0);
    QCOMPARE(form.Show()->Surface().Style, 150);
    QTRY_COMPARE_WITH_TIMEOUT(form.Index(), 1, 10000);
    QCOMPARE(form.Show()->Surface().Style, 0);  // one picture without a transition
    QCOMPARE(form.Show()->FramesShown(), 0);
    form.close();
  }

  void aListOfDamagedFilesEndsTheShow() {
    TFormSlideshow form;
    MakeQuick(form, {Damaged("a.jpg"), Damaged("b.png")});
    form.Start(nullptr);
    QTRY_VERIFY(!form.isVisible());
    QVERIFY(form.NothingShown());
  }

  void theActionRefusesAnEmptyList() {
    TActionSlideshow action;
    QVERIFY(action.Built());
    QString text;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      text = box->text();
      QCOMPARE(box->icon(), QMessageBox::Critical);
      box->done(QMessageBox::Ok);
    });
    action.Execute({});
    QCOMPARE(text, QString("Nothing to slideshow. Please specify one or more image files first."));
    QVERIFY(!action.Form());
  }

  // The action copies the settings in, shows the window modally and returns when it closes.
  void theActionRunsTheShowWithTheSettings() {
    Config = TConfig::Defaults();
    Config.SlideAutomatic = false;
    Config.SlideQuality = 4;
    Config.SlideStretch = true;
    Config.SlideEffectOpt = 1;
    Config.SlideEffectRandom = false;
    Config.SlideEffectSel = {0};  // "nothing selected" as stored: every transition instead
    TActionSlideshow action;
    int index = -2;
    int frames = -1;
    QTimer::singleShot(0, [&] {
      TFormSlideshow* form = action.Form();
      QVERIFY(form);
      QTRY_COMPARE(form->Index(), 0);
      index = form->Index();
      frames = form->Show()->FramesShown();
      QVERIFY(!form->Timer().isActive());
      QCOMPARE(form->EffectOpt, 2);
      QCOMPARE(form->Show()->Surface().Scale(), 1.0f);
      QVERIFY(form->Show()->Surface().StretchIfSmaller);
      QTest::keyClick(form, Qt::Key_Escape);
    });
    action.Execute({Picture("a.bmp", 10)});
    QCOMPARE(index, 0);
    QCOMPARE(frames, 5);  // quality 4: five frames
    QVERIFY(!action.Form()->isVisible());
  }
};

QTEST_MAIN(FormSlideshowTest)
#include "FormSlideshowTest.moc"
