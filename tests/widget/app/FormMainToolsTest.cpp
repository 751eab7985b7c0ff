// The tool actions in the main window: the registry's six actions, the Tools menu and the Print
// and Slideshow commands built from it, disabled while their tool is not built.

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>

#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "tools/ActionManager.h"
#include "tools/ToolActions.h"
#include "widget/app/FormMainFixture.h"

using namespace pixolet;

class FormMainToolsTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  void registryHoldsTheSixActionsInOrder() {
    TFormMain form;
    TActionManager* actions = form.Actions();
    QVERIFY(actions);
    QCOMPARE(TActionManager::Instance(), actions);
    struct {
      const char* caption;
      int imageIndex;
      uint32_t kinds;
    } expected[] = {{"Contact Print", 35, 3}, {"Convert & Resample", 36, 3},
                    {"HTML Album", 23, 3},    {"Create File List", 37, 0xFFFF},
                    {"Print", 5, 3},          {"Slideshow", 13, 3}};
    QCOMPARE(actions->Count(), 6);
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(actions->Item(i).Caption, std::string(expected[i].caption));
      QCOMPARE(actions->Item(i).ImageIndex, expected[i].imageIndex);
      QCOMPARE(actions->Item(i).Kinds, expected[i].kinds);
      QVERIFY(!actions->Item(i).Hint.empty());
      QVERIFY(!actions->Item(i).IconName.empty());
    }
    QCOMPARE(kActionPrint, 4);
    QCOMPARE(kActionSlideshow, 5);
  }

  void toolsMenuListsTheActionsAboveSettings() {
    TFormMain form;
    const QList<QAction*> items = form.Commands()->Menu("ToolsMenu")->actions();
    QCOMPARE(items.size(), 8);
    const char* captions[] = {"Contact Print", "Convert && Resample",
                              "HTML Album",    "Create File List",
                              "Print",         "Slideshow"};
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(items[i]->text(), QString(captions[i]));
      QCOMPARE(items[i]->data().toInt(), i);  // the tag is the index
      QVERIFY(!items[i]->toolTip().isEmpty());
      // Only built tools can be run.
      QCOMPARE(items[i]->isEnabled(), form.Actions()->Item(i).Built());
    }
    QVERIFY(items[6]->isSeparator());
    QVERIFY(items[6]->isVisible());
    QCOMPARE(items[7], form.Commands()->Action("Settings"));

    // Print and Slideshow are not built: their buttons and menu items stay disabled.
    for (const char* name : {"Print", "PopPrint", "Slideshow"})
      QVERIFY2(!form.Commands()->Action(name)->isEnabled(), name);
    QVERIFY(form.Commands()->ToolBar()->actions().contains(form.Commands()->Action("Print")));
    QVERIFY(form.Commands()->ToolBar()->actions().contains(form.Commands()->Action("Slideshow")));
  }
};

int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainToolsTest>(argc, argv);
}

#include "FormMainToolsTest.moc"
