// The before/after preview: its layout, the list and its buttons, the process, what closing
// forgets, and zooming and scrolling both panes together.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/FormBeforeAfter.h"
#include "tools/ZoomPane.h"

using namespace pixolet;

namespace {

// Writes a flat w by h picture in one colour into the test home under name and returns its full
// path.
std::string MakeBmp(const std::string& name, int w, int h, TRGBQuad colour) {
  const auto file = test::home() / name;
  test::FlatPicture(w, h, colour).SaveToFile(file);
  return file.string();
}

// Halves the picture: the process of these tests.
void Halve(const std::string&, const TBitmap& source, TBitmap& result) {
  // Only the size changes, halved with integer division: 40×30 becomes 20×15 and 1200×900 becomes
  // 600×450; the file name is ignored.
  result.SetSize(source.Width() / 2, source.Height() / 2);
}

}  // namespace

class FormBeforeAfterTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void panesShareTheClientAsLaidDown() {
    TFormBeforeAfter form;
    QCOMPARE(form.windowTitle(), QString("Preview"));
    form.resize(624, 485);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // At 624 wide the panes split the width with 8-pixel margins and gap (8 + 300 + 8 + 300 + 8 =
    // 624) and start 24 from the top; at 725 the split is 8 + 350 + 8 + 350 with 9 left over, and
    // each pane's height stays the window's less 85.
    QCOMPARE(form.Before()->geometry(), QRect(8, 24, 300, 400));
    QCOMPARE(form.After()->geometry(), QRect(316, 24, 300, 400));
    form.resize(725, 400);
    QCOMPARE(form.Before()->geometry(), QRect(8, 24, 350, 315));
    QCOMPARE(form.After()->geometry(), QRect(366, 24, 350, 315));
    QCOMPARE(form.Before()->Color(), QColor(Qt::white));
    form.done(0);
  }

  void emptyListDisablesTheButtons() {
    TFormBeforeAfter form;
    // A process with no files: both arrow buttons are off, the file label shows only its prefix
    // and both panes stay empty.
    form.SetProcess("Lanczos3 Filter", Halve);
    form.show();
    QVERIFY(!form.PrevButton()->isEnabled());
    QVERIFY(!form.NextButton()->isEnabled());
    QCOMPARE(form.FileLabel()->text(), QString("Filename:"));
    QCOMPARE(form.ProcessLabel()->text(), QString("Process: Lanczos3 Filter"));
    QVERIFY(form.Before()->Picture().Empty());
    QVERIFY(form.After()->Picture().Empty());
    form.done(0);
  }

  void walksTheListShowingBeforeAndAfter() {
    const std::string a = MakeBmp("a.bmp", 40, 30, {0, 0, 255, 0});
    test::writeFile("notes.txt", "no picture");
    const std::string txt = (test::home() / "notes.txt").string();
    const std::string c = MakeBmp("c.bmp", 20, 10, {255, 0, 0, 0});
    TFormBeforeAfter form;
    // The middle entry is a text file, so the walk passes a file with no picture reader between
    // two pictures.
    form.SetFiles({a, txt, c});
    form.SetProcess("Halve", Halve);
    form.show();
    QCOMPARE(form.ItemIndex(), 0);
    QCOMPARE(form.FileLabel()->text(), QString::fromStdString("Filename: " + a));
    QCOMPARE(form.Before()->Picture().Width(), 40);
    // The After pane shows the process applied: Halve turns the 40-wide picture into 20.
    QCOMPARE(form.After()->Picture().Width(), 20);
    QVERIFY(!form.PrevButton()->isEnabled());
    QVERIFY(form.NextButton()->isEnabled());

    QTest::mouseClick(form.NextButton(), Qt::LeftButton);  // no reader: both panes clear
    QCOMPARE(form.ItemIndex(), 1);
    QCOMPARE(form.FileLabel()->text(), QString::fromStdString("Filename: " + txt));
    QVERIFY(form.Before()->Picture().Empty());
    QVERIFY(form.After()->Picture().Empty());
    QVERIFY(form.PrevButton()->isEnabled());

    QTest::mouseClick(form.NextButton(), Qt::LeftButton);
    QCOMPARE(form.ItemIndex(), 2);
    // c.bmp is 20 wide, so 10 once halved; as the last entry in the list it turns Next off.
    QCOMPARE(form.After()->Picture().Width(), 10);
    QVERIFY(!form.NextButton()->isEnabled());
    form.ShowItem(3);  // beyond the list: nothing happens
    QCOMPARE(form.ItemIndex(), 2);
    QTest::mouseClick(form.PrevButton(), Qt::LeftButton);
    QCOMPARE(form.ItemIndex(), 1);

    // Closing empties both panes and forgets the process: shown again without one, the right
    // pane shows the picture unchanged.
    form.done(0);
    // done(0) clears both panes at once, before any further event runs.
    QVERIFY(form.Before()->Picture().Empty());
    QVERIFY(form.After()->Picture().Empty());
    // Execute runs modally, so the check is queued to run inside its loop; the width 40 shows that
    // it starts again from a.bmp, not from the index Prev left, and that without a process the
    // picture is shown unchanged.
    QTimer::singleShot(0, &form, [&] {
      QCOMPARE(form.After()->Picture().Width(), 40);
      form.done(0);
    });
    form.Execute();
  }

  void zoomsAndScrollsBothPanesTogether() {
    const std::string big = MakeBmp("big.bmp", 1200, 900, {10, 20, 30, 0});
    TFormBeforeAfter form;
    form.SetFiles({big});
    form.SetProcess("Halve", Halve);
    form.resize(624, 485);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Fitted: reduced into the pane, never enlarged.
    QCOMPARE(form.ZoomBox()->currentText(), QString("Fit"));
    // Fit scales the 1200-wide picture to the viewport width, so its scale is at most 300/1200 =
    // 0.25; the After pane's 600-wide picture fills the same width at its own scale.
    const int client = form.Before()->viewport()->width();  // the pane less its frame
    QVERIFY(client > 290 && client <= 300);
    QVERIFY(form.Before()->Scale() < 0.26);
    QCOMPARE(form.Before()->ContentWidth(), client);
    QCOMPARE(form.After()->ContentWidth(), client);

    // At 200% each pane doubles its own picture, 1200 to 2400 and 600 to 1200, so the content
    // widths differ and scrolling is compared as shares, not pixels.
    form.ZoomBox()->setCurrentIndex(form.ZoomBox()->findText("200%"));
    QCOMPARE(form.Before()->Zoom(), 200);
    QCOMPARE(form.After()->Zoom(), 200);
    QCOMPARE(form.Before()->ContentWidth(), 2400);
    QCOMPARE(form.After()->ContentWidth(), 1200);

    // Dragging one pane moves the other to the same part of its picture.
    QWidget* viewport = form.Before()->viewport();
    // Dragging from (200,200) to (100,150) moves the content by 100 across and 50 down, so the
    // offsets from the top-left start become 100 and 50.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(viewport, QPoint(100, 150));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 150));
    QCOMPARE(form.Before()->ScrollX(), 100);
    QCOMPARE(form.Before()->ScrollY(), 50);
    // The After pane's shares must match within 0.01, which allows for rounding because its
    // content is half the size.
    QVERIFY(qAbs(form.After()->ScrollShareX() - form.Before()->ScrollShareX()) < 0.01);
    QVERIFY(qAbs(form.After()->ScrollShareY() - form.Before()->ScrollShareY()) < 0.01);

    // Ctrl with the wheel steps the zoom for both.
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // One wheel notch back (delta -120) with Ctrl held takes the shared zoom box from 200% to
    // 100%, and both panes follow it.
    QCoreApplication::sendEvent(viewport, &wheel);
    QCOMPARE(form.ZoomBox()->currentText(), QString("100%"));
    QCOMPARE(form.After()->Zoom(), 100);
    form.done(0);
  }
};

QTEST_MAIN(FormBeforeAfterTest)
#include "FormBeforeAfterTest.moc"
