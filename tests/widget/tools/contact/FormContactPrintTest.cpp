// The "Contact Print" dialog: its controls, the paired track bars and spin fields, the file type
// and the target's extension following each other, "&Create" and the settings, and the action's
// run from the dialog to the saved sheet.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "settings/IniStore.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/ToolActions.h"
#include "tools/contact/FormContactPrint.h"

using namespace pixolet;

namespace {

// Finds a child control by object name and ends the whole run with qFatal if it is missing, so a
// renamed control fails loudly instead of being used as null.
template <class T>
T* child(QWidget* parent, const char* name) {
  T* found = parent->findChild<T*>(name);
  if (!found) qFatal("no control %s", name);
  return found;
}

// Queues a zero-delay step that runs once the event loop turns, inside the box's own modal loop;
// it copies the box text and presses Ok, and ends the run if no message box is modal at that
// moment.
void AnswerNextBox(QString* text) {
  QTimer::singleShot(0, [text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) qFatal("no message box");
    *text = box->text();
    box->button(QMessageBox::Ok)->click();
  });
}

}  // namespace

class FormContactPrintTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void controlsAndPairs() {
    TFormContactPrint form;
    QCOMPARE(form.windowTitle(), QString("Contact Print"));
    auto* caption = child<QComboBox>(&form, "Caption_cb");
    QCOMPARE(caption->count(), 8);
    QCOMPARE(caption->itemText(0), QString("< None >"));
    // Eight caption entries, the first meaning none, with the third chosen by default.
    QCOMPARE(caption->currentIndex(), 2);
    QCOMPARE(child<QComboBox>(&form, "Filter_cb")->count(), 7);
    auto* bar = child<QSlider>(&form, "ThumbSize_tb");
    auto* spin = child<QSpinBox>(&form, "ThumbSize_ed");
    QCOMPARE(spin->value(), 120);
    // The slider and the spin field mirror each other both ways: 200 set on the bar shows in the
    // field, and 33 set in the field moves the bar.
    bar->setValue(200);
    QCOMPARE(spin->value(), 200);
    spin->setValue(33);
    QCOMPARE(bar->value(), 33);
    QCOMPARE(child<QSpinBox>(&form, "Column_ed")->maximum(), 20);
    QCOMPARE(child<QSpinBox>(&form, "Spacing_ed")->maximum(), 50);
  }

  void fileTypeAndTargetFollowEachOther() {
    TFormContactPrint form;
    auto* type = child<QComboBox>(&form, "FileType_cb");
    auto* quality = child<QSpinBox>(&form, "Quality_ed");
    // Quality is off for the starting type and turns on once index 1, the one that gives .jpg, is
    // chosen.
    QVERIFY(!quality->isEnabled());
    form.SetTarget("/tmp/sheet.bmp");
    // Changing the type swaps only the target's extension: index 1 gives .jpg and index 2 gives
    // .tif, with the rest of the path kept.
    type->setCurrentIndex(1);
    QCOMPARE(form.Target(), QString("/tmp/sheet.jpg"));
    QVERIFY(quality->isEnabled());
    type->setCurrentIndex(2);
    QCOMPARE(form.Target(), QString("/tmp/sheet.tif"));
    // The other way round, a chosen target's extension picks the type whatever its case: .JPG
    // selects index 1 and .BMP index 0, and the target keeps the case it was given.
    form.TargetChosen("/tmp/other.JPG");
    QCOMPARE(type->currentIndex(), 1);
    form.BrowseTarget = [] { return QString("/tmp/b.BMP"); };
    child<QAbstractButton>(&form, "Browse_btn")->click();
    QCOMPARE(type->currentIndex(), 0);
    QCOMPARE(form.Target(), QString("/tmp/b.BMP"));
  }

  void createNeedsATargetAndWritesTheSettings() {
    TFormContactPrint form;
    form.show();
    QString text;
    AnswerNextBox(&text);
    // With no target, accept refuses with a message, the dialog stays open and nothing is written
    // to the ini yet.
    form.accept();
    QCOMPARE(text, QString("Please specify target file first."));
    QVERIFY(form.isVisible());
    QCOMPARE(IniReadInt("ContactPrint", "Column", -1), -1);
    child<QSpinBox>(&form, "Column_ed")->setValue(4);
    form.SetTarget("/tmp/x.bmp");
    // With a target, accept closes the dialog and writes the settings, so Column reads back as 4.
    form.accept();
    QVERIFY(!form.isVisible());
    QCOMPARE(IniReadInt("ContactPrint", "Column", -1), 4);
    // Shown again: the target is emptied, the settings stay.
    form.show();
    QCOMPARE(form.Target(), QString());
    // Reset changes only the form's values; the saved Column stays 4 until the next accept.
    form.ResetToDefaults();
    QCOMPARE(form.Settings(), TContactSettings());
    QCOMPARE(LoadContactSettings().Column, 4);
    form.reject();
  }

  void actionMakesTheSheet() {
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i) {
      const auto file = test::home() / ("c" + std::to_string(i) + ".bmp");
      test::FlatPicture(40, 30, {0, 0, 255, 0}).SaveToFile(file);
      files.push_back(file.string());
    }
    const auto target = test::home() / "sheet.jpg";
    TActionContactPrint action;
    // The form is found as the active modal widget once Execute shows it; the queued step picks a
    // JPEG target and accepts, and the action then writes the sheet for three 40 by 30 pictures.
    QTimer::singleShot(0, [&] {
      auto* form = qobject_cast<TFormContactPrint*>(QApplication::activeModalWidget());
      QVERIFY(form);
      form->TargetChosen(QString::fromStdString(target.string()));
      form->accept();
    });
    action.Execute(files);
    QVERIFY(std::filesystem::exists(target));
    QVERIFY(std::filesystem::file_size(target) > 0);

    QString text;
    AnswerNextBox(&text);
    // With no files the action answers with a message instead of showing the form.
    action.Execute({});
    QCOMPARE(text, QString("Nothing to create. Please specify one or more image files first."));
  }
};

QTEST_MAIN(FormContactPrintTest)
#include "FormContactPrintTest.moc"
