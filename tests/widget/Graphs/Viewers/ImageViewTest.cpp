// The zooming image view and the simple image view: loading paths and fitting (also on every
// resize), dragging, the pop-up menus, area zoom, GIF animation, the image operations on the
// working image, and the decode with the picture's own pixels for the scales and area zoom.

#include <QMenu>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/Formats/JPEGEncoder.h"
#include "Graphs/Gif/GifAnimation.h"
#include "Graphs/ImageOps/ImageAdjust.h"
#include "Graphs/ImageOps/ImageEffects.h"
#include "Graphs/ImageOps/ImageRotate.h"
#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/WBMPImage.h"
#include "Graphs/View/ViewOperations.h"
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

// The whole JPEG file, 24-bit.
TBitmap FullJpeg(const std::string& path) {
  TJPEGGraphic jpeg;
  jpeg.LoadFromFile(path);
  TBitmap picture = std::move(static_cast<TBitmap&>(jpeg));
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  return picture;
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

  // A left press on a picture that fits waits to drag the file out; a larger picture pans
  // instead, and area zoom keeps its own mouse.
  void FittingPictureDragsItsFileOut() {
    TestZoomView v;
    Show(v, 400, 300);
    QWidget* port = v.viewport();
    const std::string small = SaveBmp("small.bmp", 100, 80).string();
    v.SetFileName(small);
    QTest::mousePress(port, Qt::LeftButton, {}, {10, 10});  // beside the picture
    QVERIFY(!v.FileDragPending());
    QTest::mouseRelease(port, Qt::LeftButton, {}, {10, 10});
    QTest::mousePress(port, Qt::LeftButton, {}, {200, 150});
    QVERIFY(v.FileDragPending());
    QVERIFY(!v.Panning());
    QTest::mouseMove(port, {201, 150});  // within the drag threshold
    QVERIFY(v.FileDragPending());
    QTest::mouseRelease(port, Qt::LeftButton, {}, {201, 150});
    QVERIFY(!v.FileDragPending());
    v.SetFileName(SaveBmp("big.bmp", 1200, 900).string());
    QTest::mousePress(port, Qt::LeftButton, {}, {200, 150});
    QVERIFY(v.Panning());
    QVERIFY(!v.FileDragPending());
    QTest::mouseRelease(port, Qt::LeftButton, {}, {200, 150});
    v.SetFileName(small);
    v.SetZoomEnabled(true);
    QTest::mousePress(port, Qt::LeftButton, {}, {200, 150});
    QVERIFY(!v.FileDragPending());
    QTest::mouseRelease(port, Qt::LeftButton, {}, {200, 150});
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

  void FittedPictureFollowsEveryResize() {
    TestZoomView v;
    Show(v, 400, 300);
    v.SetShrinkIfLarger(true);
    v.SetFileName(SaveBmp("big.bmp", 1200, 900).string());
    QCOMPARE(v.Picture().Width(), 395);  // room 396 x 296
    struct Case {
      int width, height, shownWidth, shownHeight;
    } cases[] = {
        {800, 600, 795, 596},     // room 796 x 596: full height
        {200, 400, 196, 147},     // room 196 x 396: full width
        {1300, 1000, 1200, 900},  // room enough: the picture's own size
    };
    for (const Case& c : cases) {
      v.resize(c.width + 2 * v.frameWidth(), c.height + 2 * v.frameWidth());
      QTRY_COMPARE(v.Picture().Width(), c.shownWidth);
      QCOMPARE(v.Picture().Height(), c.shownHeight);
    }
    // A rotated picture is fitted as it is shown.
    v.resize(400 + 2 * v.frameWidth(), 300 + 2 * v.frameWidth());
    QTRY_COMPARE(v.Picture().Width(), 395);
    v.RotateFlip(0);
    QCOMPARE(v.Picture().Width(), 222);  // 900 x 1200 in 396 x 296
    QCOMPARE(v.Picture().Height(), 296);
    // A chosen scale stays whatever the client.
    v.Scale(50);
    v.resize(800 + 2 * v.frameWidth(), 600 + 2 * v.frameWidth());
    QTRY_COMPARE(v.viewport()->width(), 800);
    QCOMPARE(v.Picture().Width(), 600);  // unturned: 50 % of 1200 x 900
    QTRY_VERIFY_WITH_TIMEOUT(!v.DetailPending(), 30000);
  }

  void ScalesShowThePicturesOwnPixels() {
    TestZoomView v;
    Show(v, 300, 200);
    v.SetShrinkIfLarger(true);
    const std::string photo = SaveJpg("photo.jpg", 1200, 900).string();
    v.SetFileName(photo);
    QCOMPARE(v.Picture().Width(), 261);  // room 296 x 196
    v.Scale(200);
    // At once the scale's size; then the picture's own pixels.
    QCOMPARE(v.Picture().Width(), 2400);
    QCOMPARE(v.Picture().Height(), 1800);
    QTRY_VERIFY_WITH_TIMEOUT(!v.DetailPending(), 30000);
    QCOMPARE(v.Reference().Width(), 1200);
    TBitmap expected;
    ResizePicture(FullJpeg(photo), 2400, 1800, expected);
    QVERIFY(test::SamePixels(v.Picture(), expected));
    QCOMPARE(v.ShownPercent(), 200.0);
    // A small scale needs only the JPEG scale that exceeds it: 20 % of 1200 is 240, 1/4 is 300.
    TestZoomView small;
    Show(small, 100, 80);
    small.SetShrinkIfLarger(true);
    small.SetFileName(photo);
    QCOMPARE(small.Reference().Width(), 96);
    small.Scale(20);
    QCOMPARE(small.Picture().Width(), 240);
    QTRY_VERIFY_WITH_TIMEOUT(!small.DetailPending(), 30000);
    QCOMPARE(small.Reference().Width(), 300);
  }

  void OperationsStayOnThePictureDecodedAgain() {
    TestZoomView v;
    Show(v, 300, 200);
    v.SetShrinkIfLarger(true);
    const std::string photo = SaveJpg("photo.jpg", 1200, 900).string();
    v.SetFileName(photo);
    v.RotateFlip(0);
    v.Brightness(40);
    v.Contrast(10);  // the brightness becomes permanent
    v.Scale(200);    // the base picture, with what became permanent
    // Made permanent while the decode runs: replayed on its result too.
    v.RotateFlip(0);
    v.Saturation(60);
    QTRY_VERIFY_WITH_TIMEOUT(!v.DetailPending(), 30000);
    TBitmap base = FullJpeg(photo), step, expected;
    RotateFlip(base, 0);
    AdjustBrightness(base, step, 40);
    RotateFlip(step, 0);
    AdjustSaturation(step, base, 60);
    ResizePicture(base, 2400, 1800, expected);  // turned twice: as the file is
    QVERIFY(test::SamePixels(v.Picture(), expected));
  }

  void ADecodeForAFileLeftIsDropped() {
    TestZoomView v;
    Show(v, 300, 200);
    v.SetShrinkIfLarger(true);
    v.SetFileName(SaveJpg("photo.jpg", 1200, 900).string());
    v.Scale(200);
    QVERIFY(v.DetailPending());
    v.SetFileName(SaveBmp("small.bmp", 100, 50).string());
    QTRY_VERIFY_WITH_TIMEOUT(!v.DetailPending(), 30000);
    QCoreApplication::processEvents();
    QCOMPARE(v.Picture().Width(), 100);
    QCOMPARE(v.Reference().Width(), 100);
  }

  void AreaZoomSamplesThePicturesOwnPixels() {
    TestZoomView v;
    Show(v, 400, 300);
    v.SetShrinkIfLarger(true);
    v.SetFileName(SaveBmp("big.bmp", 1600, 1200).string());
    QCOMPARE(v.Picture().Width(), 395);
    v.SetZoomEnabled(true);
    v.repaint();
    QWidget* port = v.viewport();
    QTest::mousePress(port, Qt::RightButton, {}, {100, 100});
    QTest::mouseMove(port, {130, 122});
    QTest::mouseRelease(port, Qt::RightButton, {}, {130, 122});
    v.repaint();
    QTRY_VERIFY_WITH_TIMEOUT(!v.DetailPending(), 30000);
    QCOMPARE(v.ZoomPicture().Width(), 1600);
    // Each pixel of the file has red = 7 blue + 3 green (mod 256); a pixel of a reduced
    // picture, an average of several, has not.
    const QImage shot = port->grab().toImage();
    int checked = 0;
    for (int y = 0; y < 290; y += 7)
      for (int x = 0; x < 390; x += 7, ++checked) {
        const QRgb c = shot.pixel(x, y);
        QVERIFY2(qRed(c) == ((7 * qBlue(c) + 3 * qGreen(c)) & 255),
                 qPrintable(QString("at %1, %2").arg(x).arg(y)));
      }
    QVERIFY(checked > 1000);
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

  // Save As writes the file's own pixels with the view's edits: a shrunk photo is not saved at
  // the view's size, a stretched small one not enlarged, and the chosen scale is not applied.
  void SaveAsWritesTheFullPictureWithTheEdits() {
    struct Case {
      const char* name;
      int width, height;
      bool shrink, stretch;
      int scale;
      bool jpeg;
    } cases[] = {{"big.bmp", 800, 600, true, false, 0, false},
                 {"small.bmp", 128, 128, false, true, 0, false},
                 {"scaled.bmp", 300, 200, false, false, 50, false},
                 {"photo.jpg", 640, 480, true, false, 0, true}};
    for (const Case& c : cases) {
      TestZoomView v;
      v.SetShrinkIfLarger(c.shrink);
      v.SetStretchIfSmaller(c.stretch);
      Show(v, 194, 150);
      const fs::path file =
          c.jpeg ? SaveJpg(c.name, c.width, c.height) : SaveBmp(c.name, c.width, c.height);
      v.SetFileName(file.string());
      if (c.scale) v.Scale(c.scale);
      v.Effect(EffectName(0));
      v.Brightness(40);
      v.Contrast(30);
      v.RotateFlip(0);
      // What the edits give on the whole picture, done by hand.
      TBitmap want = c.jpeg ? FullJpeg(file.string()) : Gradient(c.width, c.height);
      TBitmap out, filtered;
      ApplyViewOp(want, {TViewOpKind::Effect, 0}, out, filtered);
      ApplyViewOp(out, {TViewOpKind::Brightness, 40}, want, filtered);
      ApplyViewOp(want, {TViewOpKind::Contrast, 30}, out, filtered);
      RotateFlip(out, 0);
      const fs::path saved = test::home() / (std::string(c.name) + ".png");
      v.SaveAs(saved.string());
      TLinearBitmap linear;
      linear.LoadFromFile(saved);
      TBitmap back;
      back.SetPixelFormat(TPixelFormat::pf24bit);
      linear.AssignToBitmap(back);
      QCOMPARE(back.Width(), c.height);
      QCOMPARE(back.Height(), c.width);
      QVERIFY2(test::SamePixels(back, out), c.name);
    }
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
