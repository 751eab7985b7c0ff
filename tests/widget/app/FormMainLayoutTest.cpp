// The main window's docking layout: the first-start layout, the site updates, saving and
// restoring the panels and sites, "/CLEAR", and the hexadecimal site data.

#include <QDockWidget>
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
    QTRY_COMPARE(form.PanelFolders()->width(), 200);
    form.Commands()->Action("ViewFolders")->trigger();
    QVERIFY(form.PanelFolders()->isHidden());
    QVERIFY(!form.Layout()->SiteOccupied(dsLeft));
    form.Commands()->Action("ViewFolders")->trigger();
    QVERIFY(form.Layout()->SiteOccupied(dsLeft));
    QTRY_COMPARE(form.PanelFolders()->width(), 200);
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
