// The file clipboard against the bytes the desktop's file managers put on the clipboard, under
// the offscreen platform (its clipboard lives in this process).

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "files/FileClipboard.h"
#include "support/TestHome.h"

using namespace pixolet;

namespace {

using TFormats = std::vector<std::pair<const char*, QByteArray>>;

const std::vector<std::string> kPhotos = {"/home/ann/Pictures/a b.jpg",
                                          "/home/ann/Pictures/\xC3\xA9t\xC3\xA9 (1).png"};

const QByteArray kUriList =
    "file:///home/ann/Pictures/a%20b.jpg\r\nfile:///home/ann/Pictures/%C3%A9t%C3%A9%20(1).png\r\n";
const QByteArray kPlainPaths =
    "/home/ann/Pictures/a b.jpg\n/home/ann/Pictures/\xC3\xA9t\xC3\xA9 (1).png";

// GNOME Files (Nautilus) cutting the two photos: its own list first, then the generic ones.
const TFormats kNautilusCut = {
    {"x-special/gnome-copied-files",
     "cut\nfile:///home/ann/Pictures/a%20b.jpg\nfile:///home/ann/Pictures/%C3%A9t%C3%A9%20(1).png"},
    {"text/uri-list", kUriList},
    {"text/plain;charset=utf-8", kPlainPaths},
};

// Dolphin cutting them: the URI list (and KIO's copy of it) with KDE's cut marker.
const TFormats kDolphinCut = {
    {"text/uri-list", kUriList},
    {"application/x-kde4-urilist", kUriList},
    {"application/x-kde-cutselection", "1"},
    {"text/plain;charset=utf-8", kPlainPaths},
};

TFormats With(TFormats formats, const char* mime, const QByteArray& bytes) {
  for (auto& [name, data] : formats)
    if (QByteArray(name) == mime) data = bytes;
  return formats;
}

// Another program puts these formats on the clipboard.
void Offer(const TFormats& formats) {
  auto* data = new QMimeData;
  for (const auto& [mime, bytes] : formats) data->setData(mime, bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

QStringList ClipboardFormats() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? data->formats() : QStringList();
}

}  // namespace

class FileClipboardTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    test::makeFreshHome();
    QGuiApplication::clipboard()->clear();
  }
  void cleanup() { test::removeFreshHome(); }

  // Each file manager's cut and copy, read; a cut is taken once, a copy stays for more pastes.
  void readsWhatTheFileManagersPut() {
    const struct {
      const char* name;
      TFormats formats;
      bool cut;
    } cases[] = {
        {"Nautilus cut", kNautilusCut, true},
        {"Nautilus copy",
         With(kNautilusCut, "x-special/gnome-copied-files",
              "copy\nfile:///home/ann/Pictures/a%20b.jpg\nfile:///home/ann/Pictures/"
              "%C3%A9t%C3%A9%20(1).png"),
         false},
        {"Dolphin cut", kDolphinCut, true},
        {"Dolphin copy", With(kDolphinCut, "application/x-kde-cutselection", "0"), false},
    };
    for (const auto& c : cases) {
      TFileClipboard clipboard;
      QSignalSpy changes(&clipboard, &TFileClipboard::OnChange);
      Offer(c.formats);
      QVERIFY2(changes.count() >= 1, c.name);
      QVERIFY2(clipboard.CanPaste(), c.name);
      clipboard.ReadFiles();
      QVERIFY2(clipboard.Files == kPhotos, c.name);
      QVERIFY2(clipboard.IsCut() == c.cut, c.name);
      // After a cut the clipboard is empty, and Paste is no longer offered.
      QVERIFY2(clipboard.CanPaste() == !c.cut, c.name);
      QVERIFY2(ClipboardFormats().isEmpty() == c.cut, c.name);
    }
  }

  // What we put there is what the file managers read: their bytes, in one piece of data.
  void cutAndCopyPutTheFileManagersBytes() {
    TFileClipboard clipboard;
    QSignalSpy changes(&clipboard, &TFileClipboard::OnChange);
    clipboard.Files = kPhotos;
    clipboard.CutFiles();
    QCOMPARE(changes.count(), 1);
    QVERIFY(clipboard.CanPaste());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->data("x-special/gnome-copied-files"), kNautilusCut[0].second);
    QCOMPARE(data->data("text/uri-list"), kUriList);
    QCOMPARE(data->data("application/x-kde-cutselection"), QByteArray("1"));
    QCOMPARE(data->urls().size(), 2);  // Qt's own readers see the files too

    clipboard.CopyFiles();
    data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->data("x-special/gnome-copied-files").startsWith("copy\nfile:///home/ann/"));
    QCOMPARE(data->data("application/x-kde-cutselection"), QByteArray("0"));

    // A second clipboard (another window) reads our cut as a cut.
    clipboard.CutFiles();
    TFileClipboard other;
    QVERIFY(other.CanPaste());
    other.ReadFiles();
    QCOMPARE(other.Files, kPhotos);
    QVERIFY(other.IsCut());
  }

  // Text, a picture or a web address is no file list: nothing to paste, and a read keeps the
  // list it had.
  void otherContentsAreNoFileList() {
    TFileClipboard clipboard;
    clipboard.Files = kPhotos;
    clipboard.CopyFiles();
    clipboard.ReadFiles();
    for (const TFormats& formats :
         {TFormats{{"text/plain;charset=utf-8", kPlainPaths}},
          TFormats{{"text/uri-list", "https://example.org/a.jpg\r\n"}},
          TFormats{{"x-special/gnome-copied-files", "move\nfile:///a.jpg"}}}) {
      Offer(formats);
      QVERIFY(!clipboard.CanPaste());
      clipboard.ReadFiles();
      QCOMPARE(clipboard.Files, kPhotos);
      QVERIFY(!clipboard.IsCut());
      QVERIFY(!ClipboardFormats().isEmpty());  // not ours to empty
    }
  }

  void anEmptyListPutsNothing() {
    Offer(kNautilusCut);
    TFileClipboard clipboard;
    QVERIFY(clipboard.CanPaste());  // from the clipboard as it was at the start
    QSignalSpy changes(&clipboard, &TFileClipboard::OnChange);
    clipboard.CutFiles();
    clipboard.CopyFiles();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("x-special/gnome-copied-files"),
             kNautilusCut[0].second);
  }
};

QTEST_MAIN(FileClipboardTest)
#include "FileClipboardTest.moc"
