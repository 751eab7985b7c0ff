/*
 * Qt Test suite that drives TShellTreeView over a scratch folder tree under the test home. Each
 * slot builds directories with mk(), points a tree at root() or at a shell root, and then checks
 * the tree's nodes, selection, renames, notifier watches, drops or drawing. The local Tree
 * subclass records error boxes, context menu picks, invoked verbs and populate calls so that tests
 * can assert on them. deliver() must run after any outside file change and before the tree is
 * checked. init() records how many PIDL blocks are live and cleanup() compares that count, so
 * every tree must be a local that is destroyed before its slot returns.
 */
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <set>

#include "browse/tree/ShellTreeView.h"
#include "platform/shell/ChangeSource.h"
#include "platform/shell/PidlManager.h"
#include "platform/shell/ShellFileNotifier.h"
#include "support/TestHome.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// A tree that records its error boxes and menu commands instead of showing them.
class Tree : public TShellTreeView {
 public:
  // Collects each ShowError text in place of a message box; the rename test expects exactly one
  // entry after its refused rename.
  QStringList errors;
  // The verb ExecContextMenu returns as if the user had picked it. It is empty until a test sets
  // it.
  std::string menuChoice;
  // One "verb path" string for each command that reached InvokeCommand, so a test can tell run
  // verbs from vetoed ones.
  std::vector<std::string> invoked;
  // Path of every node passed to PopulateNode, in call order. The refresh test clears it and then
  // expects it to stay empty.
  std::vector<std::string> populated;

  // The path is recorded before the base read runs, so the list also holds reads that end with the
  // node left empty.
  void PopulateNode(TShellTreeNode* node) override {
    populated.push_back(PathOfNode(node));
    TShellTreeView::PopulateNode(node);
  }
  // Sends a mouse context menu event at the centre of the node's row, with the global position
  // mapped from the viewport, straight to the handler. The stubbed ExecContextMenu then supplies
  // menuChoice.
  void context(TShellTreeNode* node) {
    const QPoint at = visualItemRect(node).center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, viewport()->mapToGlobal(at));
    contextMenuEvent(&e);
  }

  // True only while an inline label editor is open. Tests use it to tell whether EditSelected or
  // the Rename verb started an edit.
  bool editing() const { return state() == QAbstractItemView::EditingState; }

 protected:
  void ShowError(const QString& text) override { errors << text; }
  // The node, point and flag are ignored; the pick is always menuChoice.
  std::string ExecContextMenu(TShellTreeNode*, const QPoint&, bool) override { return menuChoice; }
  void InvokeCommand(TShellTreeNode* node, const std::string& verb) override {
    invoked.push_back(verb + " " + PathOfNode(node));
  }
};

// Root of each test's folder layout. init() creates it fresh and cleanup() removes the whole home.
fs::path root() {
  return test::home() / "root";
}

// Creates every missing level and returns the deepest full path. For example, mk("A/A1/A2") makes
// A, A/A1 and A/A1/A2 and returns root()/A/A1/A2.
std::string mk(const std::string& relative) {
  fs::create_directories(root() / relative);
  return (root() / relative).string();
}

// A null node gives an empty list. Otherwise the labels come back in the tree's display order,
// which the expected lists spell out.
QStringList childTexts(TShellTreeNode* node) {
  QStringList out;
  for (int i = 0; node && i < node->childCount(); ++i) out << node->child(i)->text(0);
  return out;
}

// Returns nullptr when no child has that label, so a missing folder fails at its first use.
TShellTreeNode* childNamed(TShellTreeNode* node, const QString& text) {
  for (int i = 0; node && i < node->childCount(); ++i)
    if (node->child(i)->text(0) == text) return node->Child(i);
  return nullptr;
}

// Lets inotify's events reach the tree.
void deliver(TShellTreeView& tree) {
  // The source's pending events are read first, then processEvents runs the work they queued.
  // Without both steps, the checks that follow would see the tree from before the change.
  tree.Notifier().Source().ReadNow();
  QCoreApplication::processEvents();
}

}  // namespace

class ShellTreeViewTest : public QObject {
  Q_OBJECT
 private slots:
  // Snapshot of live PIDL blocks, taken after the fresh home exists, for cleanup() to compare.
  void init() {
    test::makeFreshHome();
    fs::create_directories(root());
    liveBlocks_ = PidlManager().LiveBlocks();
  }
  void cleanup() {
    // Every list the trees made went back to the manager.
    QCOMPARE(PidlManager().LiveBlocks(), liveBlocks_);
    // Only the drive test sets this variable, but clearing it each time keeps later slots on the
    // default mount table.
    unsetenv("PIXOLET_MOUNTS");
    test::removeFreshHome();
  }

  // The Desktop top node starts expanded. Dropping the system items (ftFolders alone) removes
  // Computer but keeps Home, and the alias changes only the top label.
  void desktopRootShowsHomeAndComputerOnlyWithSystemItems() {
    TShellTreeView tree;
    QCOMPARE(tree.TopNode()->text(0), QString("Desktop"));
    QVERIFY(tree.TopNode()->isExpanded());
    QCOMPARE(childTexts(tree.TopNode()), QStringList({"Home", "Computer"}));
    tree.SetFolderTypes(ftFolders);
    QCOMPARE(childTexts(tree.TopNode()), QStringList({"Home"}));
    tree.SetRootAlias("Everything");
    QCOMPARE(tree.TopNode()->text(0), QString("Everything"));
  }

  // A missing custom directory throws and leaves no top-level item. The Control Panel root also
  // throws, while the drives root works and is labelled "Computer".
  void rootsThatCannotBeHadRaise() {
    TShellTreeView tree;
    QVERIFY_THROWS_EXCEPTION(EShellError, tree.SetCustomRootDirectory((root() / "nope").string()));
    QCOMPARE(tree.topLevelItemCount(), 0);
    QVERIFY_THROWS_EXCEPTION(EShellError, tree.SetRootFolder(TShellRootFolder::rControlPanel));
    tree.SetRootFolder(TShellRootFolder::rDrives);
    QCOMPARE(tree.TopNode()->text(0), QString("Computer"));
  }

  // By default only visible folders are listed, so ".hidden" and file.txt are left out. A folder's
  // children are read on its first expansion. Whether a folder shows an expand button depends on
  // whether it has subfolders.
  void childrenAreReadOnFirstExpansionAndEmptyFoldersLoseTheirButton() {
    mk("Alpha/Inner");
    mk("beta");
    mk(".hidden");
    std::ofstream(root() / "file.txt");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    TShellTreeNode* top = tree.TopNode();
    QCOMPARE(childTexts(top), QStringList({"Alpha", "beta"}));
    TShellTreeNode* alpha = childNamed(top, "Alpha");
    TShellTreeNode* beta = childNamed(top, "beta");
    QCOMPARE(alpha->childCount(), 0);  // not read yet
    QVERIFY(alpha->HasChildren());
    QVERIFY(!beta->HasChildren());  // no subfolders: no button
    alpha->setExpanded(true);
    QCOMPARE(childTexts(alpha), QStringList({"Inner"}));
    TShellTreeNode* inner = alpha->Child(0);
    // Forcing the button onto an empty folder checks that the expansion finds nothing, removes the
    // button and leaves the node collapsed.
    inner->SetHasChildren(true);  // as a file system that cannot tell would say
    inner->setExpanded(true);
    QVERIFY(!inner->HasChildren());
    QVERIFY(!inner->isExpanded());

    // Widening the types re-reads the top node; the hidden folder sorts first and the file joins
    // the list.
    tree.SetFolderTypes(ftFolders | ftNonFolders | ftIncludeHidden);
    QCOMPARE(childTexts(top), QStringList({".hidden", "Alpha", "beta", "file.txt"}));
  }

  // RefreshNode merges: AA is added, C is removed, and A keeps its node pointer and the expansion
  // of both levels. An empty populated list proves no node was read through PopulateNode again.
  void refreshMergesAndKeepsNodesAndExpansion() {
    mk("A/A1/A2");
    mk("B");
    mk("C");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    TShellTreeNode* a = childNamed(tree.TopNode(), "A");
    a->setExpanded(true);
    a->Child(0)->setExpanded(true);
    mk("AA");
    fs::remove(root() / "C");
    tree.populated.clear();
    tree.RefreshNode(tree.TopNode());
    QCOMPARE(childTexts(tree.TopNode()), QStringList({"A", "AA", "B"}));
    QCOMPARE(childNamed(tree.TopNode(), "A"), a);
    QVERIFY(a->isExpanded());
    QVERIFY(a->Child(0)->isExpanded());
    QVERIFY(tree.populated.empty());
  }

  // SelectPath fires OnChange with the new path. The PIDL text form begins with "#" (rfind at 0 is
  // a starts-with test) and selects the same folder again when given back.
  void selectPathPidlTextAndFind() {
    const std::string deep = mk("x/y/z");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    std::string changed;
    tree.OnChange = [&](TShellTreeView* t, TShellTreeNode* n) { changed = t->PathOfNode(n); };
    tree.SelectPath(deep);
    QCOMPARE(tree.SelectedPath(), deep);
    QCOMPARE(changed, deep);
    const std::string text = tree.SelectedPidlText();
    QVERIFY(text.rfind("#", 0) == 0);
    tree.SelectPath(root().string());
    QCOMPARE(tree.SelectedPath(), root().string());
    tree.SelectPidlText(text);
    QCOMPARE(tree.SelectedPath(), deep);
    QCOMPARE(tree.FindNodeByPidl(tree.Selected()->AbsolutePidl.get()), tree.Selected());

    // From the Desktop the same folder is reached through Home or Computer.
    Tree desktop;
    // From the Desktop the deep path is still found. A folder under test::home()/home is reached
    // through the "Home" node.
    desktop.SelectPath(deep);
    QCOMPARE(desktop.SelectedPath(), deep);
    fs::create_directories(test::home() / "home" / "Pictures");
    desktop.SelectPath((test::home() / "home" / "Pictures").string());
    QCOMPARE(desktop.Selected()->text(0), QString("Pictures"));
    QCOMPARE(desktop.Selected()->ParentNode()->text(0), QString("Home"));
  }

  // The "k" key expands the current node by one level only, leaving q collapsed. The "m" key
  // collapses the node together with its expanded descendants.
  void kExpandsOneLevelAndMCollapsesTheBranch() {
    mk("p/q/r");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    TShellTreeNode* p = childNamed(tree.TopNode(), "p");
    tree.setCurrentItem(p);
    QTest::keyClicks(&tree, "k");
    QVERIFY(p->isExpanded());
    TShellTreeNode* q = p->Child(0);
    QVERIFY(!q->isExpanded());
    q->setExpanded(true);
    tree.setCurrentItem(p);
    QTest::keyClicks(&tree, "m");
    QVERIFY(!p->isExpanded());
    QVERIFY(!q->isExpanded());
  }

  // Renames need tvoAllowRename. Expanding Old makes the notifier watch it; a copy of its PIDL is
  // kept to check that the watch on the old location ends.
  void labelEditRenamesThroughTheShell() {
    mk("Old/Sub");
    mk("Taken");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    tree.SetOptions(tvoAllowRename);
    TShellTreeNode* old = childNamed(tree.TopNode(), "Old");
    old->setExpanded(true);
    QVERIFY(tree.Notifier().Watching(old->AbsolutePidl.get()));
    Pidl before = ILClone(old->AbsolutePidl.get());

    // An unchanged label and an existing target both return false. Only the clash raises an error
    // box, and the Taken folder is left untouched.
    QVERIFY(!tree.EndLabelEdit(old, "Old"));    // unchanged: nothing asked
    QVERIFY(!tree.EndLabelEdit(old, "Taken"));  // never replaces an existing folder
    QCOMPARE(old->text(0), QString("Old"));
    QCOMPARE(tree.errors.size(), 1);
    QVERIFY(fs::is_directory(root() / "Taken"));

    // A successful rename moves the folder on disk with its contents and updates the node's label
    // and path.
    QVERIFY(tree.EndLabelEdit(old, "New"));
    QCOMPARE(old->text(0), QString("New"));
    QVERIFY(fs::is_directory(root() / "New" / "Sub"));
    QCOMPARE(tree.PathOfNode(old), (root() / "New").string());
    QVERIFY(!tree.Notifier().Watching(before.get()));
    // Re-expanding reads the children under the new path.
    old->setExpanded(true);  // children come back from the new path
    QCOMPARE(tree.PathOfNode(old->Child(0)), (root() / "New" / "Sub").string());

    // The notifier's report of that rename changes nothing more.
    deliver(tree);
    QCOMPARE(childTexts(tree.TopNode()), QStringList({"New", "Taken"}));
  }

  // Runs the real inline editor, which needs a shown, exposed window.
  void typingANewLabelRenamesTheFolder() {
    mk("Before");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    tree.SetOptions(tvoAllowRename);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setCurrentItem(childNamed(tree.TopNode(), "Before"));
    tree.EditSelected();
    auto* editor = tree.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText("After");
    QTest::keyClick(editor, Qt::Key_Return);  // the editor commits from a posted call
    // Polled, because Return commits through a queued call rather than at once.
    QTRY_VERIFY(fs::is_directory(root() / "After"));
    QCOMPARE(tree.Selected()->text(0), QString("After"));

    // The top node is not renamed from inside the tree.
    tree.setCurrentItem(tree.TopNode());
    tree.EditSelected();
    QVERIFY(!tree.editing());
  }

  // The "Rename" pick opens the editor without going through OnContextCommand or InvokeCommand.
  // Other verbs are bracketed by before and after calls to OnContextCommand, and the handler can
  // set execute to false to stop one.
  void contextMenuRenameStartsEditingAndOtherVerbsAreBracketed() {
    mk("Folder");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    tree.SetOptions(tvoContextMenu | tvoAllowRename);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    TShellTreeNode* node = childNamed(tree.TopNode(), "Folder");
    tree.setCurrentItem(node);

    std::vector<std::string> log;
    tree.OnContextCommand = [&](TShellTreeView*, const std::string& verb, TShellCommandStatus s,
                                bool& execute) {
      log.push_back(verb + (s == TShellCommandStatus::csBefore ? " before" : " after"));
      if (verb == "delete") execute = false;
    };
    tree.menuChoice = "Rename";
    tree.context(node);
    QVERIFY(tree.editing());
    QVERIFY(log.empty() && tree.invoked.empty());
    tree.closePersistentEditor(node);
    tree.setFocus();
    QTest::keyClick(tree.focusWidget(), Qt::Key_Escape);

    // copy runs in full: before, invoke, after. delete is vetoed in its before call, so it gets no
    // after call and no invoke, and the folder stays on disk.
    tree.menuChoice = "copy";
    tree.context(node);
    tree.menuChoice = "delete";
    tree.context(node);
    QCOMPARE(log, (std::vector<std::string>{"copy before", "copy after", "delete before"}));
    QCOMPARE(tree.invoked, (std::vector<std::string>{"copy " + (root() / "Folder").string()}));
    QVERIFY(fs::is_directory(root() / "Folder"));
  }

  // Outside changes reach the tree only through deliver(). Each step checks the expanded parents'
  // child lists and that hidden folders are not shown.
  void foldersMadeRenamedAndDeletedOutsideAppearAndVanish() {
    mk("Watched/first");
    mk("Other/inside");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    std::vector<std::string> changes;
    tree.OnChange = [&](TShellTreeView* t, TShellTreeNode* n) {
      changes.push_back(t->PathOfNode(n));
    };
    TShellTreeNode* watched = childNamed(tree.TopNode(), "Watched");
    TShellTreeNode* other = childNamed(tree.TopNode(), "Other");
    watched->setExpanded(true);
    other->setExpanded(true);

    mk("Watched/made");
    mk("Watched/.secret");  // hidden folders stay hidden
    deliver(tree);
    QCOMPARE(childTexts(watched), QStringList({"first", "made"}));

    fs::rename(root() / "Watched" / "made", root() / "Watched" / "renamed");
    deliver(tree);
    QCOMPARE(childTexts(watched), QStringList({"first", "renamed"}));

    // Moved to another folder: the old node goes, the new parent is read again.
    fs::rename(root() / "Watched" / "renamed", root() / "Other" / "moved");
    deliver(tree);
    QCOMPARE(childTexts(watched), QStringList({"first"}));
    QCOMPARE(childTexts(other), QStringList({"inside", "moved"}));

    // Deleting the selected folder moves the selection up and the window follows.
    tree.setCurrentItem(childNamed(watched, "first"));
    changes.clear();
    fs::remove(root() / "Watched" / "first");
    deliver(tree);
    QCOMPARE(watched->childCount(), 0);
    QCOMPARE(tree.SelectedPath(), (root() / "Watched").string());
    QCOMPARE(changes, (std::vector<std::string>{(root() / "Watched").string()}));
  }

  // Only the selected folder's own removal moves the selection and is reported: folders made or
  // removed elsewhere, inside the selected folder too, leave what the window shows alone.
  void changesBesideTheSelectionReportNoChange() {
    mk("Shown/gone");
    mk("Other/gone");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    TShellTreeNode* shown = childNamed(tree.TopNode(), "Shown");
    TShellTreeNode* other = childNamed(tree.TopNode(), "Other");
    shown->setExpanded(true);
    other->setExpanded(true);
    tree.setCurrentItem(shown);
    std::vector<std::string> changes;
    tree.OnChange = [&](TShellTreeView* t, TShellTreeNode* n) {
      changes.push_back(t->PathOfNode(n));
    };
    // Both removals happen before one deliver(), and both creations before the next, so changes in
    // two folders arrive in one read.
    for (const char* dir : {"Shown/gone", "Other/gone"}) fs::remove(root() / dir);
    deliver(tree);
    for (const char* dir : {"Shown/made", "Other/made"}) mk(dir);
    deliver(tree);
    QCOMPARE(childTexts(shown), QStringList({"made"}));
    QCOMPARE(childTexts(other), QStringList({"made"}));
    QCOMPARE(tree.Selected(), shown);
    QCOMPARE(changes, std::vector<std::string>());
  }

  // The notifier's handler is wrapped to count reports. Ten new folders in one folder arrive as
  // one report, and the single refresh keeps the Keep node and its expansion: 10 new folders plus
  // Keep give 11 children.
  void aBurstInOneFolderIsOneRefreshKeepingExpansion() {
    mk("Many/Keep/Inner");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    TShellTreeNode* many = childNamed(tree.TopNode(), "Many");
    many->setExpanded(true);
    TShellTreeNode* keep = childNamed(many, "Keep");
    keep->setExpanded(true);
    int reports = 0;
    auto handler = tree.Notifier().OnShellChange;
    tree.Notifier().OnShellChange = [&](TShellFileNotifier* n, TShellEventTypes e,
                                        const TShellPidlPair& p) {
      ++reports;
      handler(n, e, p);
    };
    for (int i = 0; i < 10; ++i) mk("Many/new" + std::to_string(i));
    deliver(tree);
    QCOMPARE(reports, 1);
    QCOMPARE(many->childCount(), 11);
    QCOMPARE(childNamed(many, "Keep"), keep);
    QVERIFY(keep->isExpanded());
  }

  // A folder is watched only while expanded. When a refresh finds the expanded folder deleted, its
  // watch ends and the top node is left with no children.
  void watchesFollowExpansionAndDeletion() {
    mk("W/V");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    TShellTreeNode* w = childNamed(tree.TopNode(), "W");
    Pidl wPidl = ILClone(w->AbsolutePidl.get());
    w->setExpanded(true);
    QVERIFY(tree.Notifier().Watching(wPidl.get()));
    w->setExpanded(false);
    QVERIFY(!tree.Notifier().Watching(wPidl.get()));
    w->setExpanded(true);
    fs::remove_all(root() / "W");
    tree.RefreshNode(tree.TopNode());
    QVERIFY(!tree.Notifier().Watching(wPidl.get()));
    QCOMPARE(tree.topLevelItem(0)->childCount(), 0);
  }

  // The mount table is a file named by PIXOLET_MOUNTS with three rows: "/", the card and the disk.
  // Rewriting it without the card makes the card's drive root report no medium.
  void aDriveWithoutMediumSaysSoAndIsPassedOver() {
    const std::string card = mk("card"), disk = mk("disk");
    const fs::path table = test::home() / "mounts";
    auto writeTable = [&](bool cardIn) {
      std::ofstream out(table);
      out << "/dev/sda1 / ext4 rw 0 0\n";
      if (cardIn) out << "/dev/sdz1 " << card << " vfat rw 0 0\n";
      out << "/dev/sdy1 " << disk << " ext4 rw 0 0\n";
    };
    writeTable(true);
    setenv("PIXOLET_MOUNTS", table.c_str(), 1);
    Tree tree;
    tree.SetRootFolder(TShellRootFolder::rDrives);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    TShellTreeNode* cardNode = childNamed(tree.TopNode(), "card");
    QVERIFY(cardNode && tree.IsDriveRoot(cardNode));
    cardNode->SetHasChildren(true);
    writeTable(false);  // the card is taken out

    // The expansion fails: the node stays collapsed and one "No disk in drive" error is shown.
    cardNode->setExpanded(true);
    QVERIFY(!cardNode->isExpanded());
    QCOMPARE(tree.errors, QStringList({"No disk in drive"}));

    TShellTreeNode* fsNode = childNamed(tree.TopNode(), "File System");
    TShellTreeNode* diskNode = childNamed(tree.TopNode(), "disk");
    tree.setFocus();
    tree.setCurrentItem(fsNode);
    // Down from "File System" lands on the disk, skipping the card without a medium, and Up from
    // the disk goes back the same way.
    QTest::keyClick(&tree, Qt::Key_Down);
    QCOMPARE(tree.Selected(), diskNode);
    QTest::keyClick(&tree, Qt::Key_Up);
    QCOMPARE(tree.Selected(), fsNode);
    tree.setCurrentItem(diskNode);
    // EditSelected on a drive root opens no editor.
    tree.EditSelected();  // drive roots keep their names
    QVERIFY(!tree.editing());
  }

  // Removing S with its selected child T moves the selection up to the top node, the nearest
  // surviving ancestor, and OnChange reports root's path.
  void aDeletedNodeTakesItsSelectionUpEvenWhenARefreshFindsIt() {
    mk("S/T");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    TShellTreeNode* s = childNamed(tree.TopNode(), "S");
    s->setExpanded(true);
    tree.setCurrentItem(s->Child(0));
    std::string followed;
    tree.OnChange = [&](TShellTreeView* t, TShellTreeNode* n) { followed = t->PathOfNode(n); };
    fs::remove_all(root() / "S");
    tree.RefreshNode(tree.TopNode());
    QCOMPARE(tree.Selected(), tree.TopNode());
    QCOMPARE(followed, root().string());
  }

  // The compressed colour is used only on compressed nodes that are not selected. Info tips hold
  // the node's path. Icon indexes stay at -1 until the decoration role is first asked for.
  void drawingRolesFollowTheProperties() {
    mk("plain");
    mk("packed");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    TShellTreeNode* packed = childNamed(tree.TopNode(), "packed");
    TShellTreeNode* plain = childNamed(tree.TopNode(), "plain");
    packed->Compressed = true;
    tree.SetCompressedColor(Qt::blue);
    QCOMPARE(packed->data(0, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    QVERIFY(!plain->data(0, Qt::ForegroundRole).isValid());
    tree.setCurrentItem(packed);  // the selected node is drawn as selected
    QVERIFY(!packed->data(0, Qt::ForegroundRole).isValid());

    QVERIFY(!plain->data(0, Qt::ToolTipRole).isValid());
    tree.SetInfoTips(true);
    QVERIFY(plain->data(0, Qt::ToolTipRole)
                .toString()
                .contains(QString::fromStdString(root().string())));

    QCOMPARE(plain->ImageIndex, -1);  // icons wait until the node is drawn
    plain->data(0, Qt::DecorationRole);
    QVERIFY(plain->ImageIndex >= 0);
    QVERIFY(plain->SelectedIndex >= 0);
  }

  // With tvoDragDrop, a drag over a node is offered to the owner, which accepts it or not; the
  // node is highlighted while it is accepted, and the drop goes to the owner too.
  void dropsOnNodesAreTheOwnersAndTheTargetIsHighlighted() {
    mk("A");
    mk("B");
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    QCOMPARE(tree.dragDropMode(), QAbstractItemView::NoDragDrop);
    tree.SetOptions(tvoDragDrop);
    QCOMPARE(tree.dragDropMode(), QAbstractItemView::DragDrop);
    tree.resize(300, 300);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    TShellTreeNode* a = childNamed(tree.TopNode(), "A");
    TShellTreeNode* b = childNamed(tree.TopNode(), "B");
    tree.OnDragOver = [](TShellTreeView* t, QDropEvent* e, int x, int y, bool& accept) {
      TShellTreeNode* node = t->NodeAtPoint(x, y);
      accept = node && node->text(0) == "A";
      e->setDropAction(Qt::MoveAction);
    };
    QStringList dropped;
    tree.OnDragDrop = [&](TShellTreeView* t, QDropEvent* e, int x, int y) {
      dropped << t->NodeAtPoint(x, y)->text(0);
      e->accept();
    };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/elsewhere/file.txt")});
    const QPoint atA = tree.visualItemRect(a).center(), atB = tree.visualItemRect(b).center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(atA, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::MoveAction);
    QCOMPARE(tree.DropTarget(), a);
    QVERIFY(a->data(0, Qt::BackgroundRole).isValid());
    // Moving over B is refused, which also clears the drop target, so B is never highlighted.
    QDragMoveEvent overB(atB, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &overB);
    QVERIFY(!overB.isAccepted());
    QCOMPARE(tree.DropTarget(), nullptr);
    // The drop at A reaches OnDragDrop once, and the target is cleared afterwards.
    QDropEvent drop(atA, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(dropped, QStringList{"A"});
    QCOMPARE(tree.DropTarget(), nullptr);
  }

  // Sixty folders make the list scroll. The 4×3 tile has one red pixel at (0,0), so red appears
  // only in tile column 0 and on rows that are level with the tree's top modulo 3.
  void backgroundPatternScrollsWithTheTree() {
    for (int i = 0; i < 60; ++i) mk("d" + std::to_string(100 + i));
    Tree tree;
    tree.SetCustomRootDirectory(root().string());
    QImage tile(4, 3, QImage::Format_RGB32);
    tile.fill(Qt::white);
    tile.setPixel(0, 0, qRgb(255, 0, 0));
    tree.SetBackground(QPixmap::fromImage(tile));
    tree.resize(300, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // A spot to the right of every label shows the pattern.
    const int x = tree.viewport()->width() - 8;
    auto redRows = [&] {
      const QImage shot = tree.viewport()->grab().toImage();
      std::set<int> rows;
      // Red rows satisfy (y - top) % 3 == 0, so the set of y % 3 over these twelve rows should be
      // top mod 3. Adding 3 before the last % handles a negative top, for example -20 % 3 = -2,
      // and (-2 + 3) % 3 = 1.
      for (int y = 60; y < 72; ++y)  // rows away from the highlighted current node
        if (shot.pixel(x - x % 4, y) == qRgb(255, 0, 0)) rows.insert(y % 3);
      return rows;
    };
    // Icons are asked for only while drawing, so fewer than 20 of the 60 children should have an
    // image index.
    int withIcons = 0;  // only the nodes on screen were asked for icons
    for (int i = 0; i < tree.TopNode()->childCount(); ++i)
      withIcons += tree.TopNode()->Child(i)->ImageIndex >= 0;
    QVERIFY2(withIcons > 0 && withIcons < 20, qPrintable(QString::number(withIcons)));
    const QPoint top = tree.visualItemRect(tree.TopNode()).topLeft();
    QCOMPARE(redRows(), std::set<int>{((top.y() % 3) + 3) % 3});
    // After scrolling, the top node's rect starts above the viewport, and the pattern must move by
    // the same offset.
    tree.verticalScrollBar()->setValue(1);
    const int scrolled = tree.visualItemRect(tree.TopNode()).top();
    QVERIFY(scrolled < 0);
    QCOMPARE(redRows(), std::set<int>{((scrolled % 3) + 3) % 3});
  }

 private:
  // PIDL blocks live when the current slot began.
  long liveBlocks_ = 0;
};

// A QApplication is needed for widgets. qExec runs each private slot with init() before it and
// cleanup() after it.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ShellTreeViewTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ShellTreeViewTest.moc"
