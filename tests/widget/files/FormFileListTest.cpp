// "Create File List" as a user runs it: the dialog's rules (format, title, links, the target's
// extension, a browsed name's format), its two refusals, the settings remembered, and the list
// written with the progress window.

#include "files/FormFileList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "support/TestHome.h"
#include "tools/ToolActions.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Answers the next message box; its text.
// Answers the next message box once it shows (polled, as it may come after other windows); its
// text goes to text.
void AnswerWhenShown(QMessageBox::StandardButton button, QString* text) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, button, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    if (text) *text = box->text();
    // A click, so that the asking function learns which button it was.
    if (QAbstractButton* b = box->button(button))
      b->click();
    else
      box->done(button);
  });
  poll->start(10);
}

}  // namespace

class FormFileListTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void formatRuleFollowsTheChoice() {
    TFormFileList form;
    form.Prepare();
    QVERIFY(form.Formats()->button(flfText)->isChecked());
    QVERIFY(form.Details()->isChecked());
    QVERIFY(!form.Title()->isEnabled());
    form.Titled()->setChecked(true);
    QVERIFY(form.Title()->isEnabled());
    for (QAbstractButton* b : form.Links()->buttons()) QVERIFY(!b->isEnabled());

    form.Target()->setText("/tmp/list.txt");
    form.Formats()->button(flfM3u)->click();
    QCOMPARE(form.Target()->text(), QString("/tmp/list.m3u"));
    QVERIFY(!form.Titled()->isEnabled());
    QVERIFY(!form.Title()->isEnabled());
    // Details give the play list's #EXTINF lines.
    QVERIFY(form.Details()->isEnabled());
    form.Formats()->button(flfHtml)->click();
    QCOMPARE(form.Target()->text(), QString("/tmp/list.html"));
    for (QAbstractButton* b : form.Links()->buttons()) QVERIFY(b->isEnabled());
    QVERIFY(form.Title()->isEnabled());

    form.ChooseTarget("/tmp/Sheet.CSV");
    QVERIFY(form.Formats()->button(flfCsv)->isChecked());
    QCOMPARE(form.Target()->text(), QString("/tmp/Sheet.csv"));
    form.ChooseTarget("/tmp/notes.doc");
    QVERIFY(form.Formats()->button(flfText)->isChecked());
  }

  void buildRefusesAnEmptyTargetAndRemembers() {
    TFormFileList form;
    form.Prepare();
    QString text;
    AnswerWhenShown(QMessageBox::Ok, &text);
    form.accept();
    QCOMPARE(text, QString("Please specify target file first."));
    QCOMPARE(form.result(), 0);
    form.ChooseTarget((test::home() / "l.xml").string());
    form.Links()->button(fllRelative)->setChecked(true);
    form.Titled()->setChecked(true);
    form.Title()->setText("Mine");
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(LoadFileListSettings(), (TFileListSettings{flfXml, fllRelative, true, true, "Mine"}));
    // Shown again: the target is emptied, the rest comes back.
    TFormFileList again;
    again.Prepare();
    QVERIFY(again.Target()->text().isEmpty());
    QCOMPARE(again.Settings(), LoadFileListSettings());
  }

  void theActionWritesTheList() {
    TActionFileList action;
    QString text;
    AnswerWhenShown(QMessageBox::Ok, &text);
    action.Execute({});
    QCOMPARE(text, QString("Nothing to create. Please specify one or more files first."));

    const std::string a = test::writeFile("pics/a, b.jpg", "x").string();
    const std::string c = test::writeFile("music/c.mp3", "x").string();
    const fs::path target = test::home() / "out" / "list.csv";
    fs::create_directories(target.parent_path());
    QTimer::singleShot(0, [&] {
      TFormFileList* form = action.Form();
      QVERIFY(form);
      form->ChooseTarget(target.string());
      form->Details()->setChecked(false);
      form->findChild<QPushButton*>("Build_btn")->click();
    });
    action.Execute({a, c});
    QCOMPARE(test::readFile(target), "\"" + a + "\"\n" + c + "\n");
  }
};

QTEST_MAIN(FormFileListTest)
#include "FormFileListTest.moc"
