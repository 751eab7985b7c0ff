// Drag and drop on the main window: thumbnails onto a tree node, the viewer's file onto a folder
// item, a tree folder onto another node, other programs' files, and the drops refused. The drags
// are the events a drag delivers to the views, with the data our controls or a file manager
// make.

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "Graphs/Viewers/ZImageView.h"
#include "app/FormMain.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "settings/Config.h"
#include "support/TestHome.h"
#include "widget/app/FormMainFixture.h"
#include "widgets/FileDrag.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

std::string makePicture(const std::string& relative) {
  const fs::path path = test::home() / relative;
  fs::create_directories(path.parent_path());
  QImage picture(16, 12, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  picture.save(QString::fromStdString(path.string()), "PNG");
  return path.string();
}

// Data a file manager drags: the URLs alone.
std::unique_ptr<QMimeData> outsideData(const std::vector<std::string>& files) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const std::string& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
  data->setUrls(urls);
  return data;
}

std::unique_ptr<QMimeData> ourData(const std::vector<std::string>& files, TDragOrigin origin) {
  return std::unique_ptr<QMimeData>(NewFileDragData(files, origin));
}

struct Answer {
  bool accepted = false;
  Qt::DropAction action = Qt::IgnoreAction;
};

// Moves a drag over a point of a view's viewport; with drop, drops it there. The answer is the
// drop's when dropped, else the move's.
Answer dragTo(QWidget* viewport, QPoint at, const QMimeData* data, bool drop,
              Qt::KeyboardModifiers keys = Qt::NoModifier,
              Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
  QDragEnterEvent enter(at, possible, data, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(at, possible, data, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(viewport, &move);
  Answer answer{move.isAccepted(), move.dropAction()};
  if (!drop) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    return answer;
  }
  QDropEvent dropEvent(at, possible, data, Qt::LeftButton, keys);
  QCoreApplication::sendEvent(viewport, &dropEvent);
  return {dropEvent.isAccepted(), dropEvent.dropAction()};
}

TShellTreeNode* nodeOf(TShellTreeView& tree, const std::string& path) {
  tree.SelectPath(path);  // opens the way to it
  return tree.Selected();
}

// The centre of a node, scrolled into view.
QPoint pointOf(TShellTreeView& tree, TShellTreeNode* node) {
  tree.scrollToItem(node);
  return tree.visualItemRect(node).center();
}

int itemNamed(const TThumbView& view, const std::string& name) {
  for (int i = 0; i < view.ItemCount(); ++i)
    if (view.Items(i).Name == name) return i;
  return -1;
}

bool hasItem(const TThumbView& view, const std::string& name) {
  return itemNamed(view, name) >= 0;
}

// Opens the folder and waits for its items.
void openFolder(TFormMain& form, const std::string& folder) {
  form.OpenPath(folder + "/");
  QTRY_VERIFY(form.ThumbView()->ScanComplete());
}

// Selects the items as the user does: a click on the first, Ctrl+clicks on the others.
void selectItems(TThumbView& view, const std::vector<std::string>& names) {
  Qt::KeyboardModifiers keys = Qt::NoModifier;
  for (const std::string& name : names) {
    const int i = itemNamed(view, name);
    QVERIFY2(i >= 0, name.c_str());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, keys, view.ItemRect(i).center());
    keys = Qt::ControlModifier;
  }
  QCOMPARE(view.SelectedCount(), int(names.size()));
}

}  // namespace

class FormMainDropsTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  // Thumbnails dropped on a folder of the tree go there; the view lets them go.
  void thumbnailsDroppedOnATreeNodeMoveThere() {
    const std::string a = MakeDir("A"), b = MakeDir("B");
    const std::string one = makePicture("A/one.png"), two = makePicture("A/two.png");
    makePicture("A/three.png");
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    TShellTreeView& tree = *form.ShellTree();
    TShellTreeNode* target = nodeOf(tree, b);
    openFolder(form, a);
    TThumbView& view = *form.ThumbView();
    selectItems(view, {"one.png", "three.png"});
    const auto data = ourData({one, a + "/three.png"}, TDragOrigin::Thumbs);
    const Answer answer = dragTo(tree.viewport(), pointOf(tree, target), data.get(), true);
    QVERIFY(answer.accepted);
    QCOMPARE(answer.action, Qt::MoveAction);
    QTRY_VERIFY(fs::exists(b + "/one.png"));
    QVERIFY(fs::exists(b + "/three.png"));
    QVERIFY(!fs::exists(one));
    QVERIFY(fs::exists(two));
    QTRY_VERIFY(!hasItem(view, "one.png"));
    QVERIFY(!hasItem(view, "three.png"));
    QVERIFY(hasItem(view, "two.png"));
  }

  // The viewer's file dropped on a folder item goes into that folder and is shown there.
  void theViewersFileDroppedOnAFolderItemIsOpenedAtItsNewPlace() {
    const std::string a = MakeDir("A"), sub = MakeDir("A/Sub");
    const std::string photo = makePicture("A/photo.png");
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    form.OpenPath(photo);
    QTRY_VERIFY(form.ThumbView()->ScanComplete());
    QCOMPARE(form.CurrentFile(), photo);
    QCOMPARE(form.Viewers()->ZoomView()->FileName(), photo);
    TThumbView& view = *form.ThumbView();
    const int folder = itemNamed(view, "Sub");
    QVERIFY(folder >= 0);
    const auto data = ourData({photo}, TDragOrigin::Viewer);
    const Answer answer = dragTo(view.viewport(), view.ItemRect(folder).center(), data.get(), true);
    QVERIFY(answer.accepted);
    QCOMPARE(answer.action, Qt::MoveAction);
    const std::string moved = sub + "/photo.png";
    QTRY_COMPARE(form.CurrentFile(), moved);
    QVERIFY(fs::exists(moved));
    QVERIFY(!fs::exists(photo));
    QCOMPARE(form.ThumbView()->FolderPath(), sub);
    QCOMPARE(form.SelectedPath(), sub);
  }

  // A folder of the tree dropped on another node moves there; the tree shows it at its new
  // place, its notices and change event on again, and the window follows it.
  void aTreeFolderDroppedOnAnotherNodeMovesThere() {
    const std::string a = MakeDir("A"), b = MakeDir("B"), x = MakeDir("A/X");
    makePicture("A/X/inside.png");
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    TShellTreeView& tree = *form.ShellTree();
    TShellTreeNode* target = nodeOf(tree, b);
    tree.SelectPath(x);
    QCOMPARE(form.ThumbView()->FolderPath(), x);
    const auto data = ourData({x}, TDragOrigin::Tree);
    const Answer answer = dragTo(tree.viewport(), pointOf(tree, target), data.get(), true);
    QVERIFY(answer.accepted);
    const std::string moved = b + "/X";
    QTRY_COMPARE(form.SelectedPath(), moved);
    QVERIFY(fs::exists(moved + "/inside.png"));
    QVERIFY(!fs::exists(x));
    QVERIFY(tree.AutoRefresh());
    QVERIFY(bool(tree.OnChange));
    QCOMPARE(form.ThumbView()->FolderPath(), moved);
    // The old parent lost the node.
    TShellTreeNode* oldParent = nodeOf(tree, a);
    for (int i = 0; i < oldParent->childCount(); ++i) QVERIFY(oldParent->child(i)->text(0) != "X");
  }

  // What our own drags may not do: each is refused (the forbidden cursor) and moves nothing.
  void ourDragsAreRefusedWhereTheRulesSayNo() {
    const std::string a = MakeDir("A"), sub = MakeDir("A/Sub"), inner = MakeDir("A/Sub/Inner");
    const std::string one = makePicture("A/one.png");
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    TShellTreeView& tree = *form.ShellTree();
    TShellTreeNode* innerNode = nodeOf(tree, inner);
    openFolder(form, a);
    TThumbView& view = *form.ThumbView();
    selectItems(view, {"Sub"});
    const auto folderItem = ourData({sub}, TDragOrigin::Thumbs);
    // A folder item onto its own subfolder in the tree.
    QVERIFY(!dragTo(tree.viewport(), pointOf(tree, innerNode), folderItem.get(), true).accepted);
    // Onto its own node, the folder shown.
    QVERIFY(
        !dragTo(tree.viewport(), pointOf(tree, tree.Selected()), folderItem.get(), false).accepted);
    // A selected folder item onto itself, and onto a file item.
    QVERIFY(!dragTo(view.viewport(), view.ItemRect(itemNamed(view, "Sub")).center(),
                    folderItem.get(), true)
                 .accepted);
    QVERIFY(!dragTo(view.viewport(), view.ItemRect(itemNamed(view, "one.png")).center(),
                    folderItem.get(), true)
                 .accepted);
    // A folder of the tree onto a folder item.
    const auto treeFolder = ourData({sub}, TDragOrigin::Tree);
    QVERIFY(!dragTo(view.viewport(), view.ItemRect(itemNamed(view, "Sub")).center(),
                    treeFolder.get(), false)
                 .accepted);
    // Our drags dropped elsewhere on the window open nothing.
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, folderItem.get(),
                        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &move);
    QVERIFY(!move.isAccepted());
    QTest::qWait(50);
    QVERIFY(fs::exists(inner));
    QVERIFY(fs::exists(one));
    QCOMPARE(view.FolderPath(), a);
  }

  // A file manager's files dropped on a node: copied as it proposes, moved with Shift.
  void otherProgramsFilesGoIntoNodesAsTheKeysSay() {
    const std::string b = MakeDir("B"), downloads = MakeDir("Downloads");
    const std::string d1 = makePicture("Downloads/d1.png"), d2 = makePicture("Downloads/d2.png");
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    TShellTreeView& tree = *form.ShellTree();
    TShellTreeNode* target = nodeOf(tree, b);
    tree.SelectPath(downloads);
    const auto first = outsideData({d1});
    Answer answer = dragTo(tree.viewport(), pointOf(tree, target), first.get(), true);
    QVERIFY(answer.accepted);
    QCOMPARE(answer.action, Qt::CopyAction);
    QTRY_VERIFY(fs::exists(b + "/d1.png"));
    QVERIFY(fs::exists(d1));
    const auto second = outsideData({d2});
    answer = dragTo(tree.viewport(), pointOf(tree, target), second.get(), true, Qt::ShiftModifier);
    QCOMPARE(answer.action, Qt::MoveAction);
    QTRY_VERIFY(fs::exists(b + "/d2.png"));
    QTRY_VERIFY(!fs::exists(d2));
    // Into a folder they are in already: refused.
    const auto again = outsideData({b + "/d1.png"});
    QVERIFY(!dragTo(tree.viewport(), pointOf(tree, target), again.get(), false).accepted);
  }

  // A file manager's files dropped on the thumbnail view beside its folder items open their
  // folder, as a drop on the window always did.
  void otherProgramsFilesDroppedElsewhereOpenTheirFolder() {
    const std::string a = MakeDir("A"), downloads = MakeDir("Downloads");
    const std::string d1 = makePicture("Downloads/d1.png");
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    openFolder(form, a);
    TThumbView& view = *form.ThumbView();
    const auto data = outsideData({d1});
    const QPoint empty(view.viewport()->width() - 5, view.viewport()->height() - 5);
    const Answer answer = dragTo(view.viewport(), empty, data.get(), true);
    QVERIFY(answer.accepted);
    QCOMPARE(answer.action, Qt::CopyAction);
    QTRY_COMPARE(view.FolderPath(), downloads);
    QCOMPARE(form.SelectedPath(), downloads);
    QVERIFY(fs::exists(d1));
  }
};

int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainDropsTest>(argc, argv);
}

#include "FormMainDropsTest.moc"
