// The "Convert & Resample" dialog: its pages and texts, every control rule, the settings it
// reads and writes, Reset to Default, the checks of "&OK" and the preview.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "platform/paths/Paths.h"
#include "settings/IniStore.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/FormBeforeAfter.h"
#include "tools/ZoomPane.h"
#include "tools/convert/FormConvert.h"

using namespace pixolet;

namespace {

// Looks up a descendant by object name and type. A missing or renamed control stops the whole run
// through qFatal, so the tests never go on with a null pointer.
template <class T>
T* child(QWidget* parent, const char* name) {
  T* found = parent->findChild<T*>(name);
  if (!found) qFatal("no control %s", name);
  return found;
}

// Answers the next message box with the button and keeps its text.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text) {
  // The zero-delay timer fires when the event loop next runs, which is inside the modal loop of
  // the box that the following click opens. That is why this is called before the click: the click
  // blocks until the box is closed. The box is found as the active modal widget, its text is kept,
  // and clicking the chosen button closes it.
  QTimer::singleShot(0, [button, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) qFatal("no message box");
    *text = box->text();
    box->button(button)->click();
  });
}

}  // namespace

class FormConvertTest : public QObject {
  Q_OBJECT
 private slots:
  // Every test starts with a fresh home, so INI values written by one test cannot change what the
  // next one loads. Cleanup removes that home again.
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void pagesAndTexts() {
    TFormConvert form;
    QCOMPARE(form.windowTitle(), QString("Convert & Resample"));
    QCOMPARE(form.Pages()->count(), 2);
    QCOMPARE(form.Pages()->tabText(0), QString("Options"));
    QCOMPARE(form.Pages()->tabText(1), QString("Filing"));
    auto* format = child<QComboBox>(&form, "Format_cb");
    QCOMPARE(format->count(), 3);
    QCOMPARE(format->itemText(0), QString("Bitmap Image (*.bmp)"));
    QCOMPARE(format->itemText(1), QString("JPEG Image (*.jpg)"));
    QCOMPARE(format->itemText(2), QString("TIFF Image (*.tif)"));
    auto* filter = child<QComboBox>(&form, "Filter_cb");
    // The list order is the combo's index order. Other tests rely on it: index 5 is Lanczos3 and
    // index 6 is Mitchell.
    const char* filters[] = {"Box Filter",    "Triangle Filter", "Hermite Filter", "Bell Filter",
                             "Spline Filter", "Lanczos3 Filter", "Mitchell Filter"};
    QCOMPARE(filter->count(), 7);
    for (int i = 0; i < 7; ++i) QCOMPARE(filter->itemText(i), QString(filters[i]));
    auto* quality = child<QSlider>(&form, "Quality_tb");
    QCOMPARE(quality->minimum(), 0);
    QCOMPARE(quality->maximum(), 100);
    QCOMPARE(quality->tickInterval(), 10);
    QStringList groups;
    for (QGroupBox* g : form.findChildren<QGroupBox*>()) groups << g->title();
    // QStringList::contains matches whole strings. The titles are therefore checked exactly as the
    // form shows them, with their leading and trailing spaces and their spelling.
    for (const char* title : {"Target Format ", " JPEG Quality ", " Resampling ", " Target Path ",
                              " File Naming ", " File Name Colission "})
      QVERIFY2(groups.contains(title), title);
    QStringList labels;
    for (QLabel* l : form.findChildren<QLabel*>()) labels << l->text();
    for (const char* text : {"Lowest Quality Smallest Size", "Highest Quality Bigest Size", "Width",
                             "Height", "Resampling Filter", "Prefix", "Suffix", "Digit"})
      QVERIFY2(labels.contains(text), text);
    QCOMPARE(child<QPushButton>(&form, "Reset_btn")->text(), QString("Reset to &Default"));
    QCOMPARE(child<QPushButton>(&form, "OK_btn")->text(), QString("&OK"));
    QCOMPARE(child<QPushButton>(&form, "Cancel_btn")->text(), QString("&Cancel"));
    QCOMPARE(child<QCheckBox>(&form, "AutoRotate_cb")->text(),
             QString("Rotate by EXIF orientation"));
  }

  void controlsFollowTheChoicesTheyDependOn() {
    TFormConvert form;
    auto* format = child<QComboBox>(&form, "Format_cb");
    // Index 1 is the JPEG item, per pagesAndTexts. The quality group and its slider must be
    // enabled for that item only.
    for (int i = 0; i < 3; ++i) {
      format->setCurrentIndex(i);
      QCOMPARE(child<QGroupBox>(&form, "Quality_gb")->isEnabled(), i == 1);
      QCOMPARE(child<QSlider>(&form, "Quality_tb")->isEnabled(), i == 1);
    }
    const char* resampling[] = {"Width_ed", "Height_ed", "Stretch_cb", "Filter_cb", "Preview_btn"};
    // True checks Resample_rb and false checks OriginalSize_rb. The five resampling controls must
    // follow that choice.
    for (bool fit : {true, false}) {
      child<QRadioButton>(&form, fit ? "Resample_rb" : "OriginalSize_rb")->setChecked(true);
      for (const char* name : resampling)
        QVERIFY2(child<QWidget>(&form, name)->isEnabled() == fit, name);
      // These labels have no object names, so they are found by their text. They must be enabled
      // and disabled together with their controls.
      for (QLabel* l : form.findChildren<QLabel*>())
        if (QStringList{"Width", "Height", "Resampling Filter"}.contains(l->text()))
          QCOMPARE(l->isEnabled(), fit);
    }
    for (bool specific : {true, false}) {
      child<QRadioButton>(&form, specific ? "SpecificFolder_rb" : "SameFolder_rb")
          ->setChecked(true);
      QCOMPARE(child<QLineEdit>(&form, "Folder_ed")->isEnabled(), specific);
      QCOMPARE(child<QPushButton>(&form, "Browse_btn")->isEnabled(), specific);
    }
    // Of the three naming choices, only AutoNumber_rb enables the prefix, suffix and digit fields
    // and their labels.
    for (const char* naming : {"ReplaceExt_rb", "AppendExt_rb", "AutoNumber_rb"}) {
      child<QRadioButton>(&form, naming)->setChecked(true);
      const bool numbered = QString(naming) == "AutoNumber_rb";
      for (const char* name : {"Prefix_ed", "Suffix_ed", "Digit_ed"})
        QVERIFY2(child<QWidget>(&form, name)->isEnabled() == numbered, name);
      for (QLabel* l : form.findChildren<QLabel*>())
        if (QStringList{"Prefix", "Suffix", "Digit"}.contains(l->text()))
          QCOMPARE(l->isEnabled(), numbered);
    }
  }

  void readsTheSettingsAndWritesThemOnlyOnOk() {
    // The values are written straight into the "Convert" section before the form exists, so
    // LoadSettings has stored values to read. MaxHeight is left out on purpose.
    IniWriteInt("Convert", "Format", 2);
    IniWriteBool("Convert", "Resample", true);
    IniWriteInt("Convert", "MaxWidth", 1600);
    IniWriteInt("Convert", "Filter", 5);
    IniWriteBool("Convert", "OriginalPath", false);
    IniWriteStr("Convert", "LastDir", "/tmp/small");
    IniWriteInt("Convert", "FileNaming", 2);
    IniWriteStr("Convert", "Prefix", "img");
    IniWriteInt("Convert", "Colission", 3);
    IniWriteBool("Convert", "AutoRotate", false);
    TFormConvert form;
    form.LoadSettings();
    QCOMPARE(child<QComboBox>(&form, "Format_cb")->currentIndex(), 2);
    QVERIFY(child<QRadioButton>(&form, "Resample_rb")->isChecked());
    QCOMPARE(child<QSpinBox>(&form, "Width_ed")->value(), 1600);
    // MaxHeight was never written, so the 500 shown here is the value LoadSettings falls back to.
    QCOMPARE(child<QSpinBox>(&form, "Height_ed")->value(), 500);
    QCOMPARE(child<QComboBox>(&form, "Filter_cb")->currentIndex(), 5);
    QVERIFY(child<QRadioButton>(&form, "SpecificFolder_rb")->isChecked());
    QCOMPARE(child<QLineEdit>(&form, "Folder_ed")->text(), QString("/tmp/small"));
    QVERIFY(child<QRadioButton>(&form, "AutoNumber_rb")->isChecked());
    QCOMPARE(child<QLineEdit>(&form, "Prefix_ed")->text(), QString("img"));
    // A stored Colission of 3 selects Skip_rb.
    QVERIFY(child<QRadioButton>(&form, "Skip_rb")->isChecked());
    QVERIFY(!child<QCheckBox>(&form, "AutoRotate_cb")->isChecked());

    // Cancel writes nothing; OK writes every control.
    child<QSpinBox>(&form, "Height_ed")->setValue(1200);
    child<QRadioButton>(&form, "AutoRename_rb")->setChecked(true);
    // Rejecting leaves the store alone. The stored MaxHeight stays 500 even though the control now
    // shows 1200.
    form.reject();
    QCOMPARE(LoadConvertSettings().MaxHeight, 500);
    form.accept();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const TConvertSettings saved = LoadConvertSettings();
    QCOMPARE(saved, form.Settings());
    QCOMPARE(saved.MaxHeight, 1200);
    // The default of -1 tells a missing key from a written one. A value of 1 is what AutoRename_rb
    // is stored as.
    QCOMPARE(IniReadInt("Convert", "Colission", -1), 1);

    // The job is what the controls say.
    form.SetFiles({"/p/a.jpg", "/p/b.png"});
    // MakeJob reads the controls, not the store. Digits was never set, so its 3 is the form's
    // starting value. The settings field Colission becomes the job's Collision.
    const TBatchConvert job = form.MakeJob();
    QCOMPARE(job.Files, (std::vector<std::string>{"/p/a.jpg", "/p/b.png"}));
    QCOMPARE(job.Format, 2);
    QVERIFY(job.Resample);
    QCOMPARE(job.MaxWidth, 1600);
    QCOMPARE(job.MaxHeight, 1200);
    QCOMPARE(job.Filter, 5);
    QVERIFY(!job.OriginalPath);
    QCOMPARE(job.TargetDir, std::string("/tmp/small"));
    QCOMPARE(job.FileNaming, 2);
    QCOMPARE(job.Prefix, std::string("img"));
    QCOMPARE(job.Digits, 3);
    QCOMPARE(job.Collision, 1);
    QVERIFY(!job.AutoRotate);
  }

  void resetSetsTheDefaultsButTheFolderWithoutWriting() {
    // Non-default values are saved first. This shows that Reset replaces all of them except
    // LastDir.
    TConvertSettings s;
    s.Format = 1;
    s.Resample = true;
    s.Quality = 40;
    s.OriginalPath = false;
    s.LastDir = "/photos/out";
    s.FileNaming = 2;
    s.Colission = 0;
    s.AutoRotate = false;
    SaveConvertSettings(s);
    TFormConvert form;
    form.LoadSettings();
    QTest::mouseClick(child<QPushButton>(&form, "Reset_btn"), Qt::LeftButton);
    TConvertSettings expected;
    expected.LastDir = "/photos/out";
    // A default-constructed TConvertSettings with only LastDir copied is exactly what Reset must
    // leave in the controls.
    QCOMPARE(form.Settings(), expected);
    // The store still holds what was saved, so Reset changes only the controls.
    QCOMPARE(LoadConvertSettings(), s);
  }

  void okChecksTheFolderAndWarnsBeforeOverwritingSources() {
    TFormConvert form;
    // The form is shown so that isVisible and focusWidget mean something.
    form.show();
    child<QRadioButton>(&form, "SpecificFolder_rb")->setChecked(true);
    QString text;
    // In a fresh home Folder_ed is empty. OK then refuses, switches to page 1 (Filing) and puts
    // the focus on the folder field.
    AnswerNextBox(QMessageBox::Ok, &text);
    QTest::mouseClick(child<QPushButton>(&form, "OK_btn"), Qt::LeftButton);
    QCOMPARE(text, QString("Please specify target directory first."));
    QVERIFY(form.isVisible());
    QCOMPARE(form.Pages()->currentIndex(), 1);
    QCOMPARE(form.focusWidget(), child<QLineEdit>(&form, "Folder_ed"));

    // Same folder, replaced extension and overwrite together could overwrite the sources. This is
    // the one combination here on which OK asks first.
    child<QRadioButton>(&form, "SameFolder_rb")->setChecked(true);
    child<QRadioButton>(&form, "ReplaceExt_rb")->setChecked(true);
    child<QRadioButton>(&form, "Overwrite_rb")->setChecked(true);
    // No and Cancel both keep the dialog open. The stored Colission stays at 1, the value
    // LoadConvertSettings gives when nothing was saved.
    for (auto answer : {QMessageBox::No, QMessageBox::Cancel}) {
      AnswerNextBox(answer, &text);
      QTest::mouseClick(child<QPushButton>(&form, "OK_btn"), Qt::LeftButton);
      QVERIFY(
          text.startsWith("You're about to convert images in the same directory as source "
                          "files with \"always overwrite\" option."));
      QVERIFY(form.isVisible());
      QCOMPARE(LoadConvertSettings().Colission, 1);  // not written
    }
    // Only Yes accepts. It saves Overwrite_rb, which is stored as Colission 0.
    AnswerNextBox(QMessageBox::Yes, &text);
    QTest::mouseClick(child<QPushButton>(&form, "OK_btn"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(LoadConvertSettings().Colission, 0);

    // Appending the extension never overwrites a source: no question.
    form.show();
    // With AppendExt_rb, OK closes the dialog without any box. An unexpected box would block this
    // click.
    child<QRadioButton>(&form, "AppendExt_rb")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(&form, "OK_btn"), Qt::LeftButton);
    QVERIFY(!form.isVisible());
  }

  void previewShowsTheFilesWithTheChosenFilter() {
    // A 400 x 100 picture fitted into 200 x 200 keeps its shape: the factor is 200 / 400 = 0.5,
    // which gives 200 x 50.
    const auto file = test::home() / "wide.bmp";
    test::FlatPicture(400, 100, {1, 2, 3, 0}).SaveToFile(file);
    TFormConvert form;
    form.SetFiles({file.string()});
    child<QRadioButton>(&form, "Resample_rb")->setChecked(true);
    child<QSpinBox>(&form, "Width_ed")->setValue(200);
    child<QSpinBox>(&form, "Height_ed")->setValue(200);
    child<QComboBox>(&form, "Filter_cb")->setCurrentIndex(6);
    bool shown = false;
    // Passing the form as context drops the lambda if the form is gone. The lambda runs inside the
    // preview's modal loop, which the Preview click below starts.
    QTimer::singleShot(0, &form, [&] {
      TFormBeforeAfter* preview = form.Preview();
      QVERIFY(preview && preview->isVisible());
      QCOMPARE(preview->ProcessLabel()->text(), QString("Process: Mitchell Filter"));
      QCOMPARE(preview->Before()->Picture().Width(), 400);
      QCOMPARE(preview->After()->Picture().Width(), 200);
      QCOMPARE(preview->After()->Picture().Height(), 50);
      shown = true;
      preview->done(0);
    });
    QTest::mouseClick(child<QPushButton>(&form, "Preview_btn"), Qt::LeftButton);
    QVERIFY(shown);
    // A second click must reuse the same preview object, not build a new one.
    TFormBeforeAfter* first = form.Preview();
    QTimer::singleShot(0, &form, [&] { form.Preview()->done(0); });
    QTest::mouseClick(child<QPushButton>(&form, "Preview_btn"), Qt::LeftButton);
    QCOMPARE(form.Preview(), first);  // made once, kept
  }
};

// QTEST_MAIN creates the QApplication and runs the private slots in order. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(FormConvertTest)
#include "FormConvertTest.moc"
