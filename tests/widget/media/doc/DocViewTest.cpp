/*
 * Drives TDocView and its TPlainView through loading documents from a fresh test home. RTF is
 * shown formatted in the rich box, while plain text in several encodings and text art go to the
 * text box in fixed fonts. The tests also cover the same name not reloading, the copy action, and
 * unreadable files throwing EStreamError. Loading finishes after SetFileName returns, so tests
 * wait on PlainView()->Loading(). Large files fill the box over many event-loop turns: their first
 * lines show before the load ends, and a newer SetFileName replaces an unfinished load.
 */
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <string>

#include "media/doc/DocView.h"
#include "media/doc/PlainView.h"
#include "platform/graphics/Stream.h"
#include "support/TestHome.h"

using namespace pixolet;

namespace {

// A centred bold title at \fs36, which is half-points and so the 18.0 points checked below, in the
// table's Arial font; then "caf\'e9" and an italic word in colour table entry 1, red.
const char kRtf[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
    "{\\colortbl;\\red255\\green0\\blue0;}"
    "\\pard\\qc\\b\\fs36 Title\\b0\\par\\pard\\ql caf\\'e9 {\\i\\cf1 red}\\par}";

std::string Write(const std::string& name, const std::string& bytes) {
  return test::writeFile(name, bytes).string();
}

// Loads a file and waits until the whole text is in the box.
void Load(TDocView& view, const std::string& file) {
  view.SetFileName(file);
  // The text arrives while the event loop runs, so the check is polled for up to 20 s instead of
  // read once.
  QTRY_VERIFY_WITH_TIMEOUT(!view.PlainView()->Loading(), 20000);
}

QString BoxText(TDocView& view) {
  return view.PlainView()->Text();
}

}  // namespace

class DocViewTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void startsHiddenWithItsDefaults() {
    TDocView view;
    QVERIFY(view.Panel()->isHidden());
    QVERIFY(view.PlainView()->isHidden());
    // The fit defaults: shrink a larger document, do not stretch a smaller one.
    QVERIFY(view.ShrinkIfLarger());
    QVERIFY(!view.StretchIfSmaller());
    QVERIFY(view.PlainView()->TextBox()->isReadOnly());
    QVERIFY(view.PlainView()->RichBox()->isReadOnly());
    // Another kind of file is stored and shows nothing.
    view.SetFileName(Write("photo.jpg", "x"));
    QVERIFY(view.Panel()->isHidden());
  }

  void showsRichText() {
    TDocView view;
    view.resize(400, 300);
    view.show();
    Load(view, Write("letter.RTF", kRtf));
    QVERIFY(!view.Panel()->isHidden());
    QVERIFY(!view.PlainView()->isHidden());
    // Each \par ends a paragraph, so both lines end in a newline.
    QCOMPARE(BoxText(view), QString::fromUtf8("Title\ncaf\u00e9 red\n"));
    QCOMPARE(view.PlainView()->Shown(),
             static_cast<QAbstractScrollArea*>(view.PlainView()->RichBox()));
    QTextDocument* doc = view.PlainView()->Document();
    const QTextBlock title = doc->firstBlock();
    QCOMPARE(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    QCOMPARE(titleFormat.fontWeight(), int(QFont::Bold));
    QCOMPARE(titleFormat.fontPointSize(), 18.0);
    QCOMPARE(titleFormat.fontFamilies().toStringList(), QStringList{"Arial"});
    QTextCursor red(doc);
    // "Title\ncafé r" is 12 characters; a cursor's character format is that of the character
    // before it, here the "r" of "red".
    red.setPosition(int(QString("Title\ncaf\u00e9 r").size()));
    QVERIFY(red.charFormat().fontItalic());
    QCOMPARE(red.charFormat().foreground().color(), QColor(255, 0, 0));
  }

  void showsTextInEachEncodingInTheFixedFont_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // CRLF becomes a single newline, and the euro sign is three UTF-8 bytes.
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9\r\n\xe2\x82\xac")
                           << QString("caf\u00e9\n\u20ac");
    // The byte order mark is dropped from the text.
    QTest::newRow("utf-8 mark") << QByteArray("\xef\xbb\xbfok") << QString("ok");
    // The length is given because the UTF-16 bytes hold NULs, which would otherwise end the array
    // after "h".
    QTest::newRow("utf-16") << QByteArray("\xff\xfeh\0i\0", 6) << QString("hi");
    // A lone 0xE9 is not valid UTF-8, so the file is read as 8-bit text.
    QTest::newRow("8-bit") << QByteArray("caf\xe9") << QString("caf\u00e9");
    // A .txt that begins like RTF is parsed as RTF, yet the check below still expects the fixed
    // font.
    QTest::newRow("rtf inside") << QByteArray("{\\rtf1 rich\\par}") << QString("rich\n");
  }
  void showsTextInEachEncodingInTheFixedFont() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    TDocView view;
    Load(view, Write("notes.txt", bytes.toStdString()));
    QCOMPARE(BoxText(view), text);
    QCOMPARE(view.PlainView()->Shown()->font().family(), AnsiFixedFont().family());
  }

  void showsTextArtWithBoxDrawingAndSwitchesFontsBack() {
    TDocView view;
    // For .nfo (and .diz below) the high bytes come out as box-drawing characters and the OEM
    // fixed font is used; that font must contain U+2554.
    Load(view, Write("release.nfo", "\xc9\xcd\xbb\r\n\xc8\xcd\xbc"));
    QCOMPARE(BoxText(view), QString("\u2554\u2550\u2557\n\u255a\u2550\u255d"));
    QCOMPARE(view.PlainView()->Shown()->font(), OemFixedFont());
    QVERIFY(QFontMetrics(view.PlainView()->Shown()->font()).inFont(QChar(0x2554)));
    Load(view, Write("file_id.diz", "\xb0\xb1\xb2"));
    QCOMPARE(BoxText(view), QString("\u2591\u2592\u2593"));
    // A plain .txt afterwards goes back to the ANSI fixed font.
    Load(view, Write("after.txt", "plain"));
    QCOMPARE(view.PlainView()->Shown()->font(), AnsiFixedFont());
  }

  void sameNameDoesNotReloadAndEmptyNameKeepsTheText() {
    TDocView view;
    const std::string file = Write("a.txt", "first");
    Load(view, file);
    // The file changes on disk, but the same name starts no new load and the box keeps "first".
    Write("a.txt", "second");
    view.SetFileName(file);
    QVERIFY(!view.PlainView()->Loading());
    QCOMPARE(BoxText(view), QString("first"));
    // An empty name clears FileName but keeps the text and the visible panel.
    view.SetFileName(std::string());
    QCOMPARE(view.FileName(), std::string());
    QCOMPARE(BoxText(view), QString("first"));
    QVERIFY(!view.Panel()->isHidden());
    // The same document again after the empty name: the text box already holds it.
    view.SetFileName(file);
    QVERIFY(!view.PlainView()->Loading());
    QCOMPARE(BoxText(view), QString("first"));
  }

  void copyPutsOnlyTheSelectionOnTheClipboard() {
    TDocView view;
    Load(view, Write("c.txt", "one two three"));
    QPlainTextEdit* box = view.PlainView()->TextBox();
    // The box's context menu holds only the copy action.
    QCOMPARE(box->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(box->actions(), QList<QAction*>{view.PlainView()->CopyAction()});
    QCOMPARE(view.PlainView()->CopyAction()->text(), QString("&Copy"));
    // Seeded so the check shows the copy replaced the clipboard's contents.
    QApplication::clipboard()->setText("before");
    QTextCursor cursor(box->document());
    // Positions 4 to 7 of "one two three" select "two".
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    view.PlainView()->CopyAction()->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("two"));
  }

  void unreadableFileThrowsAndKeepsTheName() {
    TDocView view;
    const std::string missing = (test::home() / "gone.txt").string();
    // The failed file's name is still kept by both views, and no load is left pending.
    QVERIFY_THROWS_EXCEPTION(EStreamError, view.SetFileName(missing));
    QCOMPARE(view.FileName(), missing);
    QCOMPARE(view.PlainView()->FileName(), missing);
    QVERIFY(!view.PlainView()->Loading());
    const std::string folder = (test::home() / "dir.txt").string();
    // A directory, even one named like a text file, also throws.
    std::filesystem::create_directory(folder);
    QVERIFY_THROWS_EXCEPTION(EStreamError, view.SetFileName(folder));
  }

  void largeFileFillsTheBoxWhileTheEventLoopRuns() {
    // Lines of text art: the box fills over many turns of the event loop, not in one call.
    std::string line(79, '\xdb');
    // Each line is 79 bytes of text art plus CRLF, and becomes 80 characters in the document: 79
    // plus the paragraph break.
    line += "\r\n";
    std::string big;
    for (int i = 0; i < 20000; ++i) big += line;
    TDocView view;
    view.resize(300, 200);
    view.show();
    int turns = 0;
    // A zero-interval timer fires once per event-loop turn, so turns > 10 shows that the load gave
    // the loop control many times.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(0);
    view.SetFileName(Write("big.nfo", big));
    // Still loading straight after the call: the load does not finish inside SetFileName.
    QVERIFY(view.PlainView()->Loading());
    QTRY_VERIFY_WITH_TIMEOUT(!view.PlainView()->Loading(), 60000);
    QVERIFY(turns > 10);
    // The trailing CRLF opens an empty last block: 20000 + 1 blocks, and 20000 × 80 characters
    // plus the final paragraph separator.
    QCOMPARE(view.PlainView()->Document()->blockCount(), 20001);
    QCOMPARE(view.PlainView()->Document()->characterCount(), 20000 * 80 + 1);
  }

  void newerFileReplacesAnUnfinishedLoad() {
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "a line of plain text to fill the box\n";
    TDocView view;
    view.SetFileName(Write("big.txt", big));
    // Called before the big load can finish; only "small" may end up in the box.
    view.SetFileName(Write("small.txt", "small"));
    QTRY_VERIFY_WITH_TIMEOUT(!view.PlainView()->Loading(), 20000);
    QCOMPARE(BoxText(view), QString("small"));
  }

  // A big file shows its first lines at the top of the box as soon as they are in, and its
  // whole text when the load ends.
  void aBigFileShowsItsFirstLinesFirst() {
    std::string big;
    const int lines = 300000;  // 9 MB: many pieces of the decoder, many turns of the box
    for (int i = 0; i < lines; ++i)
      big += "line " + std::to_string(i) + " of the big text file\r\n";
    TDocView view;
    view.resize(400, 300);
    view.show();
    view.SetFileName(Write("big.txt", big));
    TPlainView* plain = view.PlainView();
    QCOMPARE(plain->Shown(), static_cast<QAbstractScrollArea*>(plain->TextBox()));
    // Waiting only until a second block exists checks the first line while the load is still
    // running.
    QTRY_VERIFY_WITH_TIMEOUT(plain->Document()->blockCount() > 1, 20000);
    QCOMPARE(plain->Document()->firstBlock().text(), QString("line 0 of the big text file"));
    QTRY_VERIFY_WITH_TIMEOUT(!plain->Loading(), 60000);
    // The final CRLF leaves an empty last block, so the last real line is the one before it.
    QCOMPARE(plain->Document()->blockCount(), lines + 1);
    QCOMPARE(plain->Document()->lastBlock().previous().text(),
             QString("line %1 of the big text file").arg(lines - 1));
    // The box still shows the top.
    QCOMPARE(plain->TextBox()->cursorForPosition(QPoint(1, 1)).blockNumber(), 0);
  }

  // Rich text longer than the start that gives the first screen of plain text is read whole.
  void aBigRtfIsShownWhole() {
    std::string rtf = "{\\rtf1\\ansi ";
    // 20000 paragraphs plus "the end" plus the empty block after the last \par give 20002 blocks.
    for (int i = 0; i < 20000; ++i) rtf += "{\\b paragraph} " + std::to_string(i) + "\\par\n";
    rtf += "the end\\par}";
    TDocView view;
    Load(view, Write("long.rtf", rtf));
    QCOMPARE(view.PlainView()->Document()->blockCount(), 20002);
    QCOMPARE(view.PlainView()->Document()->lastBlock().previous().text(), QString("the end"));
  }

  // The first screen comes from the file's start; when the rest shows that the file is not
  // UTF-8 after all, the whole text is shown again as 8-bit text.
  void aStartThatLooksLikeUtf8IsShownAgainWhenTheRestIsNot() {
    std::string text;
    while (text.size() < 200000) text += "caf\xc3\xa9 au lait\n";
    // 0xEF followed by "v" is not valid UTF-8, so the whole file is read again as 8-bit text.
    text += "na\xefve\n";
    TDocView view;
    Load(view, Write("mixed.txt", text));
    const QString shown = BoxText(view);
    // As 8-bit text each byte is one character, so é's two bytes show as two characters and the
    // lengths match.
    QCOMPARE(shown.size(), qsizetype(text.size()));  // one character per byte
    QVERIFY(shown.startsWith(QString::fromLatin1("caf\xc3\xa9 au lait\n")));
    QVERIFY(shown.endsWith(QString::fromLatin1("na\xefve\n")));
  }

  // Whatever the kinds, the file asked for last is the one shown, in its box; what the earlier
  // loads still send is dropped.
  void theLastFileWinsOverPendingOnes_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("rich");
    QTest::newRow("text, then rtf") << "big.txt"
                                    << "last.rtf" << true;
    QTest::newRow("rtf, then text") << "big.rtf"
                                    << "last.txt" << false;
    QTest::newRow("nfo, then text") << "big.nfo"
                                    << "last.txt" << false;
  }
  void theLastFileWinsOverPendingOnes() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, rich);
    // The big file is RTF only for the .rtf rows; the other kinds carry "\par" as plain text.
    std::string big = first.endsWith(".rtf") ? "{\\rtf1 " : "";
    for (int i = 0; i < 100000; ++i) big += "old text of the first file\\par\n";
    big += first.endsWith(".rtf") ? "}" : "";
    const std::string last = rich ? "{\\rtf1 the last one\\par}" : "the last one";
    TDocView view;
    view.SetFileName(Write(first.toStdString(), big));
    // The short wait lets the first load get under way before the second name replaces it.
    QTest::qWait(20);  // the first load is under way
    view.SetFileName(Write(second.toStdString(), last));
    QTRY_VERIFY_WITH_TIMEOUT(!view.PlainView()->Loading(), 20000);
    // A further wait gives any late piece of the first load time to arrive and be seen.
    QTest::qWait(50);  // nothing of the first file comes after
    QCOMPARE(BoxText(view).trimmed(), QString("the last one"));
    // The box shown follows the last file's kind: the rich box for RTF, the text box otherwise.
    QCOMPARE(view.PlainView()->Shown(),
             rich ? static_cast<QAbstractScrollArea*>(view.PlainView()->RichBox())
                  : static_cast<QAbstractScrollArea*>(view.PlainView()->TextBox()));
  }
};

QTEST_MAIN(DocViewTest)
#include "DocViewTest.moc"
