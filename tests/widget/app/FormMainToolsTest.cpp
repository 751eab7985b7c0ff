// The tool actions in the main window: the registry's six actions, the Tools menu and the Print
// and Slideshow commands built from it, disabled while their tool is not built.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>

#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "browse/thumbs/ThumbView.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/ActionManager.h"
#include "tools/ToolActions.h"
#include "tools/convert/FormConvert.h"
#include "tools/print/FormPrint.h"
#include "tools/slideshow/FormSlideshow.h"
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
      QVERIFY(!items[i]->icon().isNull());  // our own drawing where the desktop has none
      // Only built tools can be run.
      QCOMPARE(items[i]->isEnabled(), form.Actions()->Item(i).Built());
    }
    QVERIFY(items[6]->isSeparator());
    QVERIFY(items[6]->isVisible());
    QCOMPARE(items[7], form.Commands()->Action("Settings"));

    // The buttons and menu items that run actions follow their tools.
    for (const auto& [name, index] :
         {std::pair{"Print", kActionPrint}, std::pair{"PopPrint", kActionPrint},
          std::pair{"Slideshow", kActionSlideshow}})
      QCOMPARE(form.Commands()->Action(name)->isEnabled(), form.Actions()->Item(index).Built());
    QVERIFY(form.Commands()->ToolBar()->actions().contains(form.Commands()->Action("Print")));
    QVERIFY(form.Commands()->ToolBar()->actions().contains(form.Commands()->Action("Slideshow")));
  }

  // The Tools menu's Convert & Resample gets the folder's pictures, or the selected ones, in
  // view order; never "..", folders or files of other kinds.
  void convertReceivesTheViewsPictures() {
    const std::string dir = MakeDir("Pics");
    MakeDir("Pics/Sub");
    for (const char* name : {"b.bmp", "a.bmp", "c.bmp"})
      test::FlatPicture(8, 8, {1, 2, 3, 0}).SaveToFile(std::filesystem::path(dir) / name);
    test::writeFile("Pics/notes.txt", "text");
    TFormMain form;
    form.OpenPath(dir + "/");
    TThumbView& view = *form.ThumbView();
    QTRY_VERIFY(view.ScanComplete());
    QAction* convert = form.Commands()->Menu("ToolsMenu")->actions()[kActionConvert];
    QVERIFY(convert->isEnabled());
    auto& action = static_cast<TActionConvert&>(form.Actions()->Item(kActionConvert));

    std::vector<std::string> received;
    auto take = [&] {
      QTimer::singleShot(0, [&] {
        received = action.Form()->Files();
        action.Form()->reject();
      });
    };
    take();
    convert->trigger();
    QCOMPARE(received, (std::vector<std::string>{dir + "/a.bmp", dir + "/b.bmp", dir + "/c.bmp"}));

    view.SelectAll();  // ".." and the folder among them
    for (int i = 0; i < view.ItemCount(); ++i)
      if (view.Items(i).Name == "b.bmp") view.Items(i).Selected = false;
    take();
    convert->trigger();
    QCOMPARE(received, (std::vector<std::string>{dir + "/a.bmp", dir + "/c.bmp"}));
  }

  // The File menu's Print runs the print tool on the view's pictures.
  void printReceivesTheViewsPictures() {
    const std::string dir = MakeDir("Prints");
    for (const char* name : {"y.bmp", "x.bmp"})
      test::FlatPicture(8, 8, {1, 2, 3, 0}).SaveToFile(std::filesystem::path(dir) / name);
    TFormMain form;
    form.OpenPath(dir + "/");
    QTRY_VERIFY(form.ThumbView()->ScanComplete());
    QAction* print = form.Commands()->Action("Print");
    QVERIFY(print->isEnabled());
    auto& action = static_cast<TActionPrint&>(form.Actions()->Item(kActionPrint));
    std::vector<std::string> received;
    QTimer::singleShot(0, [&] {
      received = action.Form()->Files();
      action.Form()->reject();
    });
    print->trigger();
    QCOMPARE(received, (std::vector<std::string>{dir + "/x.bmp", dir + "/y.bmp"}));
  }

  // The toolbar's Slideshow shows the folder's pictures; Enter (a double click) on a picture
  // starts at the last selected one and wraps round.
  void slideshowStartsFromTheToolbarAndADoubleClick() {
    const std::string dir = MakeDir("Show");
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
      test::FlatPicture(8, 8, {1, 2, 3, 0}).SaveToFile(std::filesystem::path(dir) / name);
    TFormMain form;
    form.OpenPath(dir + "/");
    TThumbView& view = *form.ThumbView();
    QTRY_VERIFY(view.ScanComplete());
    auto& action = static_cast<TActionSlideshow&>(form.Actions()->Item(kActionSlideshow));
    std::vector<std::string> received;
    auto take = [&] {
      QTimer::singleShot(0, [&] {
        received = action.Form()->Files;
        QTest::keyClick(action.Form(), Qt::Key_Escape);
      });
    };
    take();
    form.Commands()->Action("Slideshow")->trigger();
    QCOMPARE(received.size(), size_t(5));
    QCOMPARE(received.front(), dir + "/a.bmp");

    view.SelectByName(dir + "/c.bmp");
    take();
    QTest::keyClick(&view, Qt::Key_Return);
    const std::vector<std::string> expected{dir + "/c.bmp", dir + "/d.bmp", dir + "/e.bmp",
                                            dir + "/a.bmp", dir + "/b.bmp"};
    QCOMPARE(received, expected);
    QVERIFY(!action.Form()->isVisible());
  }
};

int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainToolsTest>(argc, argv);
}

#include "FormMainToolsTest.moc"
