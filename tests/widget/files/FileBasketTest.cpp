// The file basket as a user meets it: files and folder trees added (by drops too), duplicates
// kept once, lines moved, removed and cleared, the preview, the marks of the chosen tool, the
// layout's preview rule and "Execute" with the files the tool takes.

#include "files/FileBasket.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "platform/graphics/Bitmap.h"
#include "settings/FileKinds.h"
#include "support/TestHome.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Each entry's Shown text in list order, which the tests compare against the expected order.
std::vector<std::string> Shown(const TFileBasket& basket) {
  std::vector<std::string> names;
  for (int i = 0; i < basket.Entries().Count(); ++i)
    names.push_back(basket.Entries().Entry(i).Shown);
  return names;
}

// Waits up to 30 seconds for scanning to end, then processes events once more so the last posted
// batch is applied.
void WaitForScans(TFileBasket& basket) {
  QTRY_VERIFY_WITH_TIMEOUT(!basket.Scanning(), 30000);
  QCoreApplication::processEvents();
}

// Replaces the selection with the given rows in column 0; rows out of range select nothing.
void Select(TFileBasket& basket, const std::vector<int>& rows) {
  QItemSelectionModel* model = basket.List()->selectionModel();
  model->clearSelection();
  for (int row : rows)
    model->select(basket.List()->model()->index(row, 0), QItemSelectionModel::Select);
}

// Finds a tool button by its object name, or returns null if none has it.
QToolButton* Button(TFileBasket& basket, const char* name) {
  return basket.findChild<QToolButton*>(name);
}

}  // namespace

class FileBasketTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  // Repeats are kept once: the single file added twice, and x.jpg already covered by Pics. Lines
  // under a folder show as paths from that folder's name, in sorted order, and non-images such as
  // song.mp3 are kept too.
  void addsFilesAndFolderTrees() {
    test::writeFile("A/Pics/x.jpg", "x");
    test::writeFile("A/Pics/sub/y.png", "y");
    test::writeFile("A/Pics/sub/song.mp3", "z");
    const std::string single = test::writeFile("A/B.jpg", "b").string();
    TFileBasket basket;
    basket.AddPath(single);
    basket.AddPath((test::home() / "A/Pics").string());
    basket.AddPath(single);  // once only
    basket.AddPath((test::home() / "A/Pics/x.jpg").string());
    WaitForScans(basket);
    QCOMPARE(Shown(basket), (std::vector<std::string>{"B.jpg", "Pics/sub/song.mp3",
                                                      "Pics/sub/y.png", "Pics/x.jpg"}));
    QCOMPARE(basket.List()->model()->rowCount(), 4);
  }

  // With 3000 files the scan continues after AddPath returns. f2 at index 2 and f10 at index 10
  // show that digits sort by value, as f0 to f9 then f10, not as text.
  void aBigFolderComesInBatchesWithoutFreezing() {
    const fs::path big = test::home() / "big";
    fs::create_directories(big);
    for (int i = 0; i < 3000; ++i) std::ofstream(big / ("f" + std::to_string(i) + ".jpg"));
    TFileBasket basket;
    basket.AddPath(big.string());
    // AddPath returns at once; the lines arrive through the event loop.
    QVERIFY(basket.Scanning());
    WaitForScans(basket);
    QCOMPARE(basket.Entries().Count(), 3000);
    QCOMPARE(basket.Entries().Entry(2).Shown, std::string("big/f2.jpg"));
    QCOMPARE(basket.Entries().Entry(10).Shown, std::string("big/f10.jpg"));
  }

  void moveRemoveClear() {
    TFileBasket basket;
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
      basket.AddPath(test::writeFile(n, "x").string());
    // b and c move as a block: up once gives b, c, a, d. Down three times gives a, b, c, d, then
    // a, d, b, c, and the third press does nothing because the block is at the bottom.
    Select(basket, {1, 2});
    Button(basket, "BASKETUP")->click();
    QCOMPARE(Shown(basket), (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg", "d.jpg"}));
    Button(basket, "BASKETUP")->click();  // the block touches the top: nothing moves
    QCOMPARE(Shown(basket), (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg", "d.jpg"}));
    Button(basket, "BASKETDOWN")->click();
    Button(basket, "BASKETDOWN")->click();
    Button(basket, "BASKETDOWN")->click();
    QCOMPARE(Shown(basket), (std::vector<std::string>{"a.jpg", "d.jpg", "b.jpg", "c.jpg"}));
    // Delete removes the selected b and c. With nothing left current, the preview shows the drop
    // prompt, where "&&" is Qt's escape for a literal ampersand.
    Button(basket, "BASKETDELETE")->click();
    QCOMPARE(Shown(basket), (std::vector<std::string>{"a.jpg", "d.jpg"}));
    QCOMPARE(basket.PreviewCaption(), QString("Drag && Drop Files Here ..."));
    Button(basket, "BASKETCLEAR")->click();
    QCOMPARE(basket.Entries().Count(), 0);
    for (const char* glyph : {"BASKETUP", "BASKETDOWN", "BASKETDELETE", "BASKETCLEAR"}) {
      QVERIFY(!Button(basket, glyph)->icon().isNull());
      QCOMPARE(Button(basket, glyph)->size(), QSize(20, 16));
    }
    QCOMPARE(Button(basket, "BASKETUP")->toolTip(), QString("Move Up"));
  }

  // The preview asks for 100×100 in a 200-wide basket. The fake throws for anything but .jpg,
  // which shows as "- No Image -", while a jpg gives a 100×50 picture and an empty caption.
  void previewShowsThePictureOrSaysWhy() {
    TFileBasket basket;
    basket.resize(200, 400);
    basket.MakePreview = [](TBitmap& b, const std::string& file, int w, int h) {
      QCOMPARE(w, 100);
      QCOMPARE(h, 100);
      if (!file.ends_with(".jpg")) throw std::runtime_error("Invalid image");
      b.SetPixelFormat(TPixelFormat::pf24bit);
      b.SetSize(100, 50);
    };
    basket.AddPath(test::writeFile("a.jpg", "x").string());
    basket.AddPath(test::writeFile("b.txt", "x").string());
    basket.List()->setCurrentIndex(basket.List()->model()->index(0, 0));
    QVERIFY(basket.PreviewImage()->isVisibleTo(&basket));
    QCOMPARE(basket.PreviewImage()->pixmap().size(), QSize(100, 50));
    QCOMPARE(basket.PreviewCaption(), QString());
    basket.List()->setCurrentIndex(basket.List()->model()->index(1, 0));
    QCOMPARE(basket.PreviewCaption(), QString("- No Image -"));
  }

  // The rule is preview only when the height is above 250. At 250 the list runs from y=16 to 27
  // above the bottom. At 251 the 120-high preview pushes the buttons to y=120 and the list to 136.
  void layoutHidesThePreviewAt250() {
    TFileBasket basket;
    basket.show();  // a hidden widget learns of its size only when shown
    basket.resize(300, 250);
    QVERIFY(!basket.PreviewPanel()->isVisibleTo(&basket));
    QCOMPARE(basket.List()->geometry(), QRect(0, 16, 300, 250 - 16 - 27));
    QCOMPARE(Button(basket, "BASKETUP")->pos(), QPoint(300 - 90, 0));
    QCOMPARE(Button(basket, "BASKETCLEAR")->pos(), QPoint(300 - 24, 0));
    basket.resize(300, 251);
    QVERIFY(basket.PreviewPanel()->isVisibleTo(&basket));
    QCOMPARE(basket.PreviewPanel()->height(), 120);
    QCOMPARE(basket.List()->geometry(), QRect(0, 136, 300, 251 - 136 - 27));
    QCOMPARE(Button(basket, "BASKETDOWN")->pos(), QPoint(300 - 68, 120));
    // The bottom strip is 24 high: the tool box takes the width minus 58, and Execute is 55×21 at
    // the right.
    QCOMPARE(basket.Tools()->geometry().topLeft(), QPoint(0, 251 - 24));
    QCOMPARE(basket.Tools()->width(), 300 - 58);
    QCOMPARE(basket.ExecuteButton()->geometry(), QRect(300 - 55, 251 - 24, 55, 21));
  }

  void executeHandsTheToolItsFiles() {
    TFileBasket basket;
    // Print takes only images and icon containers. The second mask, 0xFFFF, passes both test
    // files. A false last argument leaves the third tool unable to execute.
    basket.AddAction("Print", QIcon(), fkImage | fkIconContainer);
    basket.AddAction("Create File List", QIcon(), 0xFFFF);
    basket.AddAction("Not Yet", QIcon(), 0xFFFF, false);
    QVERIFY(!basket.ExecuteButton()->isEnabled());
    const std::string jpg = test::writeFile("a.jpg", "x").string();
    const std::string mp3 = test::writeFile("s.mp3", "x").string();
    basket.AddPaths({jpg, mp3});
    basket.SetActionIndex(0);
    QVERIFY(basket.ExecuteButton()->isEnabled());
    QCOMPARE(basket.KindMask(), uint32_t(fkImage | fkIconContainer));
    int ran = -2;
    std::vector<std::string> got;
    basket.OnBasketExecute = [&](TFileBasket* b, int index) {
      ran = index;
      got = b->FilesForAction();
    };
    basket.ExecuteButton()->click();
    QCOMPARE(ran, 0);
    QCOMPARE(got, std::vector<std::string>{jpg});
    basket.SetActionIndex(1);
    basket.ExecuteButton()->click();
    QCOMPARE(got, (std::vector<std::string>{jpg, mp3}));
    basket.SetActionIndex(2);
    QVERIFY(!basket.ExecuteButton()->isEnabled());
    // Index -1 clears the choice, sets the mask to 0 and disables Execute.
    basket.SetActionIndex(-1);
    QCOMPARE(basket.ActionIndex(), -1);
    QCOMPARE(basket.KindMask(), 0u);
    QVERIFY(!basket.ExecuteButton()->isEnabled());
  }

  // Dropped file URLs are added like AddPath, including the folder's tree, and the enter event is
  // answered with a copy even though a move is offered.
  void dropsFromTheFileManagerAreAdded() {
    const std::string a = test::writeFile("d/a.jpg", "x").string();
    test::writeFile("d/f/b.jpg", "x");
    TFileBasket basket;
    basket.resize(200, 300);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(a)),
                  QUrl::fromLocalFile(QString::fromStdString((test::home() / "d/f").string()))});
    QDragEnterEvent enter(QPoint(50, 200), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(&basket, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(50, 200), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(&basket, &drop);
    WaitForScans(basket);
    QCOMPARE(Shown(basket), (std::vector<std::string>{"a.jpg", "f/b.jpg"}));

    // The owner decides what another drag brings.
    QMimeData empty;
    // Once OnBasketDragOver is set, its answer decides whether a drag is accepted.
    basket.OnBasketDragOver = [](TFileBasket*, QDropEvent*, bool& accept) { accept = false; };
    QDragEnterEvent refused(QPoint(50, 200), Qt::CopyAction, &empty, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(&basket, &refused);
    QVERIFY(!refused.isAccepted());
  }
};

// Runs every private slot of FileBasketTest under a QApplication.
QTEST_MAIN(FileBasketTest)
#include "FileBasketTest.moc"
