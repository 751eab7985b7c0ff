// Copy Image, Extract All, Save As GIF and Image Properties in the main window.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "support/IconBuilders.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/properties/FormImageProp.h"
#include "widget/app/FormMainFixture.h"
#include "widgets/FormProgress.h"

using namespace pixolet;
namespace fs = std::filesystem;

class FormMainExportTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  // The flat colour passed as {10, 20, 200, 255} reads back from the clipboard as QColor(200, 20,
  // 10). The corner pixel checks that a single changed pixel survives the copy.
  void copyImagePutsThePictureOnTheClipboard() {
    const fs::path file = test::home() / "photo.bmp";
    TBitmap picture = test::FlatPicture(30, 20, {10, 20, 200, 255});
    picture.SetPixelColor(0, 0, {0, 255, 0, 255});
    picture.SaveToFile(file);
    TFormMain form;
    form.ShowFile(file.string());
    // UpdateCommands is called before the enabled states are checked, because the actions are
    // refreshed only by it.
    form.UpdateCommands();
    QVERIFY(form.CopyImage());
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(30, 20));
    QCOMPARE(copied.pixelColor(0, 0), QColor(0, 255, 0));
    QCOMPARE(copied.pixelColor(5, 5), QColor(200, 20, 10));
    QVERIFY(form.Commands()->Action("CopyImage")->isEnabled());
    QVERIFY(form.Commands()->Action("SaveAsGIF")->isEnabled());
  }

  // The generated library holds 12 icons. They must be written as "tool - 0000.ico" through "tool
  // - 0011.ico" with no 0012. The progress window must be hidden afterwards, still showing the
  // last step, icon 11.
  void extractAllWritesEveryIconWithTheProgressWindow() {
    const fs::path exe = test::home() / "tool.exe";
    const test::Bytes bytes = test::makeNeLibrary(12);
    TMemoryStream(bytes).SaveToFile(exe);
    const fs::path out = MakeDir("out");
    TFormMain form;
    form.ShowFile(exe.string());
    form.UpdateCommands();
    QVERIFY(form.Commands()->Action("ExtractICOs")->isEnabled());
    form.ExtractAllTo(0, QString::fromStdString(out.string()));
    for (int i = 0; i < 12; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "tool - %04d.ico", i);
      QVERIFY2(fs::exists(out / name), name);
    }
    QVERIFY(!fs::exists(out / "tool - 0012.ico"));
    TFormProgress* progress = ProgressWindow();
    QVERIFY(progress);
    QVERIFY(!progress->isVisible());
    QCOMPARE(progress->TextLine()->text(), QString("Extracting Icon 11 ..."));
  }

  void imagePropertiesOpensTheDialogForTheCurrentFile() {
    const fs::path file = test::home() / "photo.bmp";
    test::FlatPicture(30, 20, {10, 20, 200, 255}).SaveToFile(file);
    TFormMain form;
    form.ShowFile(file.string());
    form.UpdateCommands();
    // The properties dialog blocks while it is open, so a timer every 10 ms accepts it once it is
    // visible. This lets trigger return.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
      TFormImageProp* dialog = ImagePropertiesDialog();
      if (dialog && dialog->isVisible()) dialog->accept();
    });
    closer.start(10);
    form.Commands()->Action("ImageProperties")->trigger();
    QVERIFY(ImagePropertiesDialog());
    // A flat picture gives exactly one unique colour.
    QCOMPARE(ImagePropertiesDialog()->LabelUniqueColors()->text(), QString("Unique Colors = 1"));
  }
};

// Runs the export tests through the shared form-window test runner.
int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainExportTest>(argc, argv);
}
#include "FormMainExportTest.moc"
