/*
 * Runs TGXFileOperation jobs through ExecuteWithProgress against a fresh test home. The tests
 * check four things: a copy's progress callback runs on a thread other than the test's, collisions
 * are asked once when "Apply to all" is ticked, a delete waits for Yes and leaves the file in the
 * home's trash, and Cancel in the progress dialog stops a copy. Message boxes are answered by a
 * BoxAnswerer whose timer polls the active modal widget, so it has to exist before the call that
 * shows the box.
 */
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <thread>

#include "files/FileOperationDialog.h"
#include "support/TestHome.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Answers every message box that comes up by clicking the button with the given text (and
// ticking "Apply to all" first when asked to); counts the boxes.
class BoxAnswerer : public QObject {
 public:
  BoxAnswerer(QString button, bool forAll) : button_(std::move(button)), forAll_(forAll) {
    // The 20 ms timer keeps polling for as long as the answerer lives, so one answerer answers
    // every box that comes up during a call.
    connect(&timer_, &QTimer::timeout, this, [this] { Answer(); });
    timer_.start(20);
  }
  int Boxes() const { return boxes_; }

 private:
  void Answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Only a visible QMessageBox is answered; if no button matches, the box stays up and is
    // counted again on the next tick.
    if (!box || !box->isVisible()) return;
    ++boxes_;
    if (forAll_ && box->checkBox()) box->checkBox()->setChecked(true);
    for (auto* b : box->buttons())
      if (b->text().remove('&') == button_) return b->click();
  }
  QTimer timer_;
  QString button_;
  bool forAll_;
  int boxes_ = 0;
};

fs::path Write(const std::string& relative, const std::string& text) {
  return test::writeFile(fs::path("home") / relative, text);
}

}  // namespace

class FileOperationDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void theWorkRunsOnAWorkerThread() {
    // 3 << 20 is 3,145,728 bytes, the size the copy is checked against below.
    const auto a = Write("a.jpg", std::string(3 << 20, 'a'));
    TGXFileOperation op;
    op.SourceFiles = {a.string()};
    op.Destination = {(test::home() / "home" / "dst").string()};
    op.OpFlags.insert(TGXOpFlag::ofNoConfirmNewDir);
    // Stays the default id unless Progress is called, so the first check proves the callback ran
    // and the second that it ran off the test thread.
    std::thread::id worker;
    op.Callbacks.Progress = [&](const TFileOpProgress&) {
      worker = std::this_thread::get_id();
      return true;
    };
    QVERIFY(ExecuteWithProgress(op, nullptr));
    QVERIFY(worker != std::thread::id());
    QVERIFY(worker != std::this_thread::get_id());
    QCOMPARE(test::readFile(test::home() / "home" / "dst" / "a.jpg").size(), size_t(3 << 20));
    // Whatever callbacks the dialog sets for the run are not left in op: it ends with the test's
    // Progress and no AskCollision.
    QVERIFY(op.Callbacks.Progress);  // the caller's callbacks are given back
    QVERIFY(!op.Callbacks.AskCollision);
  }

  void collisionsAreAskedOnceForAll() {
    for (const char* n : {"1", "2", "3"}) {
      Write(std::string("src/") + n, "new");
      Write(std::string("dst/") + n, "old");
    }
    TGXFileOperation op;
    for (const char* n : {"1", "2", "3"})
      op.SourceFiles.push_back((test::home() / "home" / "src" / n).string());
    op.Destination = {(test::home() / "home" / "dst").string()};
    // Three sources collide with three old files; a single box answered with "Apply to all" ticked
    // must cover the other two.
    BoxAnswerer answerer("Replace", true);
    QVERIFY(ExecuteWithProgress(op, nullptr));
    QCOMPARE(answerer.Boxes(), 1);
    QCOMPARE(test::readFile(test::home() / "home" / "dst" / "3"), std::string("new"));
  }

  void deleteIsConfirmed() {
    const auto a = Write("a.jpg", "A");
    TGXFileOperation op;
    op.FileOperation = TGXOperation::foDelete;
    op.SourceFiles = {a.string()};
    {
      // Scoped so this "No" answerer is gone before the "Yes" one starts polling; with both alive,
      // either could answer the second box.
      BoxAnswerer answerer("No", false);
      QVERIFY(!ExecuteWithProgress(op, nullptr));
      QCOMPARE(answerer.Boxes(), 1);
      QVERIFY(fs::exists(a));
    }
    BoxAnswerer answerer("Yes", false);
    QVERIFY(ExecuteWithProgress(op, nullptr));
    QVERIFY(!fs::exists(a));
    QVERIFY(fs::exists(test::home() / "data" / "Trash" / "files" / "a.jpg"));
  }

  void cancelInTheDialogStopsTheWork() {
    const auto a = Write("a.jpg", std::string(8 << 20, 'a'));
    TGXFileOperation op;
    op.SourceFiles = {a.string()};
    op.Destination = {(test::home() / "home" / "dst").string()};
    op.OpFlags.insert(TGXOpFlag::ofNoConfirmNewDir);
    int calls = 0;
    op.Callbacks.Progress = [&](const TFileOpProgress&) {
      // The blocking queued call runs the click on the GUI thread and holds the worker until it is
      // done, so the cancel is in before the copy goes on.
      if (++calls == 2) {  // the user presses Cancel while the first file is copied
        QMetaObject::invokeMethod(
            qApp,
            [] {
              // The progress dialog is found among the top-level widgets and its push button
              // clicked.
              for (auto* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QProgressDialog*>(w))
                  d->findChild<QPushButton*>()->click();
            },
            Qt::BlockingQueuedConnection);
      }
      return true;
    };
    // A cancelled run returns false, sets Result().Cancelled and leaves no partial copy at the
    // destination.
    QVERIFY(!ExecuteWithProgress(op, nullptr));
    QVERIFY(op.Result().Cancelled);
    QVERIFY(!fs::exists(test::home() / "home" / "dst" / "a.jpg"));
  }
};

QTEST_MAIN(FileOperationDialogTest)
#include "FileOperationDialogTest.moc"
