// The main window's file commands, as a user runs them from the thumbnail view: cut, copy and
// paste (also with what the file managers put on the clipboard), Copy To and Move To, Delete,
// Rename, Copy Filename(s), File Properties and the external editor.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/InplaceEdit.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeView.h"
#include "files/FileClipboard.h"
#include "media/doc/DocView.h"
#include "media/doc/PlainView.h"
#include "platform/shell/ShellPropertiesDialog.h"
#include "settings/Config.h"
#include "support/TestHome.h"
#include "widget/app/FormMainFixture.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

std::string makeFile(const std::string& relative, const std::string& text = "x") {
  return test::writeFile(relative, text).string();
}

void trigger(TFormMain& form, const char* command) {
  form.Commands()->Action(command)->trigger();
}

bool enabled(TFormMain& form, const char* command) {
  return form.Commands()->Action(command)->isEnabled();
}

int indexOf(TThumbView& view, const std::string& name) {
  for (int i = 0; i < view.ItemCount(); ++i)
    if (view.Items(i).Name == name) return i;
  return -1;
}

std::vector<std::string> names(TThumbView& view) {
  std::vector<std::string> list;
  for (int i = 0; i < view.ItemCount(); ++i) list.push_back(view.Items(i).Name);
  return list;
}

// A click on the item, as the user selects it (Ctrl adds it to the selection).
void click(TThumbView& view, const std::string& name, Qt::KeyboardModifiers mods = {}) {
  const int index = indexOf(view, name);
  QVERIFY2(index >= 0, name.c_str());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, mods, view.ItemRect(index).center());
}

QByteArray uri(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
}

// What Nautilus offers for a cut and Dolphin for a copy of these files.
QMimeData* nautilusCut(const std::vector<std::string>& paths) {
  QByteArray gnome = "cut", uris;
  for (const auto& p : paths) {
    gnome += "\n" + uri(p);
    uris += uri(p) + "\r\n";
  }
  auto* data = new QMimeData;
  data->setData("x-special/gnome-copied-files", gnome);
  data->setData("text/uri-list", uris);
  data->setData("text/plain;charset=utf-8", QByteArray::fromStdString(paths.front()));
  return data;
}

QMimeData* dolphinCopy(const std::vector<std::string>& paths) {
  QByteArray uris;
  for (const auto& p : paths) uris += uri(p) + "\r\n";
  auto* data = new QMimeData;
  data->setData("text/uri-list", uris);
  data->setData("application/x-kde4-urilist", uris);
  data->setData("application/x-kde-cutselection", "0");
  return data;
}

QString clipboardText() {
  return QGuiApplication::clipboard()->text();
}

bool clipboardHasFiles() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasUrls();
}

// Runs `answer` on the first modal dialog of type T that comes up.
template <class T>
void answerDialog(std::function<void(T*)> answer) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    answer(dialog);
  });
  timer->start(20);
}

}  // namespace

class FormMainFilesTest : public test::TFormMainFixture {
  Q_OBJECT

  // The window shown and active, the folder open in the thumbnail view, which has the focus.
  void Open(TFormMain& form, const std::string& folder) {
    if (!form.isVisible()) {
      QGuiApplication::clipboard()->clear();
      ShowNormal(form, QSize(900, 700));
      form.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    form.OpenPath(folder + "/");
    QTRY_VERIFY(form.ThumbView()->ScanComplete());
    form.ThumbView()->setFocus();
    QVERIFY(form.ThumbView()->hasFocus());
  }

 private slots:
  void cutThreeFilesAndPasteThemIntoAnotherFolder() {
    const std::string a = MakeDir("A"), b = MakeDir("B");
    for (const char* n : {"1.txt", "2.txt", "3.txt", "4.txt"}) makeFile(std::string("A/") + n);
    TFormMain form;
    Open(form, a);
    TThumbView& view = *form.ThumbView();
    QVERIFY(!enabled(form, "Paste"));
    click(view, "1.txt");
    click(view, "2.txt", Qt::ControlModifier);
    click(view, "3.txt", Qt::ControlModifier);
    QCOMPARE(view.SelectedCount(), 3);
    trigger(form, "Cut");
    QVERIFY(enabled(form, "Paste"));
    QVERIFY(enabled(form, "PopPaste"));
    QVERIFY(fs::exists(a + "/1.txt"));  // a cut moves nothing yet

    Open(form, b);
    trigger(form, "Paste");
    for (const char* n : {"1.txt", "2.txt", "3.txt"}) {
      QVERIFY2(fs::exists(b + "/" + n), n);
      QVERIFY2(!fs::exists(a + "/" + n), n);
    }
    QVERIFY(fs::exists(a + "/4.txt"));
    // The cut is pasted once: the clipboard is empty and Paste is off.
    QVERIFY(!clipboardHasFiles());
    QVERIFY(!form.FileClipboard()->CanPaste());
    QVERIFY(!enabled(form, "Paste"));
    QTRY_VERIFY(view.ScanComplete());
    QCOMPARE(names(view), (std::vector<std::string>{"..", "1.txt", "2.txt", "3.txt"}));
  }

  void copyAndPasteIntoTheSameFolderMakesACopy() {
    const std::string a = MakeDir("A");
    makeFile("A/photo.txt", "original");
    TFormMain form;
    Open(form, a);
    click(*form.ThumbView(), "photo.txt");
    trigger(form, "Copy");
    trigger(form, "Paste");
    QCOMPARE(test::readFile(a + "/photo (copy).txt"), std::string("original"));
    QCOMPARE(test::readFile(a + "/photo.txt"), std::string("original"));
    QVERIFY(enabled(form, "Paste"));  // a copy stays on the clipboard
  }

  // What the file managers put on the clipboard: Nautilus's cut moves (once), Dolphin's copy
  // copies (and stays).
  void pastesWhatTheFileManagersPut() {
    const std::string from = MakeDir("From"), to = MakeDir("To");
    const struct {
      const char* name;
      QMimeData* (*data)(const std::vector<std::string>&);
      bool moved;
    } cases[] = {{"Nautilus cut", nautilusCut, true}, {"Dolphin copy", dolphinCopy, false}};
    TFormMain form;
    Open(form, to);
    for (const auto& c : cases) {
      const std::string file = makeFile(std::string("From/") + c.name + ".txt");
      QGuiApplication::clipboard()->setMimeData(c.data({file}));
      QVERIFY2(enabled(form, "Paste"), c.name);
      trigger(form, "Paste");
      QVERIFY2(fs::exists(to + "/" + c.name + ".txt"), c.name);
      QVERIFY2(fs::exists(file) == !c.moved, c.name);
      QVERIFY2(enabled(form, "Paste") == !c.moved, c.name);
    }
  }

  void pasteGoesIntoTheFocusedSelectedFolder() {
    const std::string a = MakeDir("A"), sub = MakeDir("A/Sub");
    makeFile("A/here.txt");
    const std::string file = makeFile("Elsewhere/new.txt");
    TFormMain form;
    Open(form, a);
    QGuiApplication::clipboard()->setMimeData(dolphinCopy({file}));
    click(*form.ThumbView(), "Sub");
    trigger(form, "Paste");
    QVERIFY(fs::exists(sub + "/new.txt"));
    QVERIFY(!fs::exists(a + "/new.txt"));
    // A selected file is no target: the folder shown is.
    click(*form.ThumbView(), "here.txt");
    trigger(form, "Paste");
    QVERIFY(fs::exists(a + "/new.txt"));
  }

  // Cut and Copy act on the thumbnail view's selection only while the view has the focus; the
  // parent-folder item is never on the list.
  void cutAndCopyTakeTheViewsSelectionOnly() {
    const std::string a = MakeDir("A");
    const std::string one = makeFile("A/1.txt"), two = makeFile("A/2.txt");
    TFormMain form;
    Open(form, a);
    TThumbView& view = *form.ThumbView();
    QGuiApplication::clipboard()->setText("kept");
    click(view, "1.txt");
    form.ShellTree()->setFocus();
    QVERIFY(enabled(form, "Cut"));
    trigger(form, "Cut");
    trigger(form, "Copy");
    QCOMPARE(clipboardText(), QString("kept"));
    QVERIFY(form.FileClipboard()->Files.empty());

    view.setFocus();
    click(view, "..");
    QVERIFY(!enabled(form, "Cut") && !enabled(form, "Copy"));
    trigger(form, "Cut");
    QCOMPARE(clipboardText(), QString("kept"));

    trigger(form, "SelectAll");
    QCOMPARE(view.SelectedCount(), 3);
    QVERIFY(enabled(form, "Copy"));  // no longer the parent-folder item alone
    trigger(form, "Copy");
    QCOMPARE(form.FileClipboard()->Files, (std::vector<std::string>{one, two}));
    QVERIFY(clipboardHasFiles());
    trigger(form, "InvertSelection");
    QCOMPARE(view.SelectedCount(), 0);
    trigger(form, "SelectAll");
    trigger(form, "SelectNone");
    QCOMPARE(view.SelectedCount(), 0);
  }

  // Del moves to the trash of the user's data folder (no question with DeleteNoWarn), Ctrl+D
  // too; Shift+Del deletes for good, after a question.
  void deleteGoesToTheTrashShiftDeleteAsksAndDeletes() {
    const std::string a = MakeDir("A");
    const std::string one = makeFile("A/1.txt", "one"), two = makeFile("A/2.txt", "two");
    const std::string three = makeFile("A/3.txt", "three");
    TFormMain form;
    Config.DeleteNoWarn = true;
    Open(form, a);
    TThumbView& view = *form.ThumbView();
    click(view, "1.txt");
    QTest::keyClick(&view, Qt::Key_Delete);
    const fs::path trash = fs::path(qgetenv("XDG_DATA_HOME").toStdString()) / "Trash";
    QVERIFY(fs::path(trash).string().starts_with(test::home().string()));
    QVERIFY(!fs::exists(one));
    QCOMPARE(test::readFile(trash / "files" / "1.txt"), std::string("one"));
    QVERIFY(test::readFile(trash / "info" / "1.txt.trashinfo").find("Path=" + one) !=
            std::string::npos);
    QCOMPARE(indexOf(view, "1.txt"), -1);

    click(view, "2.txt");
    QTest::keyClick(form.ThumbView(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(!fs::exists(two) && fs::exists(trash / "files" / "2.txt"));

    click(view, "3.txt");
    QString question;
    answerDialog<QMessageBox>([&](QMessageBox* box) {
      question = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    QTest::keyClick(&view, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(question, QString("Permanently delete \"3.txt\"?"));
    QVERIFY(!fs::exists(three));
    QVERIFY(!fs::exists(trash / "files" / "3.txt"));
    QCOMPARE(names(view), std::vector<std::string>{".."});
  }

  // Rename (menu item or F2) edits the name in the view; the end of the edit renames on disk,
  // and a name in use keeps the old one.
  void renameThroughTheEditEnd() {
    const std::string a = MakeDir("A");
    makeFile("A/old.txt");
    makeFile("A/taken.txt", "taken");
    TFormMain form;
    Open(form, a);
    TThumbView& view = *form.ThumbView();
    const auto edit = [&](const std::function<void()>& start, const QString& text) {
      start();
      QVERIFY(view.InplaceEditor()->Editing());
      view.InplaceEditor()->Edit()->setText(text);
      QTest::keyClick(view.InplaceEditor()->Edit(), Qt::Key_Return);
      QVERIFY(!view.InplaceEditor()->Editing());
    };
    click(view, "old.txt");
    edit([&] { trigger(form, "Rename"); }, "new.txt");
    QVERIFY(fs::exists(a + "/new.txt") && !fs::exists(a + "/old.txt"));
    QVERIFY(indexOf(view, "new.txt") >= 0);
    QCOMPARE(form.CurrentFile(), a + "/new.txt");

    edit([&] { QTest::keyClick(&view, Qt::Key_F2); }, "taken.txt");
    QVERIFY(fs::exists(a + "/new.txt"));
    QCOMPARE(test::readFile(a + "/taken.txt"), std::string("taken"));
    QVERIFY(indexOf(view, "new.txt") >= 0);
  }

  // Ctrl+C is Copy's key; in the document view it copies the text selected there.
  void ctrlCInTheDocumentViewCopiesItsText() {
    const std::string a = MakeDir("A");
    const std::string notes = makeFile("A/notes.txt", "hello there");
    TFormMain form;
    Open(form, a);
    form.OpenPath(notes);
    QPlainTextEdit* box = form.Viewers()->DocView()->PlainView()->TextBox();
    QTRY_COMPARE(box->toPlainText(), QString("hello there"));
    box->selectAll();
    box->setFocus();
    QTRY_VERIFY(enabled(form, "Copy"));  // the file is selected in the thumbnail view
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboardText(), QString("hello there"));
    QVERIFY(!clipboardHasFiles());
  }

  // A folder renamed in the tree shows its contents again, read at its new place.
  void aFolderRenamedInTheTreeIsExpandedAgain() {
    const std::string a = MakeDir("A");
    MakeDir("A/Old/Inner");
    TFormMain form;
    form.OpenPath(a + "/Old/");
    TShellTreeNode* node = form.ShellTree()->Selected();
    QCOMPARE(form.ShellTree()->PathOfNode(node), a + "/Old");
    QVERIFY(form.ShellTree()->EndLabelEdit(node, "New"));
    QVERIFY(fs::is_directory(a + "/New/Inner"));
    QVERIFY(node->isExpanded());
    QCOMPARE(node->childCount(), 1);
    QCOMPARE(form.ShellTree()->PathOfNode(node->Child(0)), a + "/New/Inner");
  }

  // Full paths, the parent-folder item too, each line ended by CR LF.
  void copyFilenamesPutsThePathsAsText() {
    const std::string a = MakeDir("A");
    makeFile("A/b c.txt");
    TFormMain form;
    Open(form, a);
    QVERIFY(!enabled(form, "CopyFilenames"));
    click(*form.ThumbView(), "..");
    click(*form.ThumbView(), "b c.txt", Qt::ControlModifier);
    trigger(form, "CopyFilenames");
    QCOMPARE(clipboardText(), QString::fromStdString(a + "/..\r\n" + a + "/b c.txt\r\n"));
    QVERIFY(!form.FileClipboard()->CanPaste());
  }

  // Copy To and Move To ask for the folder, starting at the last one chosen.
  void copyToAndMoveToAskForTheFolder() {
    const std::string a = MakeDir("A"), copies = MakeDir("Copies"), moved = MakeDir("Moved");
    makeFile("A/1.txt");
    makeFile("A/2.txt");
    TFormMain form;
    Config.LastWorkDir = copies;
    Open(form, a);
    TThumbView& view = *form.ThumbView();
    const auto choose = [](const std::string& folder, QString* title, QString* start) {
      answerDialog<QFileDialog>([=](QFileDialog* dialog) {
        *title = dialog->windowTitle();
        *start = dialog->directory().absolutePath();
        dialog->setDirectory(QString::fromStdString(folder));
        static_cast<QDialog*>(dialog)->accept();  // public there
      });
    };
    QString title, start;
    click(view, "1.txt");
    choose(copies, &title, &start);
    trigger(form, "CopyTo");
    QCOMPARE(title, QString("Copy file(s) to"));
    QCOMPARE(start, QString::fromStdString(copies));
    QVERIFY(fs::exists(copies + "/1.txt") && fs::exists(a + "/1.txt"));

    click(view, "2.txt", Qt::ControlModifier);
    choose(moved, &title, &start);
    trigger(form, "MoveTo");
    QCOMPARE(title, QString("Move file(s) to"));
    QCOMPARE(start, QString::fromStdString(copies));
    QCOMPARE(Config.LastWorkDir, moved);
    QVERIFY(fs::exists(moved + "/1.txt") && fs::exists(moved + "/2.txt"));
    QCOMPARE(names(view), std::vector<std::string>{".."});
  }

  // Without the desktop's file manager on the bus, our own dialog; the parent-folder item shows
  // the folder above the tree's selected one.
  void filePropertiesShowTheItemOrTheFolderAbove() {
    const std::string a = MakeDir("A");
    makeFile("A/note.txt");
    TFormMain form;
    Open(form, a);
    const auto shown = [&] {
      QStringList titles;
      for (auto* dialog : form.findChildren<TShellPropertiesDialog*>())
        if (dialog->isVisible()) titles << dialog->windowTitle();
      return titles;
    };
    QVERIFY(!enabled(form, "FileProperties"));
    click(*form.ThumbView(), "note.txt");
    trigger(form, "FileProperties");
    QTRY_COMPARE(shown(), QStringList{"note.txt Properties"});
    click(*form.ThumbView(), "..");
    trigger(form, "FileProperties");
    const QString home = QString::fromStdString(test::home().filename().string());
    QTRY_COMPARE(shown().size(), 2);
    QVERIFY(shown().contains(home + " Properties"));
  }

  // The configured editor gets the file as one argument, whatever its name holds.
  void editStartsTheConfiguredEditorWithTheFile() {
    const auto editor = test::writeFile("bin/editor",
                                        "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$0.part\" && "
                                        "/bin/mv \"$0.part\" \"$0.args\"\n");
    fs::permissions(editor, fs::perms(0755));
    MakeDir("A");
    const std::string photo = makeFile("A/it's \"a\" $(photo).jpg");
    TFormMain form;
    form.OpenPath(photo);
    QVERIFY(!enabled(form, "EditExternal"));
    Config.EditorImage = editor.string();
    form.UpdateCommands();
    QVERIFY(enabled(form, "EditExternal"));
    trigger(form, "EditExternal");
    const fs::path record = editor.string() + ".args";
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(record), 30000);
    QCOMPARE(test::readFile(record), "1\n" + photo + "\n");
  }
};

int main(int argc, char** argv) {
  // No desktop file manager answers here: File Properties shows our own dialog.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pixolet-test-bus");
  return test::RunFormMainTest<FormMainFilesTest>(argc, argv);
}

#include "FormMainFilesTest.moc"
