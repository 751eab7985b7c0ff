// The "Print" dialog: pages and texts, the count label, the custom layout's fields, the
// alignment hint, the margin steps, the orientation question of "&Print", the settings it writes,
// and the preview's thumbnails (made for the first page only, freed on close).

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "settings/IniStore.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/print/FormPrint.h"

using namespace pixolet;

namespace {

template <class T>
T* child(QWidget* parent, const char* name) {
  T* found = parent->findChild<T*>(name);
  if (!found) qFatal("no control %s", name);
  return found;
}

// Makes count flat 30 x 20 green bitmaps named p0, p1 and so on in the home. Calling it again
// overwrites files of the same name.
std::vector<std::string> Files(int count) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const auto file = test::home() / ("p" + std::to_string(i) + ".bmp");
    test::FlatPicture(30, 20, {10, 200, 10, 0}).SaveToFile(file);
    files.push_back(file.string());
  }
  return files;
}

// A letter page at 300 dpi, portrait or landscape.
TPreviewPage Letter(bool landscape) {
  // Letter at 300 dpi: 8.5 in x 300 = 2550 and 11 in x 300 = 3300. The landscape page swaps the
  // first two values.
  return landscape ? TPreviewPage{3300, 2550, 300, 300} : TPreviewPage{2550, 3300, 300, 300};
}

}  // namespace

class FormPrintTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void pagesAndTexts() {
    TFormPrint form;
    QCOMPARE(form.windowTitle(), QString("Print"));
    QCOMPARE(form.Pages()->count(), 3);
    QCOMPARE(form.Pages()->tabText(0), QString("Printer"));
    QCOMPARE(form.Pages()->tabText(1), QString("Options"));
    QCOMPARE(form.Pages()->tabText(2), QString("File Info Options"));
    auto* layout = child<QComboBox>(&form, "Layout_cb");
    // The combo has 8 layouts. The last one, index 7 "Custom ...", is the only one that enables
    // the column and row fields.
    QCOMPARE(layout->count(), 8);
    QCOMPARE(layout->itemText(6), QString("Contact Print (35 Images Per Page)"));
    QCOMPARE(layout->itemText(7), QString("Custom ..."));
    QCOMPARE(child<QAbstractButton>(&form, "Align8_btn")->toolTip(), QString("Bottom Right"));
    QCOMPARE(child<QCheckBox>(&form, "HideFileExt_cb")->text(), QString("Hide File Extension"));
  }

  void countLabelAndCustomFields() {
    TFormPrint form;
    form.SetFiles(Files(10));
    auto* layout = child<QComboBox>(&form, "Layout_cb");
    auto* count = child<QLabel>(&form, "Count_lbl");
    // Index 3 puts four images on a page. Ten images need ceil(10 / 4) = 3 pages. A count of 1
    // uses the singular "Image" and "Page".
    layout->setCurrentIndex(3);
    QCOMPARE(count->text(), QString("10 Images in 3 Pages"));
    QVERIFY(!child<QSpinBox>(&form, "Column_ed")->isEnabled());
    form.SetFiles(Files(4));
    QCOMPARE(count->text(), QString("4 Images in 1 Page"));
    form.SetFiles(Files(1));
    QCOMPARE(count->text(), QString("1 Image in 1 Page"));
    layout->setCurrentIndex(7);
    QVERIFY(child<QSpinBox>(&form, "Column_ed")->isEnabled());
    QVERIFY(child<QSpinBox>(&form, "Row_ed")->isEnabled());
    form.SetFiles(Files(7));
    // A custom 3 x 2 layout holds 6 images a page, so 7 images need 2 pages.
    child<QSpinBox>(&form, "Column_ed")->setValue(3);
    child<QSpinBox>(&form, "Row_ed")->setValue(2);
    QCOMPARE(count->text(), QString("7 Images in 2 Pages"));
  }

  void alignmentHintAndMargins() {
    TFormPrint form;
    auto* hint = child<QLabel>(&form, "AlignHint_lbl");
    QCOMPARE(hint->text(), QString("Center"));
    // The default hint is "Center". Button Align2 sets both the hint text and Settings().Align to
    // 2.
    child<QAbstractButton>(&form, "Align2_btn")->click();
    QCOMPARE(hint->text(), QString("Top Right"));
    QCOMPARE(form.Settings().Align, 2);
    auto* top = child<QDoubleSpinBox>(&form, "MarginTop_ed");
    // The margin steps by 0.1, and the text drops trailing zeros. From 0.05 a step down stops at 0
    // instead of going negative.
    QCOMPARE(top->text(), QString("1"));
    top->stepUp();
    QCOMPARE(top->text(), QString("1.1"));
    top->setValue(0.05);
    top->stepDown();
    QCOMPARE(top->value(), 0.0);
    QCOMPARE(top->text(), QString("0"));
    // Text that parses becomes the margin; other text is ignored.
    top->findChild<QLineEdit*>()->setText("0.75");
    // interpretText commits the typed text as finishing an edit would. Text that does not parse
    // leaves MarginTop at its last good value.
    top->interpretText();
    QCOMPARE(form.Settings().MarginTop, 0.75f);
    top->findChild<QLineEdit*>()->setText("abc");
    top->interpretText();
    QCOMPARE(form.Settings().MarginTop, 0.75f);
  }

  void orientationQuestionOnPrint() {
    // Each case gives the page orientation, the layout index, the custom columns and rows, and
    // whether accept must ask. For example, a custom 3 x 3 layout asks on neither page, while 2
    // columns by 5 rows asks on a landscape page.
    struct Case {
      bool landscape;
      int layout, columns, rows;
      bool asks;
    } cases[] = {
        {false, 4, 1, 1, true}, {false, 1, 1, 1, true},  {false, 0, 1, 1, false},
        {true, 4, 1, 1, false}, {false, 7, 3, 3, false}, {true, 7, 3, 3, false},
        {true, 7, 2, 5, true},
    };
    for (const Case& c : cases) {
      TFormPrint form;
      form.SetFiles(Files(2));
      form.SetPage(Letter(c.landscape));
      TPrintSettings s;
      s.Layout = c.layout;
      s.Column = c.columns;
      s.Row = c.rows;
      form.SetSettings(s);
      QStringList asked;
      // The AskOrientation hook stands in for the message box. Answering No rejects the dialog and
      // writes no settings.
      form.AskOrientation = [&](const QString& text) {
        asked << text;
        return static_cast<int>(QMessageBox::No);
      };
      form.accept();
      QCOMPARE(asked.size(), c.asks ? 1 : 0);
      QCOMPARE(form.result(), c.asks ? int(QDialog::Rejected) : int(QDialog::Accepted));
      if (c.asks) {
        // The question names the orientation the page does not have.
        QVERIFY(asked[0].contains(c.landscape ? "\"portrait\"" : "\"landscape\""));
        // Only Yes prints, and writes the settings.
        QCOMPARE(IniReadInt("Print", "Layout", -1), -1);
        form.AskOrientation = [](const QString&) { return static_cast<int>(QMessageBox::Yes); };
        form.accept();
        QCOMPARE(form.result(), int(QDialog::Accepted));
      }
      QCOMPARE(IniReadInt("Print", "Layout", -1), c.layout);
      // A fresh home for each case keeps the Layout check of one case from seeing the write of the
      // previous case.
      test::removeFreshHome();
      test::makeFreshHome();
    }
  }

  void settingsResetAndJob() {
    TPrintSettings s;
    s.Layout = 4;
    s.ShowFrame = true;
    s.MarginLeft = 0.5f;
    SavePrintSettings(s);
    TFormPrint form;
    form.LoadSettings();
    QCOMPARE(form.Settings(), s);
    form.SetFiles(Files(3));
    const TImagePrint job = form.MakeJob();
    QCOMPARE(job.Files.size(), size_t(3));
    QCOMPARE(int(job.Layout), 4);
    QVERIFY(job.ShowFrame);
    QCOMPARE(job.MarginLeft, 0.5f);
    // ResetToDefaults puts default TPrintSettings into the form but does not save them.
    form.ResetToDefaults();
    QCOMPARE(form.Settings(), TPrintSettings());
    QCOMPARE(LoadPrintSettings(), s);  // reset writes nothing
  }

  void previewThumbnailsOfTheFirstPageFreedOnClose() {
    TFormPrint form;
    form.SetPage(Letter(false));
    form.SetFiles(Files(9));
    // Nine files at four a page make three pages, yet only the first page's four thumbnails are
    // built.
    child<QComboBox>(&form, "Layout_cb")->setCurrentIndex(3);  // four a page
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* preview = form.findChild<QWidget*>("Preview");
    QVERIFY(preview);
    // repaint paints the preview at once, and that paint builds the thumbnails. Thumbnail(0) keeps
    // the source width of 30.
    preview->repaint();
    QCOMPARE(form.ThumbnailCount(), 4);
    QCOMPARE(form.Thumbnail(0).Width(), 30);
    const QImage shot = preview->grab().toImage();
    bool green = false;
    // Scans the grabbed preview for a pixel close to the files' colour {10, 200, 10}. Finding one
    // proves a thumbnail was drawn.
    for (int y = 0; y < shot.height() && !green; ++y)
      for (int x = 0; x < shot.width(); ++x)
        if (shot.pixelColor(x, y).green() > 150 && shot.pixelColor(x, y).red() < 60) green = true;
    QVERIFY(green);
    form.reject();
    // Rejecting the dialog frees every thumbnail.
    QCOMPARE(form.ThumbnailCount(), 0);
  }
};

QTEST_MAIN(FormPrintTest)
#include "FormPrintTest.moc"
