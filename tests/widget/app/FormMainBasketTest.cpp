// The file basket in the main window: the tool actions listed in their order (the last one used
// chosen again, and stored at the end), drops from the folder tree, the thumbnail view, the
// viewer and a file manager, "Add to Basket", and a tool run from the basket.

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "files/FileBasket.h"
#include "files/FormFileList.h"
#include "settings/RegStore.h"
#include "support/TestHome.h"
#include "tools/ToolActions.h"
#include "widget/app/FormMainFixture.h"
#include "widgets/FileDrag.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Writes a 16x12 PNG filled with one colour at the given path under the test home, creating any
// missing parent folders, and returns its full path as a string.
std::string makePicture(const std::string& relative) {
  const fs::path path = test::home() / relative;
  fs::create_directories(path.parent_path());
  QImage picture(16, 12, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  picture.save(QString::fromStdString(path.string()), "PNG");
  return path.string();
}

// Drops data on the basket; whether it was taken.
bool dropOnBasket(TFileBasket& basket, const QMimeData* data) {
  // The point is 10 px from the left and 40 px above the basket's bottom edge. If the enter event
  // is refused, no drop is sent and the result is false.
  const QPoint at(10, basket.height() - 40);
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&basket, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&basket, &drop);
  // A folder drop adds its files only after the basket has scanned them, so this waits up to 20000
  // ms for the scan to end. A timeout counts as a refused drop. The queued events are then run so
  // that the entries are up to date.
  if (!QTest::qWaitFor([&] { return !basket.Scanning(); }, 20000)) return false;
  QCoreApplication::processEvents();
  return drop.isAccepted();
}

// Lists each entry's FileName in basket order, so the tests can compare both the contents and the
// order.
std::vector<std::string> files(const TFileBasket& basket) {
  std::vector<std::string> names;
  for (int i = 0; i < basket.Entries().Count(); ++i)
    names.push_back(basket.Entries().Entry(i).FileName);
  return names;
}

// Opens the folder by its path with a trailing "/" and waits, with the default QTRY timeout, until
// the thumbnail view reports that its scan is complete.
void openFolder(TFormMain& form, const std::string& folder) {
  form.OpenPath(folder + "/");
  QTRY_VERIFY(form.ThumbView()->ScanComplete());
}

}  // namespace

class FormMainBasketTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  // The last tool is stored before the form exists, so the basket must pick it up when it is
  // built. The registry is read again after the block has destroyed the form, so it must hold what
  // SaveState wrote.
  void theToolsAreListedAndTheLastOneComesBack() {
    RegWriteInt("Main", "LastAction", kActionFileList);
    {
      TFormMain form;
      TFileBasket* basket = form.FileBasket();
      QVERIFY(basket);
      QCOMPARE(form.PanelBasket()->widget(), basket);
      // Six tools; the entries at indexes 1 and 3 are checked by their text.
      QCOMPARE(basket->Tools()->count(), 6);
      QCOMPARE(basket->Tools()->itemText(1), QString("Convert & Resample"));
      QCOMPARE(basket->Tools()->itemText(3), QString("Create File List"));
      QCOMPARE(basket->ActionIndex(), kActionFileList);
      basket->SetActionIndex(kActionAlbum);
      form.SaveState();
    }
    QCOMPARE(RegReadInt("Main", "LastAction", -1), kActionAlbum);
  }

  // Each drop source hands over its own data: our drag data tagged with an origin, or bare URLs
  // from a file manager. Each drop is checked by what it adds to the entry list.
  void dropsFromEveryPlaceAddTheirFiles() {
    const std::string folder = MakeDir("P");
    const std::string one = makePicture("P/one.png"), two = makePicture("P/two.png");
    makePicture("P/three.png");
    const std::string outside = makePicture("Elsewhere/far away.png");
    makePicture("Tree/sub/deep.png");
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    TFileBasket& basket = *form.FileBasket();

    openFolder(form, folder);
    TThumbView& view = *form.ThumbView();
    // The two files are selected in the view as well, so the thumbnail drag matches what the view
    // shows.
    view.SelectNone();
    for (int i = 0; i < view.ItemCount(); ++i)
      if (view.Items(i).Name == "one.png" || view.Items(i).Name == "two.png")
        view.Items(i).Selected = true;
    auto thumbs = std::unique_ptr<QMimeData>(NewFileDragData({one, two}, TDragOrigin::Thumbs));
    QVERIFY(dropOnBasket(basket, thumbs.get()));
    QCOMPARE(files(basket), (std::vector<std::string>{one, two}));

    // A file manager's data holds only URLs. The file name has a space in it, and it must still
    // come back as the same path.
    QMimeData manager;
    manager.setUrls({QUrl::fromLocalFile(QString::fromStdString(outside))});
    QVERIFY(dropOnBasket(basket, &manager));
    QCOMPARE(files(basket).back(), outside);

    // The count is taken before the viewer drop so that the next two steps can check growth by
    // exactly one.
    const int before = basket.Entries().Count();
    const std::string viewed = makePicture("V/view.png");
    form.OpenPath(viewed);
    QTRY_VERIFY(form.ThumbView()->ScanComplete());
    QTRY_COMPARE(form.CurrentFile(), viewed);
    auto viewer =
        std::unique_ptr<QMimeData>(NewFileDragData({form.CurrentFile()}, TDragOrigin::Viewer));
    QVERIFY(dropOnBasket(basket, viewer.get()));
    QCOMPARE(basket.Entries().Count(), before + 1);

    // "Add to Basket" shows the panel and adds the current file once.
    form.PanelBasket()->hide();
    // Emitting aboutToShow runs the menu's update the way opening it would. Without this the
    // action's enabled state would not be refreshed.
    emit form.Commands()->Menu("MainPopUp")->aboutToShow();  // as the pop-up menu opens
    QVERIFY(form.Commands()->Action("PopAddToBasket")->isEnabled());
    form.Commands()->Action("PopAddToBasket")->trigger();
    QVERIFY(form.PanelBasket()->isVisible());
    // The viewed file is already in the basket from the viewer drop, so the count stays at before
    // + 1.
    QCOMPARE(basket.Entries().Count(), before + 1);

    // Last: selecting a tree node opens its folder a moment later.
    form.ShellTree()->SelectPath((test::home() / "Tree").string());
    auto tree = std::unique_ptr<QMimeData>(
        NewFileDragData({(test::home() / "Tree").string()}, TDragOrigin::Tree));
    QVERIFY(dropOnBasket(basket, tree.get()));
    // A dropped tree folder adds the files of its subfolders. For home/Tree/sub/deep.png the Shown
    // name is "Tree/sub/deep.png", the path from the folder's parent.
    QCOMPARE(basket.Entries().Entry(basket.Entries().Count() - 1).Shown,
             std::string("Tree/sub/deep.png"));
  }

  void aFileListFromTheBasket() {
    // The space and the ampersand in the name test the escaping in the generated links.
    const std::string a = makePicture("pics/a & b.png");
    makePicture("music/sub/c.png");
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    TFileBasket& basket = *form.FileBasket();
    basket.AddPath(a);
    basket.AddPath((test::home() / "music").string());
    QTRY_VERIFY(!basket.Scanning());
    // Two entries: a.png, plus c.png found inside music/sub.
    QTRY_COMPARE(basket.Entries().Count(), 2);
    basket.SetActionIndex(kActionFileList);
    const fs::path target = test::home() / "out" / "list.html";
    fs::create_directories(target.parent_path());
    // Clicking Execute opens the file-list dialog modally and blocks. The zero-delay timer fires
    // inside that dialog's event loop, picks the target and builds the list; the click returns
    // once the dialog has closed.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<TFormFileList*>(QApplication::activeModalWidget());
      QVERIFY(dialog);
      dialog->ChooseTarget(target.string());
      dialog->Links()->button(2)->click();
      dialog->findChild<QPushButton*>("Build_btn")->click();
    });
    basket.ExecuteButton()->click();
    const std::string html = test::readFile(target);
    // Links are relative from out/ to the files. The space becomes %20 and the ampersand &amp;.
    QVERIFY(html.find("href=\"../pics/a%20&amp;%20b.png\"") != std::string::npos);
    QVERIFY(html.find("href=\"../music/sub/c.png\"") != std::string::npos);
  }
};

// Runs the test class through the shared form-window test runner.
int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainBasketTest>(argc, argv);
}

#include "FormMainBasketTest.moc"
