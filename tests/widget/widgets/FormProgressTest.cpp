// The shared progress window of long operations.

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "support/TestHome.h"
#include "widgets/FormProgress.h"

using namespace pixolet;

class FormProgressTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void beginStepCancelEnd() {
    QMainWindow owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    SetProgressOwner(&owner);

    ProgressBegin("Converting ...", 10, true);
    TFormProgress* w = ProgressWindow();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->windowTitle(), QString("Converting ..."));
    QCOMPARE(w->TextLine()->text(), QString("Wait ..."));
    QCOMPARE(w->Bar()->maximum(), 10);
    QCOMPARE(w->Bar()->value(), 0);
    QVERIFY(w->CancelButton()->isVisible());
    QCOMPARE(w->CancelButton()->text(), QString("&Cancel"));
    QVERIFY(w->windowFlags() & Qt::Tool);  // above its owner, the main window
    QVERIFY(qAbs(w->frameGeometry().center().x() - owner.frameGeometry().center().x()) <= 1);
    QVERIFY(qAbs(w->frameGeometry().center().y() - owner.frameGeometry().center().y()) <= 1);

    ProgressStep("file 3", 3);
    QCOMPARE(w->TextLine()->text(), QString("file 3"));
    QCOMPARE(w->Bar()->value(), 3);
    QVERIFY(!ProgressCancelled());
    QTest::mouseClick(w->CancelButton(), Qt::LeftButton);
    QVERIFY(ProgressCancelled());

    ProgressEnd();
    QVERIFY(!w->isVisible());
    QCOMPARE(w->Bar()->value(), 10);

    // The same window again, the request cleared, without its button.
    ProgressBegin("Preparing ...", 4, false);
    QCOMPARE(ProgressWindow(), w);
    QVERIFY(!ProgressCancelled());
    QVERIFY(!w->CancelButton()->isVisible());
    // Escape and the close box neither hide an operation that cannot be cancelled nor cancel it.
    QTest::keyClick(w, Qt::Key_Escape);
    w->close();
    QVERIFY(w->isVisible());
    QVERIFY(!ProgressCancelled());
    ProgressEnd();

    // With the button, they cancel like it, and the window stays until the operation ends.
    ProgressBegin("File List", 4, true);
    QTest::keyClick(w, Qt::Key_Escape);
    QVERIFY(ProgressCancelled());
    QVERIFY(w->isVisible());
    ProgressEnd();
    SetProgressOwner(nullptr);
  }
};

QTEST_MAIN(FormProgressTest)
#include "FormProgressTest.moc"
