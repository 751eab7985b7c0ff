// The main window's coordination: OpenPath, FolderChanged, the history, ShowFile's enable
// rules, drops, the status bar and the commands that exist.

#include <QAction>
#include <QDockWidget>
#include <QImage>
#include <QMenu>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/CaptureStrip.h"
#include "app/CommandTable.h"
#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "platform/shell/ChangeSource.h"
#include "platform/shell/ShellFileNotifier.h"
#include "settings/Config.h"
#include "support/TestHome.h"
#include "widget/app/FormMainFixture.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Writes a file holding the single byte "x" through test::writeFile and returns its full path.
// Only the name matters to the form: it picks the viewer by the file's extension, and the pictures
// are not real images.
std::string makeFile(const std::string& name) {
  return test::writeFile(name, "x").string();
}

// Looks up the command by its object name in the form's command table and reports whether its
// QAction is enabled. The name must exist in the table, because the result of Action() is used
// without a check.
bool enabled(TFormMain& form, const char* action) {
  return form.Commands()->Action(action)->isEnabled();
}

}  // namespace

// Each slot builds its own TFormMain over folders made with MakeDir, so no state passes from one
// test to the next. Settings such as Config.ShowOtherFiles are set before the form is built.
class FormMainNavigationTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  void openPathSelectsTheFolderAndShowsTheFile() {
    const std::string dir = MakeDir("Pics");
    const std::string file = makeFile("Pics/notes.txt");
    TFormMain form;
    // Given a file, OpenPath selects its folder in the tree, lists that folder in the thumbnail
    // view and makes the file current. Status panel 1 then shows the path after two spaces.
    form.OpenPath(file);
    QCOMPARE(form.SelectedPath(), dir);
    QCOMPARE(form.ThumbView()->FolderPath(), dir);
    QCOMPARE(form.CurrentFile(), file);
    QCOMPARE(form.StatusText(1), QString::fromStdString("  " + file));
    QVERIFY(!form.Navigating());
    // Only the folder enters the history, not the file, and it enters once, like any folder chosen
    // in the tree.
    QCOMPARE(form.History().Entries(), std::vector<std::string>{dir});  // a visit like any other

    // A folder given without a final "/" is the current file too; with one, there is none.
    form.OpenPath(dir);
    QCOMPARE(form.CurrentFile(), dir);
    form.OpenPath(dir + "/");
    // With the final "/" there is no current file, yet the view still lists the folder and status
    // panel 1 names the folder.
    QCOMPARE(form.CurrentFile(), std::string());
    QCOMPARE(form.ThumbView()->FolderPath(), dir);
    QCOMPARE(form.StatusText(1), QString::fromStdString("  " + dir));
  }

  // Three tree selections give three history entries with the index on the last one. Prev and Next
  // are enabled from the index: Prev needs an entry before it, Next one after it.
  void historyKeepsEveryVisitAndPrevNextMoveIn() {
    const std::string a = MakeDir("A"), b = MakeDir("B"), c = MakeDir("C"), d = MakeDir("D");
    TFormMain form;
    // A new form has an empty history, so there is nowhere to go back to.
    QVERIFY(!enabled(form, "Prev"));
    for (const std::string& dir : {a, b, c}) form.ShellTree()->SelectPath(dir);
    QCOMPARE(form.History().Entries(), (std::vector<std::string>{a, b, c}));
    QVERIFY(enabled(form, "Prev"));
    QVERIFY(!enabled(form, "Next"));

    // Each Prev moves the index back by one, from c at index 2 to a at index 0. Moving through the
    // history adds no entry.
    form.Commands()->Action("Prev")->trigger();
    form.Commands()->Action("Prev")->trigger();
    QCOMPARE(form.SelectedPath(), a);
    QCOMPARE(form.ThumbView()->FolderPath(), a);
    QCOMPARE(form.History().Index(), 0);
    QVERIFY(!enabled(form, "Prev"));
    QVERIFY(enabled(form, "Next"));
    // PopCut stays disabled however the history moves.
    QVERIFY(enabled(form, "PopCut") == false);

    form.Commands()->Action("Next")->trigger();
    QCOMPARE(form.SelectedPath(), b);

    // Selecting d while the index is on b, at 1, keeps c and appends d after it. The index goes to
    // the new last entry, 3, so Next becomes disabled again.
    form.ShellTree()->SelectPath(d);
    QCOMPARE(form.History().Entries(), (std::vector<std::string>{a, b, c, d}));
    QCOMPARE(form.History().Index(), 3);
    QVERIFY(enabled(form, "Prev"));
    QVERIFY(!enabled(form, "Next"));
    // Status panel 1 follows the tree's selection as it does OpenPath.
    QCOMPARE(form.StatusText(1), QString::fromStdString("  " + d));
  }

  // Opening the .mp3 puts the form in media mode. A later folder change must clear both the
  // current file and that mode.
  void aFolderChangeEmptiesTheCurrentFile() {
    const std::string a = MakeDir("A"), b = MakeDir("B");
    const std::string file = makeFile("A/song.mp3");
    TFormMain form;
    form.OpenPath(file);
    QVERIFY(form.MediaMode());
    form.ShellTree()->SelectPath(b);
    QCOMPARE(form.CurrentFile(), std::string());
    QVERIFY(!form.MediaMode());
    QCOMPARE(form.ThumbView()->FolderPath(), b);
  }

  // ShowFolder only changes what the view lists. FolderChanged(TFolderSource::View) is what moves
  // the tree and the history to match; without it the tree would stay on A and Up would have
  // nowhere to go.
  void theViewMovingIntoAFolderMovesTheTree() {
    const std::string a = MakeDir("A"), sub = MakeDir("A/Sub");
    TFormMain form;
    form.ShellTree()->SelectPath(a);
    form.ThumbView()->ShowFolder(sub);  // as a double click on the folder item does
    form.FolderChanged(TFolderSource::View);
    QCOMPARE(form.SelectedPath(), sub);
    QCOMPARE(form.History().Entries().back(), sub);
    QVERIFY(enabled(form, "Up"));
    form.Commands()->Action("Up")->trigger();
    QCOMPARE(form.SelectedPath(), a);
    QCOMPARE(form.ThumbView()->FolderPath(), a);
  }

  // Every folder change moves the history, whoever makes it: the folder opened by a path (at
  // the start) is a visit too, so that Previous leads back there from a folder entered in the
  // view by Enter or a double click.
  void foldersEnteredInTheViewAreVisitsAfterTheOpenedOne() {
    // Both the Return key and the double click must reach the view as real input events, so the
    // window is shown at a fixed size to lay the items out.
    const std::string a = MakeDir("A"), sub = MakeDir("A/Sub"), deeper = MakeDir("A/Sub/Deeper");
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    form.OpenPath(a);
    TThumbView& view = *form.ThumbView();
    // SelectByName can find an item only once the scan has listed it.
    QTRY_VERIFY(view.ScanComplete());
    view.SelectByName(sub);
    // Return on a focused folder item enters that folder.
    QTest::keyClick(&view, Qt::Key_Return);
    QCOMPARE(view.FolderPath(), sub);
    QVERIFY(enabled(form, "Prev"));
    // Entering a folder starts a new scan, which must finish before Deeper can be selected.
    QTRY_VERIFY(view.ScanComplete());
    view.SelectByName(deeper);
    // The double click goes to the viewport, at the centre of the focused item's rectangle in the
    // viewport's own coordinates.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {},
                       view.ItemRect(view.FocusIndex()).center());
    QCOMPARE(view.FolderPath(), deeper);
    QCOMPARE(form.History().Entries(), (std::vector<std::string>{a, sub, deeper}));
    form.Commands()->Action("Prev")->trigger();
    form.Commands()->Action("Prev")->trigger();
    QCOMPARE(view.FolderPath(), a);
    QVERIFY(!enabled(form, "Prev"));
    QVERIFY(enabled(form, "Next"));
    // The index is 0, on a. Opening the same folder again adds no visit, so the history stays at
    // three entries.
    form.OpenPath(a + "/");  // the same folder again: no new visit
    QCOMPARE(form.History().Entries().size(), size_t(3));
  }

  // Folders made or removed beside the shown folder, or inside it, never reload the view (its
  // selection, the viewer and the history stay); what another program changes in the shown
  // folder is merged in without Refresh.
  void changesOutsideAreMergedWithoutReloading() {
    // Shown holds a subfolder and two text files. Other holds a subfolder so that changes beside
    // the shown folder can be tested as well.
    const std::string shown = MakeDir("Shown"), other = MakeDir("Other");
    MakeDir("Shown/sub");
    MakeDir("Other/inner");
    makeFile("Shown/a.txt");
    const std::string b = makeFile("Shown/b.txt");
    // Set before the form is built, so the .txt files appear among the view's items.
    Config.ShowOtherFiles = true;
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    form.OpenPath(b);
    TThumbView& view = *form.ThumbView();
    QTRY_VERIFY(view.ScanComplete());
    QCOMPARE(form.CurrentFile(), b);
    TShellTreeView& tree = *form.ShellTree();
    TShellTreeNode* shownNode = tree.Selected();
    // Shown and Other are expanded so their subfolders exist as tree nodes. The creations and
    // removals below then reach nodes the tree has already filled.
    shownNode->setExpanded(true);
    TShellTreeNode* home = shownNode->ParentNode();
    for (int i = 0; i < home->childCount(); ++i)
      if (home->child(i)->text(0) == "Other") home->child(i)->setExpanded(true);
    // Taken now so that the merge below can be shown to add no history entry.
    const std::vector<std::string> history = form.History().Entries();

    fs::remove(fs::path(other) / "inner");
    fs::remove(fs::path(shown) / "sub");
    MakeDir("Other/made");
    MakeDir("Shown/made");
    makeFile("Shown/c.txt");
    fs::remove(fs::path(shown) / "a.txt");
    // ReadNow makes the change source deliver what the disk changes produced at once.
    // processEvents then lets the form handle them.
    tree.Notifier().Source().ReadNow();
    QCoreApplication::processEvents();
    // A set of names makes the check below independent of item order.
    const auto names = [&view] {
      std::set<std::string> out;
      for (int i = 0; i < view.ItemCount(); ++i) out.insert(view.Items(i).Name);
      return out;
    };
    // ".." is the parent item and "made" the new subfolder; sub and a.txt are gone. The items were
    // merged in, not reloaded.
    QTRY_COMPARE(names(), (std::set<std::string>{"..", "made", "b.txt", "c.txt"}));
    QTRY_VERIFY(view.ScanComplete());
    // The same node object is still selected, so the tree was not rebuilt. Its one child is
    // "made", since sub was removed.
    QCOMPARE(tree.Selected(), shownNode);
    QCOMPARE(shownNode->childCount(), 1);
    QCOMPARE(form.CurrentFile(), b);
    QCOMPARE(view.SelectedCount(), 1);
    QVERIFY(view.FocusIndex() >= 0);
    QCOMPARE(view.Items(view.FocusIndex()).Name, std::string("b.txt"));
    QCOMPARE(form.History().Entries(), history);
    // The count covers all four items, ".." and the folder included.
    QCOMPARE(form.StatusText(0), QString("  4 files loaded"));

    // Removing the current file from disk clears it through the same change path, and still adds
    // no history entry.
    fs::remove(b);  // the file shown goes: the viewer lets it go
    QTRY_COMPARE(form.CurrentFile(), std::string());
    QCOMPARE(form.History().Entries(), history);
  }

  // A file renamed in place stays the current file under its new name.
  void theCurrentFileFollowsAnInPlaceRename() {
    const std::string dir = MakeDir("Names");
    // A real BMP is written so that the image viewer can load it and the log stays free of load
    // errors.
    QImage picture(8, 6, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(QString::fromStdString(dir + "/a.bmp"), "BMP"));
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    form.OpenPath(dir + "/a.bmp");
    QTRY_VERIFY(form.ThumbView()->ScanComplete());
    TThumbView& view = *form.ThumbView();
    std::string name = "b.bmp";
    // OnEdited is the view's label-edit handler. It receives the new name by non-const reference;
    // here the rename succeeds and the name is kept.
    view.OnEdited(&view, "a.bmp", name, false);
    const std::string renamed = dir + "/b.bmp";
    QCOMPARE(form.CurrentFile(), renamed);
    QCOMPARE(form.StatusText(1), QString::fromStdString("  " + renamed));
    QCOMPARE(form.Viewers()->Viewer(TViewerKind::Image).FileName(), renamed);
    // Hidden and shown again, the viewer loads the file by its new name.
    form.Commands()->Action("ViewViewer")->trigger();
    form.Commands()->Action("ViewViewer")->trigger();
    QCOMPARE(form.Viewers()->Viewer(TViewerKind::Image).FileName(), renamed);
    // A "Cannot show" line in the log would mean the viewer tried to load the old name. The log
    // text is the failure message.
    const std::string log = test::readFile(test::home() / "pixolet" / "pixolet.log");
    QVERIFY2(log.find("Cannot show") == std::string::npos, log.c_str());
  }

  // The title names what is shown: the current file, else the current folder.
  void theTitleNamesTheShownFileOrFolder() {
    const std::string a = MakeDir("Holidays"), b = MakeDir("Work");
    const std::string file = makeFile("Holidays/notes.txt");
    TFormMain form;
    // With nothing shown, the title is only the program's name.
    QCOMPARE(form.windowTitle(), QString("Pixolet"));
    form.OpenPath(file);
    QCOMPARE(form.windowTitle(), QString("notes.txt - Pixolet"));
    form.ShellTree()->SelectPath(b);
    QCOMPARE(form.windowTitle(), QString("Work - Pixolet"));
    // The trailing "/" leaves no current file, so the title falls back to the folder's name.
    form.OpenPath(a + "/");
    QCOMPARE(form.windowTitle(), QString("Holidays - Pixolet"));
  }

  void refreshReopensTheFileOrRereadsTheFolder() {
    const std::string a = MakeDir("A");
    const std::string file = makeFile("A/notes.txt");
    TFormMain form;
    form.ShellTree()->SelectPath(a);
    form.ShowFile(file);
    // With a current file, Refresh works as OpenPath on it: the file stays current and the history
    // keeps its single entry.
    form.Commands()->Action("Refresh")->trigger();  // OpenPath: the file stays current
    QCOMPARE(QString::fromStdString(form.CurrentFile()), QString::fromStdString(file));
    QCOMPARE(form.History().Entries().size(), size_t(1));
    // An empty path clears the current file, so the next Refresh rereads the folder instead.
    form.ShowFile(std::string());
    form.Commands()->Action("Refresh")->trigger();  // a folder change of the tree
    QCOMPARE(form.ThumbView()->FolderPath(), a);
    // A folder Refresh counts as a tree folder change and appends a second "a" entry. OpenPath of
    // the same folder, by contrast, adds none.
    QCOMPARE(form.History().Entries(), (std::vector<std::string>{a, a}));
  }

  // Each row gives a file name and the expected media mode, image-tools strip state, capture
  // controls state and front viewer, the last as an int.
  void showFileSwitchesViewersAndStrips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("media");
    QTest::addColumn<bool>("imageTools");
    QTest::addColumn<bool>("capture");
    QTest::addColumn<int>("front");
    QTest::newRow("mp3") << "song.mp3" << true << false << false << int(TViewerKind::Media);
    // Of the two media files, only the .avi enables the capture controls.
    QTest::newRow("avi") << "clip.avi" << true << false << true << int(TViewerKind::Media);
    QTest::newRow("txt") << "notes.txt" << false << false << false << int(TViewerKind::Document);
    QTest::newRow("jpg") << "photo.jpg" << false << true << false << int(TViewerKind::Image);
    // An .exe is shown in the image viewer with the image tools enabled, as a .jpg is.
    QTest::newRow("exe") << "tool.exe" << false << true << false << int(TViewerKind::Image);
  }
  void showFileSwitchesViewersAndStrips() {
    QFETCH(QString, name);
    QFETCH(bool, media);
    QFETCH(bool, imageTools);
    QFETCH(bool, capture);
    QFETCH(int, front);
    const std::string file = makeFile("F/" + name.toStdString());
    TFormMain form;
    form.ShowFile(file);
    TViewerPanel* v = form.Viewers();
    QCOMPARE(form.MediaMode(), media);
    QCOMPARE(v->ImageTools()->widget()->isEnabled(), imageTools);
    QCOMPARE(v->CaptureControls()->ControlsEnabled(), capture);
    QCOMPARE(int(v->FrontViewer()), front);
    QCOMPARE(v->Viewer(TViewerKind(front)).FileName(), file);
    // Walks viewer kinds 0 to 2. Only the front viewer holds the file; every other viewer's file
    // name is empty.
    for (int other = 0; other < 3; ++other)
      if (other != front) QCOMPARE(v->Viewer(TViewerKind(other)).FileName(), std::string());
  }

  // While the viewer panel is hidden, ShowFile loads nothing. Showing the panel loads only the
  // file shown last.
  void aHiddenViewerLoadsNothingUntilShown() {
    const std::string a = makeFile("F/a.jpg"), b = makeFile("F/b.jpg");
    TFormMain form;
    form.ShowFile(a);
    form.Commands()->Action("ViewViewer")->trigger();
    QVERIFY(form.PanelViewer()->isHidden());
    // Hiding the panel also clears the file the viewer had loaded.
    QCOMPARE(form.Viewers()->Viewer(TViewerKind::Image).FileName(), std::string());
    form.ShowFile(b);
    QCOMPARE(form.Viewers()->Viewer(TViewerKind::Image).FileName(), std::string());
    form.Commands()->Action("ViewViewer")->trigger();
    QVERIFY(!form.PanelViewer()->isHidden());
    // b, not a: the file shown while the panel was hidden is the one loaded on showing.
    QCOMPARE(form.Viewers()->Viewer(TViewerKind::Image).FileName(), b);
  }

  // DropFiles opens a folder chosen from the dropped names and makes one of the files current.
  void droppedNamesOpenTheirFolder() {
    const std::string dir = MakeDir("Drop"), inner = MakeDir("Drop/Inner");
    const std::string f1 = makeFile("Drop/1.jpg"), f2 = makeFile("Drop/2.jpg"),
                      f3 = makeFile("Drop/3.jpg");
    TFormMain form;
    // For several files, their folder opens and the last one, f3, becomes current.
    form.DropFiles({f1, f2, f3});
    QCOMPARE(form.SelectedPath(), dir);
    QCOMPARE(form.ThumbView()->FolderPath(), dir);
    QCOMPARE(form.CurrentFile(), f3);

    // A folder dropped alone is opened as itself, with no current file.
    form.DropFiles({inner});  // a folder alone is opened itself
    QCOMPARE(form.SelectedPath(), inner);
    QCOMPARE(form.CurrentFile(), std::string());

    // With a folder and a file, the holding folder of the first name opens. f1, the only file,
    // becomes current.
    form.DropFiles({f1, inner});  // with others, the folder that holds it
    QCOMPARE(form.SelectedPath(), dir);
    QCOMPARE(form.CurrentFile(), f1);
  }

  // PIXOLET_STATUS_LOG names a file to which the form writes each status change as the panel
  // number, a tab and the text.
  void loadingDrivesTheStatusBarAndGauge() {
    const std::string dir = MakeDir("Scan");
    for (const char* n : {"a.txt", "b.txt"}) makeFile(std::string("Scan/") + n);
    const fs::path log = test::home() / "status.log";
    // Set before the form is built and unset once the scan is done, so later forms in the run do
    // not write to this log.
    qputenv("PIXOLET_STATUS_LOG", QByteArray::fromStdString(log.string()));
    Config.ShowOtherFiles = true;
    TFormMain form;
    form.resize(800, 600);
    form.show();
    form.OpenPath(dir);
    QTRY_VERIFY(form.ThumbView()->ScanComplete());
    qunsetenv("PIXOLET_STATUS_LOG");
    // After the scan the gauge is hidden but left at its full value of 100.
    QVERIFY(form.Gauge()->isHidden());
    QCOMPARE(form.Gauge()->value(), 100);
    // The count is whatever the view listed, and it must be at least the two files made above.
    const QString expected = QString("  %1 files loaded").arg(form.ThumbView()->ItemCount());
    QCOMPARE(form.StatusText(0), expected);
    QVERIFY(form.ThumbView()->ItemCount() >= 2);
    const std::string text = test::readFile(log);
    // Panel 0 showed "Loading ..." during the scan. The count line was written at the last
    // position where it occurs, later than the first "Loading".
    QVERIFY2(text.find("0\t  Loading ...\n") != std::string::npos, text.c_str());
    QVERIFY2(text.rfind("0\t" + expected.toStdString()) > text.find("Loading"), text.c_str());
  }

  // The gauge sits at the status bar's right end whatever the window's size was when loading
  // began (at the start, before the window is maximised).
  void theGaugeFollowsTheStatusBarsWidth() {
    // The gauge's place must follow the status bar's width both when loading begins and after a
    // later resize.
    TFormMain form;
    ShowNormal(form, QSize(600, 400));
    TThumbView& view = *form.ThumbView();
    // Calling the view's progress handler directly starts the gauge without any scan.
    view.OnProgressBegin(&view);
    QStatusBar* bar = form.statusBar();
    // The gauge's x is 305 less than the bar's width and its y is 3.
    QCOMPARE(form.Gauge()->pos(), QPoint(bar->width() - 305, 3));
    form.resize(1200, 700);
    // The status bar takes its new width only after the layout runs, so the check waits for it.
    QTRY_COMPARE(bar->width(), 1200);
    QCOMPARE(form.Gauge()->pos(), QPoint(bar->width() - 305, 3));
    QVERIFY(form.Gauge()->isVisible());
    // Closes the progress begun above.
    view.OnProgressEnd(&view);
  }

  // The view sits right of the tree: its first column must be painted like the others (a clip
  // taken in the window's coordinates once left it black).
  void theViewPaintsItsFirstColumnInsideTheWindow() {
    // Paints the whole window and samples one pixel just inside the view's viewport.
    const std::string dir = MakeDir("Paint");
    makeFile("Paint/a.txt");
    Config.ShowOtherFiles = true;
    TFormMain form;
    form.resize(900, 600);
    form.show();
    form.OpenPath(dir);
    QTRY_VERIFY(form.ThumbView()->ScanComplete());
    TThumbView& view = *form.ThumbView();
    // The tree sits left of the view, so the view's origin lies well inside the window. A clip
    // taken in window coordinates would then miss the view's first column.
    QVERIFY(view.mapTo(&form, QPoint(0, 0)).x() > 50);
    const QImage shot = form.grab().toImage();
    // The point (3, 3) inside the viewport, mapped into the window, lands in the first column's
    // spacing.
    const QPoint spacing = view.viewport()->mapTo(&form, QPoint(3, 3));
    QVERIFY(QColor(shot.pixel(spacing)) != QColor(Qt::black));
  }

  // A label edit renames on disk; an existing name is never replaced: the item keeps its name.
  void aLabelEditRenamesWithoutReplacing() {
    // OnEdited renames on disk and writes back through its name argument the name the item ends up
    // with.
    const std::string dir = MakeDir("Names");
    makeFile("Names/a.txt");
    makeFile("Names/b.txt");
    TFormMain form;
    form.OpenPath(dir);
    QTRY_VERIFY(form.ThumbView()->ScanComplete());
    TThumbView& view = *form.ThumbView();
    std::string name = "c.txt";
    // c.txt is free: the file is renamed and the name stays "c.txt".
    view.OnEdited(&view, "a.txt", name, false);
    QCOMPARE(name, std::string("c.txt"));
    QVERIFY(fs::exists(fs::path(dir) / "c.txt") && !fs::exists(fs::path(dir) / "a.txt"));
    name = "b.txt";
    // b.txt already exists, so nothing is renamed. The argument, passed in as "b.txt", is set back
    // to the item's name, "c.txt".
    view.OnEdited(&view, "c.txt", name, false);
    QCOMPARE(name, std::string("c.txt"));
    QVERIFY(fs::exists(fs::path(dir) / "c.txt") && fs::exists(fs::path(dir) / "b.txt"));
  }

  // Lists commands that must be disabled, commands that must be enabled, and the File menu's and
  // toolbar's contents.
  void laterCommandsAreDisabledAndTheTablesAreComplete() {
    TFormMain form;
    for (const char* name : {"Cut", "Copy", "Paste", "CopyImage", "SaveAsBMP", "Settings",
                             "FileProperties", "PopCut", "PopAddToBasket"})
      QVERIFY2(!enabled(form, name), name);
    for (const char* name : {"Refresh", "Exit", "HelpAbout", "ViewFolders", "StyleTiles",
                             "OrientVertical", "ShowCaptions"})
      QVERIFY2(enabled(form, name), name);
    // Upload is in the table but not visible.
    QVERIFY(!form.Commands()->Action("Upload")->isVisible());

    QStringList file;
    for (QAction* a : form.Commands()->Menu("FileMenu")->actions()) file << a->text();
    // The File menu items in order, with their "&" mnemonics as QAction::text returns them.
    QCOMPARE(file, (QStringList{"Pre&vious", "&Next", "&Refresh", "&Up", "&File Properties",
                                "&Print", "&Acquire", "E&xit"}));
    QCOMPARE(form.Commands()->Action("Refresh")->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(form.Commands()->Action("Settings")->shortcut(), QKeySequence(Qt::Key_F10));
    QCOMPARE(form.Commands()->Action("CopyImage")->shortcut(), QKeySequence("Ctrl+M"));

    QStringList hints;
    for (QAction* a : form.Commands()->ToolBar()->actions())
      if (!a->isSeparator()) hints << a->toolTip();
    // Separators are skipped. The toolbar holds 16 actions, and each of them has an icon.
    QCOMPARE(hints.size(), 16);
    QCOMPARE(hints.first(), QString("Go to previous folder"));
    QCOMPARE(hints.last(), QString("Upload Image(s) to ImageShack"));
    for (QAction* a : form.Commands()->ToolBar()->actions())
      if (!a->isSeparator()) QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
  }

  // RuleHolds reports a command's rule for the current selection. An action is enabled only when
  // it is also bound.
  void commandRulesFollowTheFileAndTheSelection() {
    const std::string dir = MakeDir("R");
    MakeDir("R/Sub");
    const std::string photo = makeFile("R/photo.jpg"), tool = makeFile("R/tool.exe");
    const std::string notes = makeFile("R/notes.txt");
    TFormMain form;
    // With each picture only one byte long, the view lists them only when invalid files are shown.
    form.ThumbView()->SetShowInvalidFiles(true);  // the pictures are a byte each
    TMainCommands& c = *form.Commands();
    // The trailing "/" leaves no current file, so none of the file rules holds.
    form.OpenPath(dir + "/");
    QTRY_VERIFY(form.ThumbView()->ScanComplete());
    const char* const fileRules[] = {"CopyImage", "ImageProperties", "FileProperties", "Cut",
                                     "CopyTo",    "Rename",          "PopWatermark",   "SaveAsPNG"};
    for (const char* name : fileRules) QVERIFY2(!c.RuleHolds(name), name);

    form.ThumbView()->SelectByName(photo);
    QCOMPARE(form.CurrentFile(), photo);
    for (const char* name : fileRules) QVERIFY2(c.RuleHolds(name), name);
    // CopyFilenames holds for any file, while ExtractICOs does not hold for a .jpg.
    QVERIFY(c.RuleHolds("CopyFilenames") && !c.RuleHolds("ExtractICOs"));
    // SaveAsPNG is enabled because it is bound. CopyTo is enabled because it is bound and its rule
    // also holds.
    QVERIFY(enabled(form, "SaveAsPNG"));  // bound
    QVERIFY(enabled(form, "CopyTo"));     // bound, and its rule holds

    // A text file: no image items in the pop-up, while the Image menu keeps its submenus.
    form.ThumbView()->SelectByName(notes);
    // Emitting aboutToShow runs the visibility update as opening the menu would.
    emit c.Menu("MainPopUp")->aboutToShow();
    QVERIFY(!c.Action("PopCopyImage")->isVisible());
    QVERIFY(!c.PopUpSubmenu("SaveAsMenu")->isVisible());
    QVERIFY(c.Action("PopCopyTo")->isVisible() && c.Action("PopFileProperties")->isVisible());
    QVERIFY(c.Menu("SaveAsMenu")->menuAction()->isVisible());
    emit c.Menu("ImageMenu")->aboutToShow();
    // For a text file, the Image menu keeps the SaveAsMenu submenu visible but disables it.
    QVERIFY(!c.Menu("SaveAsMenu")->menuAction()->isEnabled());

    // For the .exe, the Extract submenu shows in the pop-up and is enabled in the Image menu.
    form.ThumbView()->SelectByName(tool);
    emit c.Menu("MainPopUp")->aboutToShow();
    emit c.Menu("ImageMenu")->aboutToShow();
    QVERIFY(c.PopUpSubmenu("ExtractMenu")->isVisible());
    QVERIFY(c.Menu("ExtractMenu")->menuAction()->isEnabled());

    // The parent-folder item alone is nothing to cut, copy or move.
    form.ThumbView()->SelectByName(dir + "/..");
    // The ".." item becomes the current file as the folder path followed by "/..".
    QCOMPARE(form.CurrentFile(), dir + "/..");
    QVERIFY(c.RuleHolds("FileProperties") && !c.RuleHolds("CopyTo") && !c.RuleHolds("Cut"));
    emit c.Menu("MainPopUp")->aboutToShow();
    // The pop-up hides Rename for the ".." item.
    QVERIFY(!c.Action("PopRename")->isVisible());
  }

  // Each command spec with a non-empty icon name must have a bundled icon in three sizes, so
  // nothing depends on the desktop's icon theme.
  void everyIconHasOurOwnDrawing() {
    // On a desktop without an icon theme the toolbar and menus still show every icon.
    for (const TCommandSpec& spec : CommandTable())
      if (*spec.icon) QVERIFY2(BundledIcon(spec.icon).availableSizes().size() == 3, spec.icon);
    TFormMain form;
    // The window icon offers a 32 by 32 size.
    QVERIFY(form.windowIcon().availableSizes().contains(QSize(32, 32)));
  }

  // Showing captions turns on Config.ShowButtonsCaptions, enlarges the toolbar buttons and places
  // the text under the icon.
  void showCaptionsSwitchesTheToolbarSize() {
    TFormMain form;
    form.show();
    QToolBar* bar = form.Commands()->ToolBar();
    auto* prev = bar->widgetForAction(form.Commands()->Action("Prev"));
    // Without captions a button is 50 by 38 and the bar 46 high. With them the sizes are 69 by 52
    // and 60.
    QCOMPARE(prev->size(), QSize(50, 38));
    QCOMPARE(bar->height(), 46);
    form.Commands()->Action("ShowCaptions")->trigger();
    QVERIFY(Config.ShowButtonsCaptions);
    QCOMPARE(prev->size(), QSize(69, 52));
    QCOMPARE(bar->height(), 60);
    QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // The caption uses the short icon text "Prev", not the menu text "Pre&vious".
    QCOMPARE(form.Commands()->Action("Prev")->iconText(), QString("Prev"));
  }

  void viewStyleAndOrientationItemsApplyAndAreChecked() {
    TFormMain form;
    form.Commands()->Action("StyleDetails")->trigger();
    form.Commands()->Action("OrientVertical")->trigger();
    // The choices are stored in Config as 4 and 1 and applied to the view at once.
    QCOMPARE(Config.ViewStyle, 4);
    QCOMPARE(Config.Orientation, 1);
    QCOMPARE(form.ThumbView()->ViewStyle(), TThumbViewStyle::vsDetails);
    QCOMPARE(form.ThumbView()->ViewOrientation(), TThumbViewOrientation::voVertical);
    // Showing the menu brings the check marks in line with the current style and switches.
    emit form.Commands()->Menu("ViewMenu")->aboutToShow();
    QVERIFY(form.Commands()->Action("StyleDetails")->isChecked());
    QVERIFY(!form.Commands()->Action("StyleThumbnails")->isChecked());
    // ShrinkIfLarger starts checked, and triggering it clears the setting.
    QVERIFY(form.Commands()->Action("ShrinkIfLarger")->isChecked());
    form.Commands()->Action("ShrinkIfLarger")->trigger();
    QVERIFY(!Config.ShrinkIfLarger);
  }
};

// The shared runner runs this fixture's slots. The .moc include below supplies the Q_OBJECT code
// for a class defined in a .cpp file.
int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainNavigationTest>(argc, argv);
}

#include "FormMainNavigationTest.moc"
