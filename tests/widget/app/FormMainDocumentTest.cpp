/*
 * Checks that documents open in the viewer panel's document view. A data-driven test writes each
 * row's raw bytes to a file, shows it in the main window, waits for the plain view to finish
 * loading and compares the decoded text. It then shows a picture and checks that the image viewer
 * comes to the front while the document text stays. A second test shows a file that does not
 * exist: the document view is still chosen and holds the name, but nothing is left loading.
 */
#include <QTest>
#include <QTextEdit>
#include <string>

#include "app/FormMain.h"
#include "app/ViewerPanel.h"
#include "media/doc/DocView.h"
#include "media/doc/PlainView.h"
#include "support/TestHome.h"
#include "widget/app/FormMainFixture.h"

using namespace pixolet;

class FormMainDocumentTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  // The user reads an RTF, a UTF-8 text and an NFO file in the document view.
  void showsTheDocumentsInTheViewerPanel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The expected text drops the formatting controls such as \qc and \b, and each \par ends a
    // line.
    QTest::newRow("rtf") << "letter.rtf"
                         << QByteArray(
                                "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\qc\\b Dear\\b0\\par "
                                "caf\\'e9\\par}")
                         << QString("Dear\ncaf\u00e9\n");
    QTest::newRow("utf-8 text") << "notes.txt" << QByteArray("na\xc3\xafve \xe2\x82\xac\n")
                                << QString("na\u00efve \u20ac\n");
    // The \r\n pair comes out as a single \n, and no newline is added at the end.
    QTest::newRow("nfo") << "group.nfo" << QByteArray("\xda\xc4\xbf\r\n\xc0\xc4\xd9")
                         << QString("\u250c\u2500\u2510\n\u2514\u2500\u2518");
  }
  void showsTheDocumentsInTheViewerPanel() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::string file =
        test::writeFile("Docs/" + name.toStdString(), bytes.toStdString()).string();
    // The picture holds a single byte, yet showing it still has to bring the image viewer to the
    // front.
    const std::string picture = test::writeFile("Docs/photo.jpg", "x").string();
    TFormMain form;
    TViewerPanel* viewers = form.Viewers();
    TDocView* view = viewers->DocView();
    form.ShowFile(file);
    QCOMPARE(viewers->FrontViewer(), TViewerKind::Document);
    QCOMPARE(viewers->Viewer(TViewerKind::Document).Widget(), static_cast<QWidget*>(view));
    QCOMPARE(view->FileName(), file);
    // Loading runs in the background, so this waits up to 20000 ms for it to finish before reading
    // the text.
    QTRY_VERIFY_WITH_TIMEOUT(!view->PlainView()->Loading(), 20000);
    QCOMPARE(view->PlainView()->Text(), text);
    // A picture brings the image viewer to the front; the document view keeps its text.
    form.ShowFile(picture);
    QCOMPARE(viewers->FrontViewer(), TViewerKind::Image);
    QCOMPARE(view->PlainView()->Text(), text);
  }

  void anUnreadableDocumentLeavesTheWindowBrowsing() {
    const std::string missing = (test::home() / "gone.txt").string();
    TFormMain form;
    form.ShowFile(missing);
    QCOMPARE(form.CurrentFile(), missing);
    QCOMPARE(form.Viewers()->FrontViewer(), TViewerKind::Document);
    QCOMPARE(form.Viewers()->DocView()->FileName(), missing);
    QVERIFY(!form.Viewers()->DocView()->PlainView()->Loading());
  }
};

int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainDocumentTest>(argc, argv);
}

#include "FormMainDocumentTest.moc"
