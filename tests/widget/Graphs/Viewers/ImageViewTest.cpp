// The zooming image view and the simple image view: loading paths and fitting, dragging, the
// pop-up menus, area zoom, GIF animation and the image operations on the working image.

#include <QMenu>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "Graphs/Formats/JPEGEncoder.h"
#include "Graphs/Gif/GifAnimation.h"
#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/WBMPImage.h"
#include "Graphs/Viewers/ImageView.h"
#include "Graphs/Viewers/ZImageView.h"
#include "platform/graphics/GraphicErrors.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/TestPictures.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = test::CorpusDir();

// A picture whose every pixel tells where it is.
TBitmap Gradient(int width, int height) {
  TBitmap b;
  b.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.SetPixelColor(x, y, {uint8_t(x), uint8_t(y), uint8_t((x * 7 + y * 3) & 255), 0});
  return b;
}

fs::path SaveBmp(const std::string& name, int width, int height) {
  const fs::path file = test::home() / name;
  Gradient(width, height).SaveToFile(file);
  return file;
}

fs::path SaveJpg(const std::string& name, int width, int height) {
  const fs::path file = test::home() / name;
  TMemoryStream out;
  SaveJpeg(Gradient(width, height), out, 90);
  out.SaveToFile(file);
  return file;
}

// Keeps the DICOM messages instead of showing message boxes.
class TestZoomView : public TZImageView {
 public:
  std::vector<std::string> shown;

 protected:
  void ShowMessages(const std::vector<std::string>& messages) override {
    shown.insert(shown.end(), messages.begin(), messages.end());
  }
};

// A shown view whose client area is exactly width x height.
template <typename View>
void Show(View& v, int width, int height) {
  v.resize(width + 2 * v.frameWidth(), height + 2 * v.frameWidth());
  v.show();
  QVERIFY(QTest::qWaitForWindowExposed(&v));
}

}  // namespace

class ImageViewTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void LargePictureShowsAtNaturalSizeAndDragsWithinItsEdges() {
    TestZoomView v;
    Show(v, 400, 300);
    v.SetFileName(SaveBmp("big.bmp", 1200, 900).string());
    QCOMPARE(v.Picture().Width(), 1200);
    QCOMPARE(v.DragCursor(), 101);
    QWidget* port = v.viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, {200, 150});
    QVERIFY(v.Panning());
    QCOMPARE(port->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(port, {100, 100});
    QCOMPARE(v.ScrollX(), 100);
    QCOMPARE(v.ScrollY(), 50);
    QTest::mouseMove(port, {-2000, -2000});
    QCOMPARE(v.ScrollX(), 800);
    QCOMPARE(v.ScrollY(), 600);
    QTest::mouseRelease(port, Qt::LeftButton, {}, {-2000, -2000});
    QVERIFY(!v.Panning());
    QCOMPARE(port->cursor().shape(), Qt::ArrowCursor);
  }

  void SwitchesFitAndReloadOnlyWhenChanged() {
    TestZoomView v;
    Show(v, 400, 300);
    const std::string big = SaveBmp("big.bmp", 1200, 900).string();
    v.SetFileName(big);
    v.ScrollTo(50, 40);
    v.SetShrinkIfLarger(false);  // unchanged: no reload, the position stays
    QCOMPARE(v.ScrollX(), 50);
    v.SetShrinkIfLarger(true);  // room 396 x 296; 1200 / 900 < 396 / 296
    QCOMPARE(v.FileName(), big);
    QCOMPARE(v.Picture().Width(), 395);
    QCOMPARE(v.Picture().Height(), 296);
    QCOMPARE(v.ScrollX(), 0);
    v.SetStretchIfSmaller(true);
    v.SetFileName(SaveBmp("small.bmp", 100, 50).string());
    QCOMPARE(v.Picture().Width(), 396);
    QCOMPARE(v.Picture().Height(), 198);
  }

  void EachExtensionTakesItsPath() {
    TestZoomView v;
    Show(v, 400, 300);
    v.SetShrinkIfLarger(true);
    // ".JPG" takes the scale-search path, ".jpeg" the registry: both fitted alike.
    v.SetFileName(SaveJpg("photo.JPG", 1600, 1200).string());
    QCOMPARE(v.Picture().Width(), 395);
    v.SetFileName(SaveJpg("photo.jpeg", 1600, 1200).string());
    QCOMPARE(v.Picture().Width(), 395);
    // Wireless bitmaps are copied as they are.
    TWBMPImage wbmp;
    wbmp.Assign(Gradient(500, 20));
    const fs::path w = test::home() / "phone.wbmp";
    wbmp.SaveToFile(w);
    v.SetFileName(w.string());
    QCOMPARE(v.Picture().Width(), 500);
    QCOMPARE(v.Picture().PixelFormat(), TPixelFormat::pf24bit);
    // No extension, no reader, a broken file: the background only.
    for (const char* name : {"noextension", "notes.xyz", "broken.png"}) {
      const fs::path file = test::writeFile(name, "not a picture");
      v.SetFileName(SaveBmp("again.bmp", 10, 10).string());
      v.SetFileName(file.string());
      QVERIFY2(v.Picture().Empty(), name);
    }
    // A loader-framework format that fails reaches the caller and leaves nothing shown.
    v.SetFileName(SaveBmp("again2.bmp", 10, 10).string());
    const fs::path hips = test::writeFile("broken.hips", "HIPS\nnot really\n");
    bool thrown = false;
    try {
      v.SetFileName(hips.string());
    } catch (const std::exception&) {
      thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(v.Picture().Empty());
  }

  void DicomPicturesAndMessages() {
    TestZoomView v;
    Show(v, 400, 300);
    const fs::path odd = test::home() / "odd.dcom";
    fs::copy_file(kCorpus / "dicom" / "dicom_SC_rgb_small_odd.dcm", odd);
    v.SetFileName(odd.string());
    QCOMPARE(v.Picture().Width(), 8);  // 3 columns widened to 8 with black
    QCOMPARE(v.Picture().PixelColor(7, 0), (TRGBQuad{0, 0, 0, 255}));
    QVERIFY(v.shown.empty());
    const fs::path cut = test::home() / "cut.dcom";
    fs::copy_file(kCorpus / "dicom" / "dicom_MR_truncated.dcm", cut);
    v.SetFileName(cut.string());
    QVERIFY(v.Picture().Empty());
    QCOMPARE(v.shown.back(), std::string("Unable to load DICOM header segment."));
  }

  void RightClickOpensTheMenuForWhereItLands() {
    TestZoomView v;
    Show(v, 400, 300);
    QMenu onPicture, beside;
    v.ImagePopUp = &onPicture;
    v.ClientPopUp = &beside;
    v.SetFileName(SaveBmp("small.bmp", 100, 50).string());  // at (150, 125)
    QTest::mousePress(v.viewport(), Qt::RightButton, {}, {200, 150});
    QVERIFY(onPicture.isVisible() && !beside.isVisible());
    onPicture.hide();
    QTest::mousePress(v.viewport(), Qt::RightButton, {}, {20, 20});
    QVERIFY(beside.isVisible() && !onPicture.isVisible());
    beside.hide();
    {
      QMenu gone;
      v.ImagePopUp = &gone;
    }
    QVERIFY(v.ImagePopUp.isNull());
  }

  void AreaZoomSelectsPansAndComesBack() {
    TestZoomView v;
    Show(v, 400, 300);
    v.SetFileName(SaveBmp("big.bmp", 800, 600).string());
    v.SetZoomEnabled(true);
    QCOMPARE(v.ZoomSource().Right, 800);
    QWidget* port = v.viewport();
    auto rightDrag = [port](QPoint from, QPoint to) {
      QTest::mousePress(port, Qt::RightButton, {}, from);
      QTest::mouseMove(port, to);
      QTest::mouseRelease(port, Qt::RightButton, {}, to);
    };
    rightDrag({10, 10}, {14, 100});  // 4 pixels wide: nothing changes
    QCOMPARE(v.ZoomSource().Left, 0);
    QCOMPARE(v.ZoomSource().Right, 800);
    v.repaint();  // painting narrows the source to the target's aspect
    rightDrag({100, 50}, {200, 150});
    const TRect zoomed = v.ZoomSource();
    QVERIFY(zoomed.Left > 0 && zoomed.Width() < 800);
    // The picture follows a left drag: moving right shows what lies to the left.
    QTest::mousePress(port, Qt::LeftButton, {}, {200, 150});
    QTest::mouseMove(port, {260, 150});
    QTest::mouseRelease(port, Qt::LeftButton, {}, {260, 150});
    QVERIFY(v.ZoomSource().Left < zoomed.Left);
    QTest::mouseDClick(port, Qt::LeftButton, {}, {50, 50});
    QCOMPARE(v.ZoomSource().Left, 0);
    QCOMPARE(v.ZoomSource().Right, 800);
  }

  void AnimatedGifPlaysWithoutTouchingTheWorkingImage() {
    TestZoomView v;
    Show(v, 400, 300);
    v.SetFileName((kCorpus / "gif" / "pillow_dispose_bgnd.gif").string());
    QVERIFY(v.Animating());
    QVERIFY(v.Picture().Empty());
    QCOMPARE(v.ContentWidth(), 0);
    QVERIFY(v.Gif().FrameCount() > 1);
    // A one-frame GIF is a still picture.
    v.SetFileName((kCorpus / "gif" / "pillow_hopper.gif").string());
    QVERIFY(!v.Animating());
    QVERIFY(!v.Picture().Empty());
  }

  void SlidersMoveBackAndForthWithoutDrift() {
    TestZoomView v;
    Show(v, 400, 300);
    v.SetFileName(SaveBmp("p.bmp", 64, 48).string());
    const TBitmap original = v.Picture();
    for (int value : {120, -80, 250, 0}) v.Brightness(value);
    QVERIFY(test::SamePixels(v.Picture(), original));
    v.Hue(40);
    v.Hue(0);
    QVERIFY(test::SamePixels(v.Picture(), original));
    // Another slider makes the previous result the base.
    v.Brightness(50);
    v.Contrast(0);
    QVERIFY(!test::SamePixels(v.Reference(), original));
    bool thrown = false;
    try {
      v.Contrast(300);
    } catch (const ERangeError&) {
      thrown = true;
    }
    QVERIFY(thrown);
    QCOMPARE(v.LastAdjustment(), 2);
  }

  void RotationStaysThroughAdjustmentsAndScaleStartsOver() {
    TestZoomView v;
    Show(v, 400, 300);
    v.SetFileName(SaveBmp("p.bmp", 64, 48).string());
    const TBitmap original = v.Picture();
    v.RotateFlip(0);  // clockwise: the top-left pixel is the old bottom-left one
    QCOMPARE(v.Picture().Width(), 48);
    QCOMPARE(v.Picture().PixelColor(0, 0), original.PixelColor(0, 47));
    v.Brightness(10);
    QCOMPARE(v.Picture().Width(), 48);
    v.Brightness(0);
    QCOMPARE(v.Picture().PixelColor(0, 0), original.PixelColor(0, 47));
    // An effect keeps the picture's size and its rotation.
    v.Effect("Blur Effect");
    QCOMPARE(v.Picture().Width(), 48);
    QCOMPARE(v.Picture().Height(), 64);
    // "100 %" shows the base picture again, unrotated.
    v.RotateFlip(3);
    v.Scale(100);
    QVERIFY(test::SamePixels(v.Picture(), v.Reference()));
    v.Scale(50);
    QCOMPARE(v.Picture().Width(), v.Reference().Width() / 2);
  }

  void SaveAsWritesTheWorkingImage() {
    TestZoomView v;
    Show(v, 400, 300);
    v.SetFileName(SaveBmp("p.bmp", 64, 48).string());
    v.Brightness(60);
    v.RotateFlip(5);
    const fs::path out = test::home() / "out.png";
    v.SaveAs(out.string());
    TLinearBitmap saved;
    saved.LoadFromFile(out);
    TBitmap back;
    back.SetPixelFormat(TPixelFormat::pf24bit);
    saved.AssignToBitmap(back);
    QVERIFY(test::SamePixels(back, v.Picture()));
  }

  void SimpleViewShowsFilesAndBitmaps() {
    TImageView v;
    Show(v, 400, 300);
    v.SetFileName(SaveBmp("p.bmp", 64, 48).string());
    QCOMPARE(v.Picture().Width(), 64);
    v.SetFileName(test::writeFile("broken.png", "garbage").string());
    QVERIFY(v.Picture().Empty());
    v.ShowBitmap(Gradient(30, 20));
    QCOMPARE(v.FileName(), std::string());
    QCOMPARE(v.Picture().Width(), 30);
    int clicks = 0;
    v.OnDblClick = [&clicks](TImageView&) { ++clicks; };
    QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, {10, 10});
    QCOMPARE(clicks, 1);
  }
};

QTEST_MAIN(ImageViewTest)
#include "ImageViewTest.moc"
