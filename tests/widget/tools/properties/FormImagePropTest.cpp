// The image-properties dialog: the pages shown for a tagged JPEG and for a plain bitmap, the
// metadata lists' group and entry lines, the colour spaces and planes of the histogram page.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <exiv2/exiv2.hpp>
#include <filesystem>

#include "Graphs/Formats/JPEGEncoder.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/properties/FormImageProp.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Saves a flat 300 x 200 JPEG, then uses Exiv2 to add one EXIF model, one IPTC city and a two-line
// comment. writeMetadata rewrites the file in place.
fs::path TaggedJpeg() {
  const fs::path file = test::home() / "tagged.jpg";
  TMemoryStream s;
  SaveJpeg(test::FlatPicture(300, 200, {9, 9, 9, 255}), s, 90);
  s.SaveToFile(file);
  auto image = Exiv2::ImageFactory::open(file.string());
  image->readMetadata();
  image->exifData()["Exif.Image.Model"] = std::string("Model X");
  image->iptcData()["Iptc.Application2.City"] = std::string("Lyon");
  image->setComment("line one\nline two");
  image->writeMetadata();
  return file;
}

QString Text(QWidget* parent, const char* name) {
  return parent->findChild<QLineEdit*>(name)->text();
}

}  // namespace

class FormImagePropTest : public QObject {
  Q_OBJECT
 private slots:
  void tabsAndListsFollowTheFile() {
    TFormImageProp form;
    form.Fill(TaggedJpeg());
    QCOMPARE(form.windowTitle(), QString("Image Properties"));
    // The dialog opens at a fixed size of 408 x 468.
    QCOMPARE(form.size(), QSize(408, 468));
    QTabWidget* pages = form.Pages();
    QCOMPARE(pages->count(), 5);
    QCOMPARE(pages->currentIndex(), 0);
    for (int i = 0; i < 5; ++i) QVERIFY2(pages->isTabVisible(i), qPrintable(pages->tabText(i)));
    QCOMPARE(Text(&form, "FileName"), QString("tagged.jpg"));
    QCOMPARE(Text(&form, "Dimension"), QString("300 x 200 Pixels"));
    QCOMPARE(form.ExifList()->topLevelItem(0)->text(0), QString("Generic EXIF"));
    // Group headings start at the left edge, and the entries under them are indented by three
    // spaces.
    QCOMPARE(form.ExifList()->topLevelItem(1)->text(0), QString("   Model"));
    QCOMPARE(form.ExifList()->topLevelItem(1)->text(1), QString("Model X"));
    QCOMPARE(form.IptcList()->topLevelItem(0)->text(0), QString("IPTC Info"));
    QCOMPARE(form.IptcList()->findItems("Lyon", Qt::MatchExactly, 1).size(), 1);
    QCOMPARE(form.CommentMemo()->toPlainText(), QString("line one\nline two"));
    QCOMPARE(form.LabelUniqueColors()->text(), QString("Unique Colors = 1"));
    QCOMPARE(form.LabelAttributes()->text(), QString("300 by 200 pixels by 24 bit color"));

    // A bitmap: no metadata pages, the lists emptied.
    const fs::path bmp = test::home() / "plain.bmp";
    test::FlatPicture(8, 8, {1, 2, 3, 255}).SaveToFile(bmp);
    // Tab 4 is selected before the refill to show that Fill always returns to page 0.
    pages->setCurrentIndex(4);
    form.Fill(bmp);
    QCOMPARE(pages->currentIndex(), 0);
    // A bitmap hides tabs 1 to 3 but keeps tab 4. Fill also empties the lists and the comment left
    // from the JPEG.
    for (int i : {1, 2, 3}) QVERIFY(!pages->isTabVisible(i));
    QVERIFY(pages->isTabVisible(4));
    QCOMPARE(form.ExifList()->topLevelItemCount(), 0);
    QVERIFY(form.CommentMemo()->toPlainText().isEmpty());
  }

  void colourSpacesRefillThePlanes() {
    const fs::path bmp = test::home() / "plain.bmp";
    test::FlatPicture(8, 8, {1, 2, 3, 255}).SaveToFile(bmp);
    TFormImageProp form;
    // PlaneCode changes with Fill, with the colour space and with the plane, and here it is only
    // compared against set numbers. Space 3 gives four planes and code 10, space 2 gives three
    // planes, and then plane 2 gives code 9.
    QCOMPARE(form.PlaneCode(), 14);
    form.Fill(bmp);
    QCOMPARE(form.PlaneCode(), 0);
    auto planes = [&form] {
      QStringList names;
      for (QRadioButton* b : form.PlaneGroup()->findChildren<QRadioButton*>()) names << b->text();
      return names;
    };
    QCOMPARE(planes(), (QStringList{"RGB Composite", "Red", "Green", "Blue"}));
    form.ChooseColorSpace(3);
    QCOMPARE(planes(), (QStringList{"Cyan", "Magenta", "Yellow", "blacK"}));
    QCOMPARE(form.PlaneCode(), 10);
    form.ChooseColorSpace(2);
    QCOMPARE(planes(), (QStringList{"Hue", "Lightness", "Saturation"}));
    form.ChoosePlane(2);
    QCOMPARE(form.PlaneCode(), 9);
    // Once a plane is chosen, the histogram pixmap is 256 x 140.
    QCOMPARE(form.Histogram()->pixmap().size(), QSize(256, 140));
  }
};

QTEST_MAIN(FormImagePropTest)
#include "FormImagePropTest.moc"
