// The viewer panel's tool strips (pages, texts, the calls they make, their enabled rules for
// each kind of shown file), the main window's appearance from the preferences and the Enter key
// on the folder tree.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "Graphs/Viewers/ZImageView.h"
#include "app/CaptureStrip.h"
#include "app/FormMain.h"
#include "app/ImageToolsStrip.h"
#include "app/MainCommands.h"
#include "app/ViewerPanel.h"
#include "browse/thumbs/ThumbView.h"
#include "browse/tree/ShellTreeNode.h"
#include "browse/tree/ShellTreeView.h"
#include "platform/paths/Paths.h"
#include "settings/Config.h"
#include "settings/RegStore.h"
#include "support/TestHome.h"
#include "widget/app/FormMainFixture.h"
#include "widgets/WindowControl.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Records every call as one line of text.
class TFakeImageTools : public TImageToolsTarget {
 public:
  // Every numeric call becomes "Name value" through Add. SetZoomEnabled passes a bool, which is
  // recorded as "Zoom 1" or "Zoom 0".
  void RotateFlip(int code) override { Add("RotateFlip", code); }
  void Scale(int percent) override { Add("Scale", percent); }
  void Brightness(int value) override { Add("Brightness", value); }
  void Contrast(int value) override { Add("Contrast", value); }
  void Hue(int degrees) override { Add("Hue", degrees); }
  void Saturation(int value) override { Add("Saturation", value); }
  // Effects carry a name, not a number, so they are formatted here instead of through Add.
  void Effect(const std::string& name) override { calls << QString("Effect %1").arg(name.c_str()); }
  void SetZoomEnabled(bool on) override { Add("Zoom", on); }
  // Kept in call order, so tests can compare whole sequences.
  QStringList calls;

 private:
  void Add(const char* name, int value) { calls << QString("%1 %2").arg(name).arg(value); }
};

// Records the capture strip's calls. The index check's bool is recorded as 1 or 0.
class TFakeCapture : public TCaptureTarget {
 public:
  void Capture() override { calls << "Capture"; }
  void Browse() override { calls << "Browse"; }
  void FilenameIndexClicked(bool on) override { calls << QString("Index %1").arg(on); }
  QStringList calls;
};

// Finds a control by its object name and stops the run with qFatal, naming the control, if it is
// missing. That keeps a renamed control from turning into a null dereference.
template <class T>
T* child(QWidget* parent, const char* name) {
  T* found = parent->findChild<T*>(name);
  if (!found) qFatal("no control %s", name);
  return found;
}

// The ten controls that follow the image tools' enable rule together. The area-zoom check box is
// checked separately.
const char* const kImageControls[] = {
    "ScaleBox_cb",   "RotateLeft_btn", "RotateRight_btn", "FlipHorz_btn",  "FlipVert_btn",
    "Brightness_tb", "Contrast_tb",    "Hue_tb",          "Saturation_tb", "Effects_cb"};

// Writes a GIF of one pixel with the given number of frames.
std::string writeGif(const std::string& name, int frames) {
  // The byte strings are given with explicit lengths because they contain zero bytes, which would
  // otherwise end a C string literal.
  std::string bytes("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
  bytes.append("\x00\x00\x00\xff\xff\xff", 6);  // two-colour global table
  // One block is added per frame, so any count above 1 makes an animated GIF.
  for (int i = 0; i < frames; ++i) {
    bytes.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);  // 10/100 s per frame
    bytes.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    bytes.append("\x02\x02\x44\x01\x00", 5);  // clear, index 0, end
  }
  // The closing byte ends the file after the last frame.
  bytes.push_back('\x3b');
  return test::writeFile(name, bytes).string();
}

// Writes an 8 by 6 BMP of one colour into the backgrounds folder, creating the folder first.
void writeBackground(const char* name, QColor colour) {
  fs::create_directories(paths::BackgroundsDir());
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(colour);
  QVERIFY(picture.save(QString::fromStdString((paths::BackgroundsDir() / name).string()), "BMP"));
}

// Writes text under a .bmp name, so loading it fails and the window must fall back to the
// configured colour.
void writeBrokenBackground(const char* name) {
  fs::create_directories(paths::BackgroundsDir());
  std::ofstream(paths::BackgroundsDir() / name) << "BM not a bitmap";
}

// The image viewer is a scrolling view with its own fill colour and texture; the places of the
// viewers still to come show them in their palette.
QColor windowColour(TFileViewer& viewer) {
  // A TWindowControl keeps its own colour. Any other viewer widget is read through its palette's
  // Window brush.
  if (auto* control = qobject_cast<TWindowControl*>(viewer.Widget())) return control->Color();
  return viewer.Widget()->palette().brush(QPalette::Window).color();
}

// The texture check splits the same way: the control's background picture, or else the palette
// brush's texture image.
bool hasTexture(TFileViewer& viewer) {
  if (auto* control = qobject_cast<TWindowControl*>(viewer.Widget()))
    return !control->Background().isNull();
  return !viewer.Widget()->palette().brush(QPalette::Window).textureImage().isNull();
}

}  // namespace

class FormMainStripsTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  // Checks the strip's four pages, their titles, tool tips, slider ranges and the effect list.
  void imageToolsPagesAndTexts() {
    // The argument is the Windows family number that picks the scale list, as in the tests below.
    TImageToolsStrip strip(5);
    const QStringList pages{"Zoom && Rotating", "Brightness && Contrast", "Hue && Saturation",
                            "Image Effects"};
    QCOMPARE(strip.count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) QCOMPARE(strip.tabText(i), pages[i]);
    QCOMPARE(strip.currentIndex(), 0);
    QCOMPARE(child<QCheckBox>(&strip, "ZoomEnable_cb")->text(), QString("Enable Area Zoom"));
    const std::pair<const char*, const char*> hints[] = {
        {"RotateLeft_btn", "Rotate Clockwise"},
        {"RotateRight_btn", "Rotate Counterclockwise"},
        {"FlipHorz_btn", "Flip Horizontally"},
        {"FlipVert_btn", "Flip Vertically"},
        {"ScaleBox_cb", "Scale"}};
    for (auto [name, hint] : hints) QCOMPARE(child<QWidget>(&strip, name)->toolTip(), hint);
    // Name, minimum, maximum, tick interval, position at start.
    const std::tuple<const char*, int, int, int, int> sliders[] = {
        {"Brightness_tb", -250, 250, 25, 0},
        {"Contrast_tb", -250, 250, 25, 0},
        {"Hue_tb", -65, 65, 5, 0},
        {"Saturation_tb", 1, 255, 5, 1}};
    // Checks each slider's range, tick interval and start position. Saturation starts at its
    // minimum, 1, instead of 0.
    for (auto [name, lo, hi, tick, value] : sliders) {
      auto* s = child<QSlider>(&strip, name);
      QCOMPARE(s->minimum(), lo);
      QCOMPARE(s->maximum(), hi);
      QCOMPARE(s->tickInterval(), tick);
      QCOMPARE(s->value(), value);
    }
    QStringList labels;
    for (QLabel* l : strip.findChildren<QLabel*>()) labels << l->text();
    QVERIFY(labels.contains("Select Effect: "));

    auto* effects = child<QComboBox>(&strip, "Effects_cb");
    // The 43 entries follow EffectNames() in order, and none is selected at the start.
    QCOMPARE(effects->count(), 43);
    QCOMPARE(effects->itemText(0), QString("Sharpen Effect 1"));
    QCOMPARE(effects->itemText(10), QString("GrayScale Effect"));
    QCOMPARE(effects->itemText(42), QString("Embossing North East Effect"));
    QCOMPARE(effects->currentIndex(), -1);
    for (int i = 0; i < 43; ++i) QCOMPARE(effects->itemText(i), QString(EffectNames()[i]));
  }

  // Families 0 and 4 give 11 scale entries; 5 and 7 give 12, the twelfth being "800 %".
  void scaleListFollowsTheWindowsFamily_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("count");
    QTest::newRow("unknown") << 0 << 11;
    QTest::newRow("ME") << 4 << 11;
    QTest::newRow("NT") << 5 << 12;
    QTest::newRow("XP") << 7 << 12;
  }
  void scaleListFollowsTheWindowsFamily() {
    QFETCH(int, family);
    QFETCH(int, count);
    TImageToolsStrip strip(family);
    auto* box = child<QComboBox>(&strip, "ScaleBox_cb");
    const QStringList texts{"10 %",  "20 %",  "40 %",  "50 %",  "60 %",  "80 %",
                            "100 %", "150 %", "200 %", "300 %", "400 %", "800 %"};
    QCOMPARE(box->count(), count);
    for (int i = 0; i < count; ++i) {
      QCOMPARE(box->itemText(i), texts[i]);
      // Each entry's data is the number before the space, for example "150 %" gives 150.
      QCOMPARE(box->itemData(i).toInt(), texts[i].section(' ', 0, 0).toInt());
    }
    // The list starts on "100 %" whatever its length.
    QCOMPARE(box->currentText(), QString("100 %"));
  }

  void theMainWindowOffers800PercentOnLinux() {
    QCOMPARE(GetWindowsFamily(), 5);  // the registry reports an NT-class system
    TFormMain form;
    auto* box = child<QComboBox>(form.Viewers()->ImageToolsPages(), "ScaleBox_cb");
    // The form builds its strip from the family the system reports, so the list has 12 entries.
    QCOMPARE(box->count(), 12);
    QCOMPARE(box->itemText(11), QString("800 %"));
  }

  void captureStripTexts() {
    TCaptureStrip strip;
    QCOMPARE(strip.CaptureButton()->toolTip(), QString("Capture Video"));
    QCOMPARE(strip.BrowseButton()->text(), QString("Browse..."));
    QCOMPARE(strip.BrowseButton()->toolTip(), QString("Browse..."));
    QCOMPARE(strip.IndexCheck()->text(), QString("Enable Filename Index"));
    QVERIFY(strip.NameEdit()->isReadOnly());
    auto* label = strip.findChild<QLabel*>();
    QCOMPARE(label->text(), QString("Save as : "));
    // The label's buddy is the read-only name edit.
    QCOMPARE(label->buddy(), strip.NameEdit());
    strip.SetFileName("/tmp/shot.bmp");
    // SetFileName also puts the full path in the edit's tool tip.
    QCOMPARE(strip.NameEdit()->toolTip(), QString("/tmp/shot.bmp"));
  }

  // An enable rule alone is not enough: the controls also need a target.
  void withoutATargetNothingIsEnabled() {
    TImageToolsStrip tools(5);
    tools.FileShown(false, TShownPicture::Picture);
    // For a picture the Scale group's rule holds, yet every control stays disabled while there is
    // no target.
    QVERIFY(tools.GroupEnabled(TToolGroup::Scale));
    for (const char* name : kImageControls)
      QVERIFY2(!child<QWidget>(&tools, name)->isEnabled(), name);
    QVERIFY(!child<QWidget>(&tools, "ZoomEnable_cb")->isEnabled());
    TFakeImageTools fake;
    // Setting a target enables all ten controls. Clearing it disables them again.
    tools.SetTarget(&fake);
    for (const char* name : kImageControls)
      QVERIFY2(child<QWidget>(&tools, name)->isEnabled(), name);
    tools.SetTarget(nullptr);
    QVERIFY(!child<QWidget>(&tools, "Effects_cb")->isEnabled());

    TCaptureStrip capture;
    // Without a target the capture button stays disabled, even with a file shown.
    capture.FileShown(true);
    QVERIFY(!capture.CaptureButton()->isEnabled());
    TFakeCapture fakeCapture;
    capture.SetTarget(&fakeCapture);
    for (QWidget* w :
         {static_cast<QWidget*>(capture.CaptureButton()),
          static_cast<QWidget*>(capture.BrowseButton()),
          static_cast<QWidget*>(capture.IndexCheck()), static_cast<QWidget*>(capture.NameEdit())})
      QVERIFY(w->isEnabled());
    // With a target set, FileShown(false) disables the capture controls again.
    capture.FileShown(false);
    QVERIFY(!capture.BrowseButton()->isEnabled());
  }

  // The rows set a file kind and the states expected after ShowFile.
  void showFileSetsTheStripsEnabledRules_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("frames");      // GIF frames to write, 0 for a plain file
    QTest::addColumn<bool>("tools");      // every image-tools control usable
    QTest::addColumn<bool>("groupRule");  // the rule of the scale..effect groups
    QTest::addColumn<bool>("zoomRule");   // the rule of the area-zoom check box
    QTest::addColumn<bool>("zoomOff");    // area zoom switched off in the view
    QTest::addColumn<bool>("capture");
    QTest::newRow("jpg") << "photo.jpg" << 0 << true << true << true << false << false;
    QTest::newRow("one-frame gif") << "still.gif" << 1 << true << true << true << false << false;
    // An animated GIF, or a file with no extension, disables every control and switches area zoom
    // off in the view.
    QTest::newRow("animated gif") << "anim.gif" << 3 << false << false << false << true << false;
    QTest::newRow("no extension") << "README" << 0 << false << false << false << true << false;
    // For media files only the area-zoom rule holds, and only the .avi enables the capture strip.
    QTest::newRow("mp3") << "song.mp3" << 0 << false << false << true << false << false;
    QTest::newRow("avi") << "clip.avi" << 0 << false << false << true << false << true;
    // For a text file both rules hold, yet the controls stay disabled.
    QTest::newRow("txt") << "notes.txt" << 0 << false << true << true << false << false;
  }
  void showFileSetsTheStripsEnabledRules() {
    QFETCH(QString, name);
    QFETCH(int, frames);
    QFETCH(bool, tools);
    QFETCH(bool, groupRule);
    QFETCH(bool, zoomRule);
    QFETCH(bool, zoomOff);
    QFETCH(bool, capture);
    // Writes a GIF with the row's frame count when frames is above 0, else a plain one-byte file.
    const std::string file = frames > 0 ? writeGif("F/" + name.toStdString(), frames)
                                        : test::writeFile("F/" + name.toStdString(), "x").string();
    TFakeImageTools fake;
    TFakeCapture fakeCapture;
    TFormMain form;
    TImageToolsStrip* strip = form.Viewers()->ImageToolsPages();
    // The fakes are set before any ShowFile, so every call the strips make is recorded.
    strip->SetTarget(&fake);
    form.Viewers()->CaptureControls()->SetTarget(&fakeCapture);
    // Left-overs of a previous picture, which ShowFile resets without applying.
    form.ShowFile(writeGif("F/other.gif", 1));
    child<QComboBox>(strip, "ScaleBox_cb")->setCurrentIndex(9);
    child<QComboBox>(strip, "Effects_cb")->setCurrentIndex(4);
    child<QSlider>(strip, "Hue_tb")->setValue(30);
    // The strip is moved off its defaults, and the calls are cleared, so only what the next
    // ShowFile does is compared.
    fake.calls.clear();

    form.ShowFile(file);
    for (const char* control : kImageControls)
      QVERIFY2(child<QWidget>(strip, control)->isEnabled() == tools, control);
    QCOMPARE(child<QWidget>(strip, "ZoomEnable_cb")->isEnabled(), tools);
    QCOMPARE(strip->GroupEnabled(TToolGroup::Effect), groupRule);
    QCOMPARE(strip->GroupEnabled(TToolGroup::AreaZoom), zoomRule);
    QCOMPARE(form.Viewers()->CaptureControls()->ControlsEnabled(), capture);
    QCOMPARE(form.Viewers()->CaptureControls()->BrowseButton()->isEnabled(), capture);
    // Only the rows with zoomOff send one "Zoom 0". Resetting scale, effect and hue sends nothing
    // to the target.
    QCOMPARE(fake.calls, zoomOff ? QStringList{"Zoom 0"} : QStringList{});
    QCOMPARE(child<QComboBox>(strip, "ScaleBox_cb")->currentText(), QString("100 %"));
    QCOMPARE(child<QComboBox>(strip, "Effects_cb")->currentIndex(), -1);
    QCOMPARE(child<QSlider>(strip, "Hue_tb")->value(), 0);
    // Every control is back at its start: 100 %, no effect, hue 0 and saturation at its minimum of
    // 1.
    QCOMPARE(child<QSlider>(strip, "Saturation_tb")->value(), 1);
  }

  void theZoomingViewShowsAndAdjustsTheSelectedPicture() {
    TBitmap picture;
    picture.SetSize(40, 30);
    // The green channel is 90 everywhere, which the brightness checks below read at (0, 0).
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) picture.SetPixelColor(x, y, {uint8_t(x * 5), 90, 40, 0});
    const fs::path file = test::home() / "photo.bmp";
    picture.SaveToFile(file);
    TFormMain form;
    form.show();
    TZImageView* view = form.Viewers()->ZoomView();
    // The zooming view uses the main pop-up menu as its picture menu.
    QCOMPARE(view->ImagePopUp.data(), form.Commands()->Menu("MainPopUp"));
    form.ShowFile(file.string());
    // The save commands are enabled only after the command states are updated for the new file.
    form.UpdateCommands();
    QCOMPARE(view->FileName(), file.string());
    QCOMPARE(view->Picture().Width(), 40);
    QVERIFY(form.Commands()->Action("SaveAsPNG")->isEnabled());
    QVERIFY(form.Commands()->Action("SaveAsGIF")->isEnabled());
    TImageToolsStrip* strip = form.Viewers()->ImageToolsPages();
    child<QSlider>(strip, "Brightness_tb")->setValue(100);
    // Brightness 100 raises green from 90 to 190. Moving back to 0 restores 90, so each value is
    // applied to the loaded picture, not to the last adjusted one.
    QCOMPARE(view->Picture().PixelColor(0, 0).rgbGreen, 190);
    child<QSlider>(strip, "Brightness_tb")->setValue(0);
    QCOMPARE(view->Picture().PixelColor(0, 0).rgbGreen, 90);
    // The fitting switches reach the view, which reloads with them.
    form.Commands()->Action("StretchIfSmaller")->trigger();
    QCOMPARE(view->StretchIfSmaller(), Config.StretchIfSmaller);
    // With stretching on, the 40-pixel picture is reloaded at another width. With it off the check
    // passes either way.
    QVERIFY(view->Picture().Width() != 40 || !Config.StretchIfSmaller);
  }

  void anAnimationUnchecksAreaZoom() {
    TFakeImageTools fake;
    TImageToolsStrip strip(5);
    strip.SetTarget(&fake);
    // Area zoom is switched on for a picture. Showing an animation unchecks it and tells the
    // target "Zoom 0".
    strip.FileShown(false, TShownPicture::Picture);
    child<QCheckBox>(&strip, "ZoomEnable_cb")->click();
    strip.FileShown(false, TShownPicture::Animation);
    QVERIFY(!child<QCheckBox>(&strip, "ZoomEnable_cb")->isChecked());
    QCOMPARE(fake.calls, (QStringList{"Zoom 1", "Zoom 0"}));
  }

  void areaZoomDisablesScaleRotateFlipAndBrightness() {
    TFakeImageTools fake;
    TImageToolsStrip strip(5);
    strip.SetTarget(&fake);
    strip.FileShown(false, TShownPicture::Picture);
    auto* zoom = child<QCheckBox>(&strip, "ZoomEnable_cb");
    zoom->click();
    const std::pair<const char*, bool> whileOn[] = {
        {"ScaleBox_cb", false},  {"RotateLeft_btn", false}, {"RotateRight_btn", false},
        {"FlipHorz_btn", false}, {"FlipVert_btn", false},   {"Brightness_tb", false},
        {"Contrast_tb", true},   {"Hue_tb", true},          {"Saturation_tb", true},
        {"Effects_cb", true}};
    // While area zoom is on, scale, rotate, flip and brightness are disabled. Contrast, hue,
    // saturation and effects stay usable.
    for (auto [name, on] : whileOn) QVERIFY2(child<QWidget>(&strip, name)->isEnabled() == on, name);
    zoom->click();
    for (const char* name : kImageControls)
      QVERIFY2(child<QWidget>(&strip, name)->isEnabled(), name);
    QCOMPARE(fake.calls, (QStringList{"Zoom 1", "Zoom 0"}));
  }

  // The four buttons send RotateFlip codes 0, 5, 3 and 4 in that order. Scale index 8 sends 200,
  // and effect index 8 sends its name.
  void controlsCallTheTarget() {
    TFakeImageTools fake;
    TImageToolsStrip strip(5);
    strip.SetTarget(&fake);
    strip.FileShown(false, TShownPicture::Picture);
    for (const char* name : {"RotateLeft_btn", "RotateRight_btn", "FlipHorz_btn", "FlipVert_btn"})
      child<QToolButton>(&strip, name)->click();
    auto* scale = child<QComboBox>(&strip, "ScaleBox_cb");
    scale->setCurrentIndex(8);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted here by hand.
    emit scale->activated(8);
    auto* effects = child<QComboBox>(&strip, "Effects_cb");
    effects->setCurrentIndex(8);
    emit effects->activated(8);
    QCOMPARE(fake.calls, (QStringList{"RotateFlip 0", "RotateFlip 5", "RotateFlip 3",
                                      "RotateFlip 4", "Scale 200", "Effect Blur Effect"}));
  }

  // Moving one slider applies its value and puts the others back at their start positions without
  // telling the target: brightness back to 0, saturation to 1.
  void aMovedSliderAppliesAndZeroesTheOthers() {
    TFakeImageTools fake;
    TImageToolsStrip strip(5);
    strip.SetTarget(&fake);
    strip.FileShown(false, TShownPicture::Picture);
    auto* brightness = child<QSlider>(&strip, "Brightness_tb");
    auto* contrast = child<QSlider>(&strip, "Contrast_tb");
    auto* saturation = child<QSlider>(&strip, "Saturation_tb");
    brightness->setValue(100);
    saturation->setValue(40);
    QCOMPARE(brightness->value(), 0);
    contrast->setValue(-75);
    QCOMPARE(saturation->value(), 1);
    // Only the sliders that were moved reach the target, in order.
    QCOMPARE(fake.calls, (QStringList{"Brightness 100", "Saturation 40", "Contrast -75"}));
  }

  void captureControlsCallTheTarget() {
    TFakeCapture fake;
    TCaptureStrip strip;
    strip.SetTarget(&fake);
    strip.FileShown(true);
    strip.CaptureButton()->click();
    strip.BrowseButton()->click();
    strip.IndexCheck()->click();
    // The index check toggles, so two clicks send 1 and then 0.
    strip.IndexCheck()->click();
    QCOMPARE(fake.calls, (QStringList{"Capture", "Browse", "Index 1", "Index 0"}));
  }

  // The picture files and Config are prepared before the form is built, then changed and applied
  // again with ApplyAppearance.
  void appearanceAppliesPicturesAndColours() {
    writeBackground("ThumbnailBack.bmp", Qt::green);
    writeBackground("TreeViewBack.bmp", Qt::blue);
    writeBrokenBackground("ViewerBack.bmp");
    Config.ThumbnailTexture = true;
    Config.TreeViewTexture = true;
    Config.ViewerTexture = true;
    // ViewerColor is used only where a background picture does not load.
    Config.ViewerColor = 0x00FF00;  // 0x00BBGGRR: green
    Config.ThumbWidth = 140;
    Config.ThumbSpace = 9;
    // Saved before the form is built, because the window reads the preferences then.
    SaveConfig();  // the window reads the preferences when it is built
    TFormMain form;
    // The thumbnail background loads as the 8 by 6 green picture.
    const QImage thumbBack = form.ThumbView()->Background();
    QCOMPARE(thumbBack.size(), QSize(8, 6));
    QCOMPARE(QColor(thumbBack.pixel(3, 3)), QColor(Qt::green));
    QCOMPARE(form.ShellTree()->Background().size(), QSize(8, 6));
    // The viewers' picture does not load: all three show the colour.
    for (TViewerKind kind : {TViewerKind::Image, TViewerKind::Media, TViewerKind::Document}) {
      // The viewer picture is broken, so all three viewers show the green colour.
      QVERIFY(!hasTexture(form.Viewers()->Viewer(kind)));
      QCOMPARE(windowColour(form.Viewers()->Viewer(kind)), QColor(0, 255, 0));
    }
    QCOMPARE(form.ThumbView()->ThumbWidth(), 140);
    QCOMPARE(form.ThumbView()->Spacing(), 9);

    // Second pass: thumbnails switch to a colour and the tree's picture breaks, while the viewers'
    // picture is now valid.
    Config.ThumbnailTexture = false;
    Config.ThumbnailColor = 0x0000FF;  // red
    Config.TreeViewColor = 0xFF0000;   // blue
    writeBrokenBackground("TreeViewBack.bmp");
    writeBackground("ViewerBack.bmp", Qt::red);
    Config.ShowDirectories = false;
    form.ApplyAppearance();
    QVERIFY(form.ThumbView()->Background().isNull());
    // Following 0x00BBGGRR, 0x0000FF gives red for the thumbnails and 0xFF0000 blue for the tree's
    // Base colour.
    QCOMPARE(form.ThumbView()->Color(), QColor(255, 0, 0));
    QVERIFY(form.ShellTree()->Background().isNull());
    QCOMPARE(form.ShellTree()->palette().color(QPalette::Base), QColor(0, 0, 255));
    for (TViewerKind kind : {TViewerKind::Image, TViewerKind::Media, TViewerKind::Document})
      QVERIFY(hasTexture(form.Viewers()->Viewer(kind)));
    // ApplyAppearance also applies ShowDirectories, so folders no longer appear in the view.
    QVERIFY(!form.ThumbView()->ShowDirectories());
  }

  void enterOnTheTreeTogglesTheSelectedNode() {
    // B inside A gives A a child, so its node can be expanded.
    fs::create_directories(test::home() / "A" / "B");
    TFormMain form;
    form.ShellTree()->SelectPath((test::home() / "A").string());
    TShellTreeNode* node = form.ShellTree()->Selected();
    QVERIFY(node);
    QVERIFY(!node->isExpanded());
    // Both Return and the keypad's Enter toggle the node: the first expands it and the second
    // collapses it.
    QTest::keyClick(form.ShellTree(), Qt::Key_Return);
    QVERIFY(node->isExpanded());
    QTest::keyClick(form.ShellTree(), Qt::Key_Enter);
    QVERIFY(!node->isExpanded());
  }
};

// Runs this fixture's slots through the shared runner.
int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainStripsTest>(argc, argv);
}

#include "FormMainStripsTest.moc"
