/*
 * Exercises the shell context menu and its verbs against a fresh test home: which verbs
 * ShellMenuItems offers for an item, how FillShellMenu turns them into actions, and what
 * InvokeShellVerb does on disk and on the clipboard for new folders, delete, copy, cut and paste.
 * Each test gets its own home from init and loses it in cleanup, so files and trash made by one
 * test never reach the next. The properties dialog is checked for its size count in the background
 * and for being deleted while that count may still run.
 */
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/shell/ShellContextMenu.h"
#include "platform/shell/ShellFolder.h"
#include "platform/shell/ShellPropertiesDialog.h"
#include "support/TestHome.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Keeps only the verbs of the items and drops those with an empty verb, so the comparisons below
// see verbs alone.
std::vector<std::string> verbs(const std::vector<TShellMenuItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items)
    if (!i.verb.empty()) out.push_back(i.verb);
  return out;
}

// Makes a folder called name, with any missing parents, under the test home's home directory and
// returns its path; create_directories leaves an existing folder as it is.
fs::path dir(const char* name) {
  const fs::path d = test::home() / "home" / name;
  fs::create_directories(d);
  return d;
}

}  // namespace

class ShellMenuTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void verbsDependOnTheItem() {
    const std::string path = dir("f").string();
    // A renamable folder with the last argument true must offer at least these eight verbs; only
    // presence is checked, not order, and QVERIFY2 prints the verb that is missing.
    const auto folder = verbs(ShellMenuItems(path, SFGAO_FOLDER | SFGAO_CANRENAME, true));
    for (const char* v :
         {"open", "cut", "copy", "paste", "rename", "delete", "newfolder", "properties"})
      QVERIFY2(std::find(folder.begin(), folder.end(), v) != folder.end(), v);
    // With no flags and false, exactly these four verbs come back in this order, although the path
    // is still a folder on disk, so the verbs follow the flags passed.
    const auto file = verbs(ShellMenuItems(path, 0, false));
    QCOMPARE(file, (std::vector<std::string>{"open", "cut", "copy", "properties"}));
    QVERIFY(ShellMenuItems("", SFGAO_FOLDER, true).empty());  // Computer has no menu

    QMenu menu;
    FillShellMenu(menu, ShellMenuItems(path, SFGAO_FOLDER, false));
    // Each non-separator action must carry non-empty data and a status tip, and the tip must hold
    // no '&' mnemonic marker.
    for (QAction* a : menu.actions()) {
      if (a->isSeparator()) continue;
      QVERIFY(!a->data().toString().isEmpty());
      QVERIFY(!a->statusTip().isEmpty());  // the hint shown while the item is highlighted
      QVERIFY(!a->statusTip().contains('&'));
    }
  }

  void newFolderTrashAndUniqueNames() {
    const fs::path d = dir("work");
    // The second call finds "New Folder" taken and picks "New Folder (2)"; UniqueName then
    // proposes "(3)", the next free number, as a full path.
    InvokeShellVerb("newfolder", d.string(), nullptr);
    InvokeShellVerb("newfolder", d.string(), nullptr);
    QVERIFY(fs::is_directory(d / "New Folder"));
    QVERIFY(fs::is_directory(d / "New Folder (2)"));
    QCOMPARE(UniqueName(d.string(), "New Folder"), (d / "New Folder (3)").string());

    // Delete moves the folder rather than erasing it: it must turn up under the test home's
    // data/Trash/files with its name unchanged.
    InvokeShellVerb("delete", (d / "New Folder").string(), nullptr);
    QVERIFY(!fs::exists(d / "New Folder"));
    QVERIFY(fs::is_directory(test::home() / "data" / "Trash" / "files" / "New Folder"));
  }

  void copyAndCutPasteAsFileManagersDo() {
    const fs::path src = dir("src"), dst = dir("dst");
    std::ofstream(src / "a.jpg") << "picture";
    // Copy puts the GNOME-style list on the clipboard: the word copy, a newline, then the file's
    // URL.
    InvokeShellVerb("copy", (src / "a.jpg").string(), nullptr);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(QString(data->data("x-special/gnome-copied-files")),
             "copy\n" +
                 QUrl::fromLocalFile(QString::fromStdString((src / "a.jpg").string())).toString());
    // The first paste writes a.jpg with the source's bytes, the second finds that name taken and
    // writes a (2).jpg; the source stays because it was copied.
    InvokeShellVerb("paste", dst.string(), nullptr);
    InvokeShellVerb("paste", dst.string(), nullptr);
    QVERIFY(fs::exists(src / "a.jpg"));
    QCOMPARE(test::readFile(dst / "a.jpg"), std::string("picture"));
    QVERIFY(fs::exists(dst / "a (2).jpg"));  // never over an existing file

    // Cutting the whole src folder sets application/x-kde-cutselection to 1, and the paste then
    // moves it, so src is gone and its file sits at dst/src/a.jpg.
    InvokeShellVerb("cut", src.string(), nullptr);
    QCOMPARE(
        QString(QGuiApplication::clipboard()->mimeData()->data("application/x-kde-cutselection")),
        QString("1"));
    InvokeShellVerb("paste", dst.string(), nullptr);
    QVERIFY(!fs::exists(src));
    QCOMPARE(test::readFile(dst / "src" / "a.jpg"), std::string("picture"));
  }

  void propertiesCountInTheBackground() {
    const fs::path d = dir("props");
    fs::create_directories(d / "sub");
    std::ofstream(d / "one") << std::string(1000, 'x');
    std::ofstream(d / "sub" / "two") << std::string(500, 'y');
    // QTRY_VERIFY spins the event loop until the background count reports done; 1000 bytes in one
    // plus 500 in sub/two give 1500, accepted with or without a thousands separator.
    TShellPropertiesDialog dialog(d.string());
    QTRY_VERIFY(dialog.CountFinished());
    QVERIFY2(dialog.SizeText().contains("1,500 bytes") || dialog.SizeText().contains("1500 bytes"),
             qPrintable(dialog.SizeText()));
    // Under 1024 the plain byte count is shown; 3 * 1024 * 1024 / 2 = 1572864 bytes is 1.5 times
    // 1024², printed with two decimals as MB.
    QCOMPARE(FormatByteSize(512), QString("512 bytes"));
    QCOMPARE(FormatByteSize(3 * 1024 * 1024 / 2), QString("1.50 MB"));
  }

  void closingThePropertiesStopsTheCount() {
    const fs::path d = dir("many");
    // Two hundred nested folders give the count enough work that it is likely still running when
    // the dialog is deleted.
    for (int i = 0; i < 200; ++i) fs::create_directories(d / std::to_string(i) / "x");
    auto* dialog = new TShellPropertiesDialog(d.string());
    delete dialog;  // must not wait for the count nor be called back afterwards
    // Events queued before the deletion are delivered here; the test passes if none of them
    // reaches the deleted dialog.
    QCoreApplication::processEvents();
  }
};

// A full QApplication, because the tests build QMenu widgets and use the clipboard.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ShellMenuTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ShellMenuTest.moc"
