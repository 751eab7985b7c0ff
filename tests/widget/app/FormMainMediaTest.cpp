// The media view in the main window: a new user selects an MP3, an Ogg file and a tracker
// module in the thumbnail view, presses play, pauses and resumes, sees the bar return to 0 at
// the end; choosing another file stops the first. Sound goes to the "null" device.

#include <QTest>
#include <filesystem>
#include <string>

#include "app/FormMain.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "media/player/InplacePlayer.h"
#include "media/player/PlayView.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "widget/app/FormMainFixture.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

void Click(TInplacePlayer& bar) {
  QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(8, 8));
}

}  // namespace

class FormMainMediaTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  void initTestCase() { qputenv("PIXOLET_AUDIO_DEVICE", "null"); }

  void selectPlayPauseAndTheEnd() {
    const std::string dir = MakeDir("Music");
    const std::vector<std::string> names = {"song.mp3", "tune.ogg", "track.xm"};
    const std::vector<fs::path> sources = {test::CorpusDir() / "mp3/tiny_vbr22stereo.mp3",
                                           test::CorpusDir() / "ogg/pygame_house_lo.ogg",
                                           test::CorpusDir() / "module/xmp_stereo.xm"};
    for (size_t i = 0; i < names.size(); ++i) fs::copy_file(sources[i], dir + "/" + names[i]);
    TFormMain form;
    ShowNormal(form, QSize(900, 700));
    form.OpenPath(dir);
    QTRY_VERIFY(form.ThumbView()->ScanComplete());
    TViewerPanel& viewers = *form.Viewers();
    TPlayView& view = *viewers.PlayView();
    TInplacePlayer& bar = *view.Bar();
    for (const std::string& name : names) {
      const std::string file = dir + "/" + name;
      form.ThumbView()->SelectByName(file);
      QCOMPARE(form.CurrentFile(), file);
      QCOMPARE(viewers.FrontViewer(), TViewerKind::Media);
      QCOMPARE(view.FileName(), file);
      QVERIFY(!bar.Manager().Opened());  // playback never starts by itself
      Click(bar);
      QVERIFY(bar.Playing());
      Click(bar);
      QVERIFY(bar.Manager().Paused());
      Click(bar);
      QVERIFY(bar.Playing());
      QTRY_VERIFY_WITH_TIMEOUT(!bar.Playing(), 20000);
      QCOMPARE(bar.Position(), 0);
      QVERIFY(bar.Manager().Opened());
    }
  }

  void anotherFileStopsTheFirst() {
    const std::string dir = MakeDir("Mix");
    fs::copy_file(test::CorpusDir() / "module/xmp_st22_tempo.stm", dir + "/long.stm");
    fs::copy_file(test::CorpusDir() / "mp3/tiny_cbr.mp3", dir + "/short.mp3");
    TFormMain form;
    form.OpenPath(dir + "/long.stm");
    TInplacePlayer& bar = *form.Viewers()->PlayView()->Bar();
    Click(bar);
    QVERIFY(bar.Manager().Playing());
    form.ShowFile(dir + "/short.mp3");
    QVERIFY(!bar.Manager().Opened());
    QVERIFY(!bar.Playing());
    QCOMPARE(bar.Manager().FileName(), dir + "/short.mp3");
    // A picture brings the image viewer to the front and closes the media view.
    form.ShowFile(test::writeFile("Mix/photo.jpg", "x").string());
    QCOMPARE(form.Viewers()->FrontViewer(), TViewerKind::Image);
    QCOMPARE(bar.Manager().FileName(), std::string());
  }
};

int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainMediaTest>(argc, argv);
}

#include "FormMainMediaTest.moc"
