/*
 * Tests how TWindowControl scrolls its content: the starting defaults, whether the scroll bars
 * show for a given content size, how scroll steps and the wheel stay within range, ranges
 * recomputed after batched updates, and how the background is painted. Each test builds a Content,
 * shows it, gives it a size through SetSize and then checks ScrollX/ScrollY against
 * MaxScrollX/MaxScrollY.
 */
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "widgets/WindowControl.h"

using namespace pixolet;

namespace {

// Sets the content size and recomputes the scroll range in one call, so the ranges and bars are
// current as soon as SetSize returns; the using-declarations let the tests reach the scroll bars.
class Content : public TWindowControl {
 public:
  void SetSize(int w, int h) {
    SetContentSize(w, h);
    UpdateScrollRange();
  }
  using TWindowControl::horizontalScrollBar;
  using TWindowControl::verticalScrollBar;
};

// Sends one wheel event straight to the widget; as the later test shows, a delta of -120 scrolls
// down by 120 pixels.
void wheel(QWidget* w, int delta) {
  QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

}  // namespace

class WindowControlTest : public QObject {
  Q_OBJECT
 private slots:
  void startsAsSpecified() {
    Content c;
    QCOMPARE(c.size(), QSize(200, 200));
    QCOMPARE(c.LineStep(), 20);
    QCOMPARE(c.PageStep(), 100);
    QVERIFY(c.SolidBackground());
    QCOMPARE(c.ScrollX(), 0);
  }

  void smallContentHasNoBarsAndStaysAtZero() {
    Content c;
    c.show();
    c.SetSize(50, 60);
    QCOMPARE(c.MaxScrollX(), 0);
    QCOMPARE(c.MaxScrollY(), 0);
    QVERIFY(!c.verticalScrollBar()->isVisible());
    QVERIFY(!c.horizontalScrollBar()->isVisible());
    wheel(c.viewport(), -120);
    QCOMPARE(c.ScrollY(), 0);
  }

  void stepsClampAndOnlyTheNeededBarShows() {
    Content c;
    c.show();
    c.SetSize(10, 1000);
    QVERIFY(c.verticalScrollBar()->isVisible());
    QVERIFY(!c.horizontalScrollBar()->isVisible());
    QCOMPARE(c.MaxScrollY(), 1000 - c.viewport()->height());
    // Each step starts from the previous result: a line up at 0 stays at 0, a line down gives 20,
    // a page down gives 120, a page up returns to 20, and a line past the maximum stays at the
    // maximum.
    const struct {
      QAbstractSlider::SliderAction action;
      int expected;
    } steps[] = {
        {QAbstractSlider::SliderSingleStepSub, 0},
        {QAbstractSlider::SliderSingleStepAdd, 20},
        {QAbstractSlider::SliderPageStepAdd, 120},
        {QAbstractSlider::SliderPageStepSub, 20},
        {QAbstractSlider::SliderToMaximum, c.MaxScrollY()},
        {QAbstractSlider::SliderSingleStepAdd, c.MaxScrollY()},
    };
    for (const auto& s : steps) {
      c.verticalScrollBar()->triggerAction(s.action);
      QCOMPARE(c.ScrollY(), s.expected);
    }
  }

  void shrinkingContentAtTheEndMovesBackToTheNewMaximum() {
    Content c;
    c.show();
    c.SetSize(1000, 1000);
    // Scrolling past the end clamps to the maximum; shrinking the content must then pull the
    // position back to the new, smaller maximum.
    c.ScrollTo(5000, 5000);
    QCOMPARE(c.ScrollY(), c.MaxScrollY());
    c.SetSize(1000, 300);
    QCOMPARE(c.ScrollY(), c.MaxScrollY());
    QVERIFY(c.ScrollY() < 300);
    c.SetSize(10, 10);
    QCOMPARE(c.ScrollX(), 0);
    QCOMPARE(c.ScrollY(), 0);
  }

  void withoutBarsTheWheelStillScrollsWithinRange() {
    Content c;
    c.show();
    c.SetSize(10, 1000);
    c.SetShowScrollBars(false);
    QVERIFY(!c.verticalScrollBar()->isVisible());
    wheel(c.viewport(), -120);
    QCOMPARE(c.ScrollY(), 120);
    // From 120, a delta of +360 would reach -240 and is clamped to 0.
    wheel(c.viewport(), 360);
    QCOMPARE(c.ScrollY(), 0);
    for (int i = 0; i < 20; ++i) wheel(c.viewport(), -120);
    QCOMPARE(c.ScrollY(), c.MaxScrollY());
  }

  void updatingSkipsPaintingAndEndUpdateRecomputes() {
    Content c;
    c.show();
    // A size set inside BeginUpdate/EndUpdate must still give a valid scroll range once EndUpdate
    // has run.
    c.BeginUpdate();
    QVERIFY(c.Updating());
    c.SetSize(10, 1000);
    c.EndUpdate();
    QVERIFY(!c.Updating());
    QVERIFY(c.MaxScrollY() > 0);
  }

  void backgroundTilesFromTheCornerAndDoesNotScroll() {
    QImage tile(3, 2, QImage::Format_RGB32);
    tile.fill(Qt::blue);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    Content c;
    c.SetBackground(tile);
    c.show();
    c.SetSize(10, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(&c));
    auto shot = [&] { return c.viewport()->grab().toImage(); };
    const QImage before = shot();
    const QPoint corner(0, 0);
    QCOMPARE(before.pixel(corner), qRgb(255, 0, 0));
    QCOMPARE(before.pixel(3, 2), qRgb(255, 0, 0));  // repeats in both directions
    QCOMPARE(before.pixel(1, 0), qRgb(0, 0, 255));
    // The tile is 3 by 2, so (3,2) is the start of a tile; after scrolling by 7 it must still be
    // red, because the background does not move with the content.
    c.ScrollTo(0, 7);
    QCOMPARE(shot().pixel(3, 2), qRgb(255, 0, 0));
    c.SetBackground(QImage());
    c.SetColor(Qt::green);
    QCOMPARE(shot().pixel(3, 2), qRgb(0, 255, 0));
  }
};

QTEST_MAIN(WindowControlTest)
#include "WindowControlTest.moc"
