// The main window's docking layout: the first-start layout, the site updates, saving and
// restoring the panels and sites, "/CLEAR", and the hexadecimal site data.

#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "app/CommandLine.h"
#include "app/DockGrabber.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "app/MainLayout.h"
#include "app/ViewerPanel.h"
#include "settings/Config.h"
#include "settings/RegStore.h"
#include "widget/app/FormMainFixture.h"

using namespace pixolet;

namespace {

const QSize kWindow(900, 700);

void expectFirstStartLayout(TFormMain& form) {
  TMainLayout* l = form.Layout();
  QCOMPARE(l->SiteOf(form.PanelFolders()), int(dsLeft));
  QCOMPARE(l->SiteOf(form.PanelViewer()), int(dsRight));
  QCOMPARE(l->SiteOf(form.PanelBasket()), int(dsRight));
  QVERIFY(!l->SiteOccupied(dsTop));
  QVERIFY(!l->SiteOccupied(dsBottom));
  QTRY_VERIFY(form.PanelViewer()->y() < form.PanelBasket()->y());  // viewer above basket
  TViewerPanel* v = form.Viewers();
  for (QDockWidget* strip : {v->ImageTools(), v->VideoCapture()}) {
    QVERIFY(!strip->isFloating());
    QCOMPARE(v->dockWidgetArea(strip), Qt::BottomDockWidgetArea);
    QVERIFY(!strip->isHidden());
  }
}

// The folders' width on a first start: a fifth of the window's.
int firstFoldersWidth(QSize window) {
  return qRound(window.width() * TMainLayout::kFirstFoldersShare);
}

// Every control of a strip is as large as it asks to be, on each page; `all` asks that of the
// fields and lists too, and that every tab is in view; otherwise they only get their minimum.
void expectWholeControls(QWidget* contents, bool all) {
  auto* pages = qobject_cast<QTabWidget*>(contents);
  for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
    if (pages) pages->setCurrentIndex(page);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* shown = pages ? pages->currentWidget() : contents;
    for (QWidget* w : shown->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      const bool text = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w);
      const QSize want = text || all ? w->sizeHint() : w->minimumSizeHint();
      QVERIFY2(w->width() >= want.width() && w->height() >= want.height(),
               qPrintable(QString("%1 is %2x%3, wants %4x%5")
                              .arg(w->objectName().isEmpty() ? w->metaObject()->className()
                                                             : w->objectName())
                              .arg(w->width())
                              .arg(w->height())
                              .arg(want.width())
                              .arg(want.height())));
    }
  }
  if (pages && all)
    for (int i = 0; i < pages->count(); ++i)
      QVERIFY2(pages->tabBar()->rect().contains(pages->tabBar()->tabRect(i)),
               qPrintable(QString("%1 at %2+%3 in %4 (wants %5)")
                              .arg(pages->tabText(i))
                              .arg(pages->tabBar()->tabRect(i).x())
                              .arg(pages->tabBar()->tabRect(i).width())
                              .arg(pages->tabBar()->width())
                              .arg(pages->tabBar()->sizeHint().width())));
  if (pages) pages->setCurrentIndex(0);
}

}  // namespace

class FormMainLayoutTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  void firstStartDocksEveryPanelInItsDefaultPlace() {
    TFormMain form;
    ShowNormal(form, kWindow);
    expectFirstStartLayout(form);
  }

  void hidingTheOnlyPanelEmptiesItsSiteAndShowingGivesItsWidthBack() {
    TFormMain form;
    ShowNormal(form, kWindow);
    QTRY_COMPARE(form.PanelFolders()->width(), firstFoldersWidth(kWindow));
    form.Commands()->Action("ViewFolders")->trigger();
    QVERIFY(form.PanelFolders()->isHidden());
    QVERIFY(!form.Layout()->SiteOccupied(dsLeft));
    form.Commands()->Action("ViewFolders")->trigger();
    QVERIFY(form.Layout()->SiteOccupied(dsLeft));
    QTRY_COMPARE(form.PanelFolders()->width(), firstFoldersWidth(kWindow));
  }

  // The first start on a laptop screen and on a large one: the folders a fifth of the width,
  // the viewer more than a third, its strips one above the other with every control whole,
  // the basket some rows high.
  void firstStartProportions_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("laptop") << QSize(1366, 768);
    QTest::newRow("large") << QSize(2560, 1440);
  }
  void firstStartProportions() {
    QFETCH(QSize, window);
    TFormMain form;
    ShowNormal(form, window);
    QTRY_COMPARE(form.size(), window);
    QTRY_COMPARE(form.PanelFolders()->width(), firstFoldersWidth(window));
    QVERIFY(form.PanelViewer()->width() >= window.width() * 35 / 100);
    TViewerPanel* v = form.Viewers();
    const QRect tools = v->ImageTools()->geometry(), capture = v->VideoCapture()->geometry();
    QVERIFY2(tools.bottom() < capture.top() && tools.left() == capture.left(),
             qPrintable(QString("%1,%2 %3x%4 / %5,%6")
                            .arg(tools.x())
                            .arg(tools.y())
                            .arg(tools.width())
                            .arg(tools.height())
                            .arg(capture.x())
                            .arg(capture.y())));
    expectWholeControls(v->ImageTools()->widget(), true);
    expectWholeControls(v->VideoCapture()->widget(), true);
    QVERIFY(form.PanelBasket()->height() >= form.PanelBasket()->minimumSizeHint().height());
    QVERIFY(form.PanelBasket()->widget()->height() >= 60);
  }

  // A floated strip comes out as large as it likes; made as small as it goes, it still shows
  // every control whole (its tabs may scroll).
  void aFloatedStripShowsItsWholeContent() {
    TFormMain form;
    ShowNormal(form, kWindow);
    for (QDockWidget* strip : {form.Viewers()->ImageTools(), form.Viewers()->VideoCapture()}) {
      strip->setFloating(true);
      QTRY_VERIFY(strip->isVisible());
      QTRY_VERIFY(strip->width() >= strip->sizeHint().width());
      expectWholeControls(strip->widget(), true);
      strip->resize(60, 20);
      QTRY_VERIFY(strip->width() > 60);
      expectWholeControls(strip->widget(), false);
    }
  }

  // Sites keep their share of the window: after the window was small they are as large as
  // before; a depth the user sets is a share again, also at the next start.
  void sitesKeepTheirShareOfTheWindow() {
    {
      TFormMain form;
      ShowNormal(form, QSize(600, 400));
      form.resize(200, 150);  // as small as the panels let it be
      QTRY_VERIFY(form.width() < 600);
      form.resize(1366, 768);
      QTRY_COMPARE(form.PanelFolders()->width(), firstFoldersWidth(QSize(1366, 768)));
      QVERIFY(form.PanelViewer()->width() >= 1366 * 35 / 100);

      // A splitter dragged: the new depth is the site's share.
      const QRect folders = form.PanelFolders()->geometry();
      const QPoint splitter(folders.right() + 3, folders.center().y());
      const int dx = 410 - folders.width();
      QTest::mousePress(&form, Qt::LeftButton, {}, splitter);
      for (const int step : {dx / 2, dx}) {
        QTest::mouseMove(&form, splitter + QPoint(step, 0));
        QCoreApplication::processEvents();  // the window moves its splitters on a timer
      }
      QTest::mouseRelease(&form, Qt::LeftButton, {}, splitter + QPoint(dx, 0));
      QTRY_COMPARE(form.PanelFolders()->width(), 410);
      form.resize(683, 768);
      QTRY_COMPARE(form.PanelFolders()->width(), 205);
      form.resize(1366, 768);
      QTRY_COMPARE(form.PanelFolders()->width(), 410);
      form.Exit();
    }
    TFormMain form;
    ShowNormal(form, QSize(683, 768));
    QTRY_COMPARE(form.PanelFolders()->width(), 205);
  }

  // A panel dropped on an empty site is as deep there as it was, at most 200 pixels.
  void aDroppedPanelKeepsItsDepthUpTo200_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("lower") << 120 << 120;
    QTest::newRow("higher") << 400 << 200;
  }
  void aDroppedPanelKeepsItsDepthUpTo200() {
    QFETCH(int, before);
    QFETCH(int, after);
    TFormMain form;
    ShowNormal(form, QSize(900, 900));  // room for the viewer above a high basket
    QDockWidget* viewer = form.PanelViewer();
    QDockWidget* basket = form.PanelBasket();
    QTRY_VERIFY(basket->height() > 0);
    const int site = viewer->height() + basket->height();
    form.resizeDocks({viewer, basket}, {site - before, before}, Qt::Vertical);
    QTRY_COMPARE(basket->height(), before);
    form.addDockWidget(Qt::BottomDockWidgetArea, basket);
    QCOMPARE(form.Layout()->SiteOf(basket), int(dsBottom));
    QTRY_COMPARE(basket->height(), after);
  }

  // The grabber lies above a panel in the side sites and beside it at the top and bottom; its
  // close mark hides the panel.
  void grabbersFollowTheSiteAndTheirCloseMarkHides() {
    TFormMain form;
    ShowNormal(form, kWindow);
    auto* grabber = dynamic_cast<TDockGrabber*>(form.PanelBasket()->titleBarWidget());
    QVERIFY(grabber);
    QCOMPARE(grabber->sizeHint().height(), 12);
    form.addDockWidget(Qt::BottomDockWidgetArea, form.PanelBasket());
    QVERIFY(form.PanelBasket()->features().testFlag(QDockWidget::DockWidgetVerticalTitleBar));
    QCOMPARE(grabber->sizeHint().width(), 12);
    form.addDockWidget(Qt::RightDockWidgetArea, form.PanelBasket());
    QVERIFY(!form.PanelBasket()->features().testFlag(QDockWidget::DockWidgetVerticalTitleBar));
    QTRY_VERIFY(grabber->isVisible());
    QTest::mouseClick(grabber, Qt::LeftButton, {}, grabber->CloseMark().center());
    QVERIFY(form.PanelBasket()->isHidden());
  }

  void aRearrangedLayoutComesBackAtTheNextStart() {
    QRect floating;
    {
      TFormMain form;
      ShowNormal(form, kWindow);
      form.addDockWidget(Qt::BottomDockWidgetArea, form.PanelBasket());
      form.PanelFolders()->setFloating(true);
      form.PanelFolders()->setGeometry(120, 140, 260, 330);
      form.Viewers()->VideoCapture()->hide();
      QTRY_VERIFY(form.Layout()->SiteOccupied(dsBottom));
      QVERIFY(!form.Layout()->SiteOccupied(dsLeft));
      floating = form.PanelFolders()->geometry();
      form.Exit();
    }
    QVERIFY(RegSectionExists("Dock Sites"));
    QCOMPARE(RegReadBool("Panel Folders", "Docked", true), false);
    QCOMPARE(RegReadInt("Panel Basket", "Parent", -1), int(dsBottom));
    QCOMPARE(RegReadInt("Panel Video Capture", "Parent", -1), 0);
    const std::string bottom = RegReadStr("Dock Sites", "Bottom Data", "");
    QVERIFY(!bottom.empty());
    QVERIFY(bottom.find_first_not_of("0123456789ABCDEF") == std::string::npos);
    {
      TFormMain form;
      ShowNormal(form, kWindow);
      QCOMPARE(form.Layout()->SiteOf(form.PanelBasket()), int(dsBottom));
      QVERIFY(form.PanelFolders()->isFloating());
      QCOMPARE(form.PanelFolders()->geometry(), floating);
      QCOMPARE(form.Layout()->SiteOf(form.PanelViewer()), int(dsRight));
      QVERIFY(form.Viewers()->VideoCapture()->isHidden());
      QVERIFY(!form.Viewers()->ImageTools()->isHidden());
      form.Exit();
    }
    ClearLayout();  // "/CLEAR"
    TFormMain form;
    ShowNormal(form, kWindow);
    expectFirstStartLayout(form);
  }

  void theOrderInsideASiteIsRestored() {
    {
      TFormMain form;
      ShowNormal(form, kWindow);
      // The basket above the viewer on the right.
      form.removeDockWidget(form.PanelViewer());
      form.addDockWidget(Qt::RightDockWidgetArea, form.PanelViewer(), Qt::Vertical);
      form.PanelViewer()->show();
      QTRY_VERIFY(form.PanelBasket()->y() < form.PanelViewer()->y());
      form.Exit();
    }
    TFormMain form;
    ShowNormal(form, kWindow);
    QTRY_VERIFY(form.PanelBasket()->y() < form.PanelViewer()->y());
  }

  void unreadableSiteDataKeepsTheDefaultLayout() {
    RegWriteStr("Dock Sites", "Right Data", "01ZZ");
    RegWriteStr("Dock Sites", "Left Data", "0102FF");  // truncated
    TFormMain form;
    ShowNormal(form, kWindow);
    expectFirstStartLayout(form);
  }

  void hexAndSiteBytes() {
    QCOMPARE(HexEncode(QByteArray("\x0a\xff", 2)), std::string("0AFF"));
    QCOMPARE(HexDecode("0aFf1"), QByteArray("\x0a\xff", 2));  // the odd last digit is ignored
    QCOMPARE(HexDecode("0G"), QByteArray());
    QCOMPARE(HexDecode(""), QByteArray());
    const std::vector<TSiteEntry> entries = {{"PanelViewer", false, 300}, {"PanelBasket", true, 0}};
    const std::vector<TSiteEntry> back = DecodeSiteLayout(EncodeSiteLayout(entries));
    QCOMPARE(back.size(), size_t(2));
    QCOMPARE(back[0].name, std::string("PanelViewer"));
    QCOMPARE(back[0].extent, 300);
    QVERIFY(back[1].tabbed);
    QByteArray cut = EncodeSiteLayout(entries);
    cut.chop(1);
    QVERIFY(DecodeSiteLayout(cut).empty());
    QVERIFY(DecodeSiteLayout(QByteArray("\x02\x00", 2)).empty());  // unknown version
  }
};

int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainLayoutTest>(argc, argv);
}

#include "FormMainLayoutTest.moc"
