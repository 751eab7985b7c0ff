// "HTML Album" as a user runs it: the dialog's rules (title to prefix, the prefix's characters,
// the resampling controls, "Reset to &Default", the two refusals, the templates listed), the
// album built with the progress window, and the question that opens it.

#include "tools/album/FormAlbum.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "Graphs/Formats/JPEGEncoder.h"
#include "platform/graphics/Stream.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "tools/ToolActions.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// The template folder in the source tree, from which the dialog lists three templates.
fs::path Templates() {
  return test::SourceDir() / "data" / "Templates";
}

// Writes count JPEGs at quality 90 into photos under the test home, each one pixel wider than the
// last (64 + i by 48), and returns their paths in order from p0.
std::vector<std::string> Photos(int count) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    TBitmap b;
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(64 + i, 48);
    TMemoryStream s;
    SaveJpeg(b, s, 90);
    const fs::path file = test::home() / "photos" / ("p" + std::to_string(i) + ".jpg");
    fs::create_directories(file.parent_path());
    s.SaveToFile(file);
    files.push_back(file.string());
  }
  return files;
}

// Answers the next message box once it shows (polled, as it may come after other windows); its
// text goes to text.
void AnswerWhenShown(QMessageBox::StandardButton button, QString* text) {
  // The timer has no parent and deletes itself after answering; until a visible modal message box
  // appears, each 10 ms tick returns without doing anything.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, button, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    // The text is read before the click, because the click closes the box.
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

class ActionAlbumTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void titleSetsThePrefixAndThePrefixStaysClean() {
    TFormAlbum form(nullptr, Templates());
    form.Prepare({});
    QCOMPARE(form.Templates()->count(), 3);
    QCOMPARE(form.Templates()->currentText(), QString("Dark"));
    // The title fills the prefix: lower-cased, with the space and the apostrophe each turned into
    // '_', so "My Summer '07" gives two underscores in "my_summer__07".
    QTest::keyClicks(form.TitleEdit(), "My Summer '07");
    QCOMPARE(form.PrefixEdit()->text(), QString("my_summer__07"));
    form.PrefixEdit()->clear();
    // Typed into the prefix itself, '/' and ':' become '_' while the space stays, so the prefix
    // filter is not the title's.
    QTest::keyClicks(form.PrefixEdit(), "a/b:c d");
    QCOMPARE(form.PrefixEdit()->text(), QString("a_b_c d"));
  }

  void resamplingControlsAndDefaults() {
    TFormAlbum form(nullptr, Templates());
    form.Prepare({});
    QVERIFY(form.Resample()->isChecked());
    QVERIFY(form.WidthBox()->isEnabled());
    // Choosing the original size turns off every control that only matters when resampling.
    form.OriginalSize()->click();
    for (QWidget* w : std::initializer_list<QWidget*>{form.WidthBox(), form.HeightBox(),
                                                      form.Stretch(), form.Filter(),
                                                      form.PreviewButton(), form.FancyThumbnails()})
      QVERIFY(!w->isEnabled());
    form.Quality()->setValue(40);
    form.Structure()->button(2)->setChecked(true);
    form.Filter()->setCurrentIndex(4);
    form.FolderEdit()->setText("/keep");
    // Reset brings every setting back to its default except the target folder, hence LastDir set
    // to /keep in the expected value, and it enables the resampling controls again.
    form.findChild<QPushButton*>("Reset_btn")->click();
    TAlbumSettings defaults;
    defaults.LastDir = "/keep";
    QCOMPARE(form.Settings(), defaults);
    QVERIFY(form.WidthBox()->isEnabled());
    QCOMPARE(LoadAlbumSettings(), TAlbumSettings{});  // reset writes nothing
  }

  void buildRefusesMissingFolderOrTitle() {
    TFormAlbum form(nullptr, Templates());
    form.Prepare({});
    form.FolderEdit()->clear();
    QString text;
    // accept shows the box modally, so the answer must be armed before the call; the first refusal
    // is about the empty folder and the second, once a folder is set, about the missing title.
    AnswerWhenShown(QMessageBox::Ok, &text);
    form.accept();
    QCOMPARE(text, QString("You don't specify target directory yet."));
    form.FolderEdit()->setText("/out");
    AnswerWhenShown(QMessageBox::Ok, &text);
    form.accept();
    QCOMPARE(text, QString("You don't specify a title yet."));
    // A result of 0 shows that neither refusal accepted the dialog.
    QCOMPARE(form.result(), 0);
  }

  void theActionBuildsAndOffersTheAlbum() {
    TActionAlbum action;
    QString text;
    AnswerWhenShown(QMessageBox::Ok, &text);
    // With no files the action refuses before any dialog is shown.
    action.Execute({});
    QCOMPARE(text, QString("Nothing to create. Please specify one or more image files first."));

    const fs::path out = test::home() / "web album";
    std::string opened;
    action.OpenResult = [&](const std::string& index) { opened = index; };
    QString question;
    // Execute opens the form modally and blocks, so the user's steps run from the event loop: fill
    // in the form, press Build, then arm a Yes for the question asked after building.
    QTimer::singleShot(0, [&] {
      TFormAlbum* form = action.Form();
      QVERIFY(form);
      // The program's own templates, found among its resources.
      QCOMPARE(form->Templates()->count(), 3);
      form->TitleEdit()->setText("Trip & Co");
      form->PrefixEdit()->setText("trip");
      form->FolderEdit()->setText(QString::fromStdString(out.string()));
      form->Structure()->button(1)->setChecked(true);
      form->findChild<QPushButton*>("Build_btn")->click();
      AnswerWhenShown(QMessageBox::Yes, &question);
    });
    action.Execute(Photos(3));
    // With Yes the action hands the index page, named with the prefix trip, to OpenResult.
    QCOMPARE(question,
             QString("HTML Album was successfully created. Do you want to see the result?"));
    QCOMPARE(opened, (out / "trip_index.html").string());
    // Three photos give images under images/ and pages next to the index, each named with the
    // prefix and a number; the folder and the chosen structure are saved as settings after the
    // build.
    QVERIFY(fs::exists(out / "images" / "trip_image2.jpg"));
    QVERIFY(fs::exists(out / "trip_page2.html"));
    QCOMPARE(LoadAlbumSettings().LastDir, out.string());
    QCOMPARE(LoadAlbumSettings().Structure, 1);
  }
};

QTEST_MAIN(ActionAlbumTest)
#include "ActionAlbumTest.moc"
