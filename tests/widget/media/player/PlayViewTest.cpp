// The media view and its transport bar as a user works them: the button plays, pauses and
// resumes; the knob follows and can be dragged with the time under it; at the end the bar
// returns to 0 with the play button. Audio plays on the "null" device; a fake movie back-end
// stands in for video.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "media/player/InplacePlayer.h"
#include "media/player/PlayView.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

using namespace pixolet;

namespace {

std::string Corpus(const char* file) {
  return (test::CorpusDir() / file).string();
}

void Click(TInplacePlayer& bar, int x) {
  QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(x, 8));
}

// A movie back-end that plays nothing and has a picture of the given size.
class TFakeMovie : public TVideoPlayer {
 public:
  TFakeMovie(QSize size, TVideoRect* display) : size_(size), display_(display) {}
  void Init() override { TimeUnit = 1000; }
  void Open() override {
    Length = 60000;
    VideoRect = {0, 0, size_.width(), size_.height()};
  }
  void SetDisplay(void*, const TVideoRect& rect) override { *display_ = rect; }

 private:
  QSize size_;
  TVideoRect* display_;
};

// Shows the view with a client area (its viewport) of the given size.
void ShowWithClient(TPlayView& view, QSize client) {
  view.resize(client);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  view.resize(client + view.size() - view.viewport()->size());
  QCOMPARE(view.viewport()->size(), client);
}

QMessageBox* ErrorBox() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "PlayError" && w->isVisible()) return qobject_cast<QMessageBox*>(w);
  return nullptr;
}

}  // namespace

class PlayViewTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { qputenv("PIXOLET_AUDIO_DEVICE", "null"); }
  void init() { test::makeFreshHome(); }
  void cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "PlayError") delete w;
    test::removeFreshHome();
  }

  void startsWithTheBarAtTheBottomAndNoVideo() {
    TPlayView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QRect client = view.viewport()->rect();
    QCOMPARE(view.Bar()->geometry(), QRect(0, client.height() - 16, client.width(), 16));
    QVERIFY(view.Panel()->isHidden());
    QVERIFY(view.ShrinkIfLarger());
    QVERIFY(!view.StretchIfSmaller());
    TInplacePlayer bar;
    QCOMPARE(bar.size(), QSize(100, 16));
    QCOMPARE(bar.Max(), 100);
    QVERIFY(!bar.PositionTimer()->isActive());
    QCOMPARE(bar.PositionTimer()->interval(), 500);
  }

  // The bar draws the skin's cells: the play or pause button, the track, the knob on it.
  void paintsTheSkinsCells() {
    const QImage skin = QImage(":/player/PLAYER.png").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(skin.size(), QSize(160, 16));
    TInplacePlayer bar;
    bar.resize(132, 16);
    auto shot = [&] { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QImage image = shot();
    QCOMPARE(image.pixel(4, 8), skin.pixel(96 + 4, 8));       // play, up
    QCOMPARE(image.pixel(16 + 8, 8), skin.pixel(64 + 8, 8));  // the knob at 0
    QCOMPARE(image.pixel(16, 0), skin.pixel(0, 0));           // magenta is transparent: the track
    QCOMPARE(image.pixel(70, 3), skin.pixel(16 + (70 - 16) % 32, 3));  // the tiled middle
    QCOMPARE(image.pixel(131, 8), skin.pixel(48 + 15, 8));             // the right end
    bar.SetPlaying(true);
    bar.SetPosition(100);
    image = shot();
    QCOMPARE(image.pixel(4, 8), skin.pixel(128 + 4, 8));  // pause, up
    QCOMPARE(image.pixel(116 + 8, 8), skin.pixel(64 + 8, 8));
  }

  // The user's way through a file of each kind.
  void playPauseResumeAndTheEnd_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("mp3") << QString::fromStdString(Corpus("mp3/tiny_vbr22stereo.mp3"));
    QTest::newRow("ogg") << QString::fromStdString(Corpus("ogg/pygame_house_lo.ogg"));
    QTest::newRow("module") << QString::fromStdString(Corpus("module/xmp_stereo.xm"));
  }
  void playPauseResumeAndTheEnd() {
    QFETCH(QString, file);
    TPlayView view;
    view.resize(300, 200);
    view.show();
    TInplacePlayer& bar = *view.Bar();
    view.SetFileName(file.toStdString());
    QVERIFY(view.Note().isEmpty());
    QVERIFY(!bar.Manager().Opened());  // selecting prepares only
    Click(bar, 8);
    QVERIFY(bar.Manager().Playing());
    QVERIFY(bar.Playing());
    QVERIFY(bar.PositionTimer()->isActive());
    QVERIFY(bar.Max() > 0);
    Click(bar, 8);
    QVERIFY(bar.Manager().Paused());
    QVERIFY(!bar.Playing());
    QVERIFY(!bar.PositionTimer()->isActive());
    Click(bar, 8);
    QVERIFY(!bar.Manager().Paused());
    QVERIFY(bar.Playing());
    // On the null device the file is soon heard to its end: back to 0 with the play button,
    // the file still open, and the next press plays from the start.
    QTRY_VERIFY_WITH_TIMEOUT(!bar.Manager().Playing(), 20000);
    QVERIFY(!bar.Playing());
    QCOMPARE(bar.Position(), 0);
    QVERIFY(bar.Manager().Opened());
    QVERIFY(!bar.PositionTimer()->isActive());
    Click(bar, 8);
    QVERIFY(bar.Manager().Playing());
    QVERIFY(!ErrorBox());
  }

  // A press on the track seeks to the point, with the time under the knob while dragging; the
  // timer waits after the seek without the window waiting.
  void draggingTheKnobSeeks() {
    TPlayView view;
    ShowWithClient(view, QSize(232, 200));  // a track of 200 pixels
    TInplacePlayer& bar = *view.Bar();
    QCOMPARE(bar.width(), 232);
    view.SetFileName(Corpus("ogg/pygame_house_lo.ogg"));
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(124, 8));
    QVERIFY(!bar.Dragging());  // nothing open yet: a press on the track does nothing
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(124, 8));
    Click(bar, 8);
    QCOMPARE(bar.Max(), 7);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(124, 8), bar.mapToGlobal(QPointF(124, 8)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &press);
    QVERIFY(bar.Dragging());
    QCOMPARE(bar.Position(), 4);  // 3.5 to the even 4
    QVERIFY(!bar.PositionTimer()->isActive());
    QVERIFY(bar.Hint()->isVisible());
    QCOMPARE(bar.Hint()->text(), QString("00:04"));
    const QPoint global = bar.mapToGlobal(QPoint(124, 8));
    QCOMPARE(bar.Hint()->geometry().topLeft(), global + QPoint(10, 10));
    QCOMPARE(bar.Hint()->width(), bar.Hint()->fontMetrics().horizontalAdvance("00:04") + 7);
    QMouseEvent move(QEvent::MouseMove, QPointF(180, 8), bar.mapToGlobal(QPointF(180, 8)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    QCOMPARE(bar.Position(), 5);
    QCOMPARE(bar.Hint()->text(), QString("00:05"));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(180, 8));
    QVERIFY(!bar.Dragging());
    QVERIFY(!bar.Hint()->isVisible());
    QVERIFY(bar.Manager().Playing());
    QCOMPARE(bar.Position(), 5);
    QVERIFY(!bar.PositionTimer()->isActive());  // it runs again 500 ms later
    QTRY_VERIFY(bar.PositionTimer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!bar.Manager().Playing(), 20000);
    QCOMPARE(bar.Position(), 0);
  }

  // Choosing another file stops the first; the same name again changes nothing.
  void anotherFileStopsTheFirst() {
    TPlayView view;
    view.resize(300, 200);
    TInplacePlayer& bar = *view.Bar();
    const std::string a = Corpus("module/xmp_st22_tempo.stm");
    view.SetFileName(a);
    Click(bar, 8);
    QVERIFY(bar.Manager().Playing());
    view.SetFileName(a);
    QVERIFY(bar.Manager().Playing());
    view.SetFileName(Corpus("mp3/tiny_cbr.mp3"));
    QVERIFY(!bar.Manager().Opened());
    QVERIFY(!bar.Playing());
    QCOMPARE(bar.Position(), 0);
    QVERIFY(!bar.PositionTimer()->isActive());
    view.SetFileName("");
    QCOMPARE(bar.Manager().FileName(), std::string());
    QVERIFY(!bar.Manager().Opened());
    QVERIFY(view.Note().isEmpty());
  }

  // Without the sound device the user sees the error; nothing is left open.
  void withoutTheDeviceTheErrorIsShown() {
    qputenv("PIXOLET_AUDIO_DEVICE", "pixolet_no_such_device");
    TPlayView view;
    view.show();
    view.SetFileName(Corpus("ogg/tiny_test.ogg"));
    Click(*view.Bar(), 8);
    qputenv("PIXOLET_AUDIO_DEVICE", "null");
    QMessageBox* box = ErrorBox();
    QVERIFY(box);
    QVERIFY2(box->text().startsWith("Unable to open wave device - waveOutOpen: "),
             qPrintable(box->text()));
    QVERIFY(!view.Bar()->Manager().Opened());
    QVERIFY(!view.Bar()->Playing());
  }

  // Files no back-end of this build plays show the bar and a note; the button does nothing.
  void aVideoFileCannotPlayYet() {
    TPlayView view;
    view.SetFileName("/nowhere/clip.avi");
    QVERIFY(!view.Note().isEmpty());
    Click(*view.Bar(), 8);
    QVERIFY(!view.Bar()->Playing());
    QVERIFY(!ErrorBox());
  }

  // The video is fitted into the view less 80 pixels each way and centred above the bar.
  void videoLayout_data() {
    QTest::addColumn<QSize>("video");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("larger shrinks") << QSize(640, 480) << false << QSize(293, 220);
    QTest::newRow("smaller stays") << QSize(160, 120) << false << QSize(160, 120);
    QTest::newRow("smaller stretched") << QSize(160, 120) << true << QSize(293, 220);
  }
  void videoLayout() {
    QFETCH(QSize, video);
    QFETCH(bool, stretch);
    QFETCH(QSize, shown);
    TVideoRect display;
    TPlayView view(nullptr,
                   [&](TBackendKind) { return std::make_unique<TFakeMovie>(video, &display); });
    view.SetStretchIfSmaller(stretch);
    ShowWithClient(view, QSize(400, 300));
    view.SetFileName("/nowhere/clip.avi");
    Click(*view.Bar(), 8);
    QVERIFY(view.Bar()->HasVideo());
    QVERIFY(view.Panel()->isVisible());
    QCOMPARE(view.Panel()->geometry(),
             QRect(QPoint((400 - shown.width()) / 2, (300 - 16 - shown.height()) / 2), shown));
    QCOMPARE(display, (TVideoRect{0, 0, shown.width(), shown.height()}));
    // A fit option changed while the video plays lays it out again.
    view.SetShrinkIfLarger(false);
    const QSize unshrunk = stretch ? shown : video;
    QCOMPARE(display, (TVideoRect{0, 0, unshrunk.width(), unshrunk.height()}));
    view.SetShrinkIfLarger(true);
    view.resize(view.size() + QSize(100, 0));
    QVERIFY(view.Panel()->SuppressErase());
    QCOMPARE(view.Panel()->geometry().center().x(), view.viewport()->rect().center().x());
    // A captured frame is the panel's black picture.
    const std::string frame = (test::home() / "frame.bmp").string();
    view.SaveFrame(frame);
    const QImage saved(QString::fromStdString(frame));
    QCOMPARE(saved.size(), view.Panel()->size());
  }
};

QTEST_MAIN(PlayViewTest)
#include "PlayViewTest.moc"
