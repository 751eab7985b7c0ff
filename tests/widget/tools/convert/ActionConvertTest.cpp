// "Convert & Resample" as a user runs it: photos chosen, the dialog set up and previewed, the
// conversion with the progress window, cancelled half-way with nothing half-written, run again
// with auto rename, the settings remembered.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "Graphs/Formats/JPEGEncoder.h"
#include "Graphs/GraphicRegistry.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/FormBeforeAfter.h"
#include "tools/ToolActions.h"
#include "tools/ZoomPane.h"
#include "tools/convert/FormConvert.h"
#include "widgets/FormProgress.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

template <class T>
T* child(QWidget* parent, const char* name) {
  T* found = parent->findChild<T*>(name);
  if (!found) qFatal("no control %s", name);
  return found;
}

std::vector<std::string> MakePhotos(int count) {
  fs::create_directories(test::home() / "photos");
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    TBitmap b;
    b.SetSize(320, 240);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x)
        b.SetPixelColor(x, y, {uint8_t(x + i), uint8_t(y), uint8_t(x ^ y), 0});
    TMemoryStream s;
    SaveJpeg(b, s, 90);
    const fs::path file = test::home() / "photos" / ("p" + std::to_string(i) + ".jpg");
    s.SaveToFile(file);
    files.push_back(file.string());
  }
  return files;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets up the dialog as the user does: JPEG, 160 x 160 with Lanczos3, a new folder, numbered
// names, auto rename.
void SetUp(TFormConvert& form, const fs::path& out) {
  child<QComboBox>(&form, "Format_cb")->setCurrentIndex(1);
  child<QRadioButton>(&form, "Resample_rb")->setChecked(true);
  child<QSpinBox>(&form, "Width_ed")->setValue(160);
  child<QSpinBox>(&form, "Height_ed")->setValue(160);
  child<QComboBox>(&form, "Filter_cb")->setCurrentIndex(5);
  child<QRadioButton>(&form, "SpecificFolder_rb")->setChecked(true);
  child<QLineEdit>(&form, "Folder_ed")->setText(QString::fromStdString(out.string()));
  child<QRadioButton>(&form, "AutoNumber_rb")->setChecked(true);
  child<QLineEdit>(&form, "Prefix_ed")->setText("img");
  child<QRadioButton>(&form, "AutoRename_rb")->setChecked(true);
}

}  // namespace

class ActionConvertTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  void nothingToCreateWithoutFiles() {
    TActionConvert action;
    QString text;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box);
      text = box->text();
      QCOMPARE(box->icon(), QMessageBox::Critical);
      box->done(QMessageBox::Ok);
    });
    action.Execute({});
    QCOMPARE(text, QString("Nothing to create. Please specify one or more image files first."));
    QVERIFY(!action.Form());
  }

  void convertCancelHalfWayAndAgain() {
    auto files = MakePhotos(8);
    // The fifth file is a pipe: its read waits until the test lets it go, so the run is
    // certainly half-way when Cancel is clicked.
    const fs::path pipe = test::home() / "photos" / "pipe.jpg";
    QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
    files.insert(files.begin() + 4, pipe.string());
    const fs::path out = test::home() / "new" / "small";
    TActionConvert action;

    bool previewed = false;
    QTimer::singleShot(0, [&] {
      TFormConvert* form = action.Form();
      QVERIFY(form && form->isVisible());
      QCOMPARE(form->Files(), files);
      SetUp(*form, out);
      QTimer::singleShot(0, [&] {
        TFormBeforeAfter* preview = action.Form()->Preview();
        QCOMPARE(preview->ProcessLabel()->text(), QString("Process: Lanczos3 Filter"));
        QCOMPARE(preview->After()->Picture().Width(), 160);
        previewed = true;
        preview->done(0);
      });
      QTest::mouseClick(child<QPushButton>(form, "Preview_btn"), Qt::LeftButton);
      QTest::mouseClick(child<QPushButton>(form, "OK_btn"), Qt::LeftButton);
    });
    // During the run: once four files are in place and a worker waits on the pipe, let the pipe
    // go and click Cancel.
    bool cancelled = false;
    QString title;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TFormProgress* progress = ProgressWindow();
      if (cancelled || !progress || !progress->isVisible()) return;
      title = progress->windowTitle();
      if (progress->Bar()->value() < 3 || !fs::exists(out / "img004.jpg")) return;
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) return;  // nobody reads it yet
      ::close(fd);
      QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
      cancelled = true;
    });
    poll.start();
    action.Execute(files);
    poll.stop();
    QVERIFY(previewed);
    QVERIFY(cancelled);
    QCOMPARE(title, QString("Converting ..."));
    QVERIFY(!ProgressWindow()->isVisible());
    QCOMPARE(Names(out),
             (std::vector<std::string>{"img001.jpg", "img002.jpg", "img003.jpg", "img004.jpg"}));
    for (const std::string& name : Names(out)) {
      auto reader = CreateReaderForFile(name);
      reader->LoadFromFile(out / name);
      QCOMPARE(reader->Width(), 160);
      QCOMPARE(reader->Height(), 120);
    }

    // Again, without the pipe: the dialog comes back as it was left, the names in use are
    // auto-renamed.
    fs::remove(pipe);
    files.erase(files.begin() + 4);
    QTimer::singleShot(0, [&] {
      TFormConvert* form = action.Form();
      QCOMPARE(form->Settings().LastDir, out.string());
      QCOMPARE(form->Settings().Filter, 5);
      QVERIFY(child<QRadioButton>(form, "AutoRename_rb")->isChecked());
      QTest::mouseClick(child<QPushButton>(form, "OK_btn"), Qt::LeftButton);
    });
    action.Execute(files);
    const auto names = Names(out);
    QCOMPARE(names.size(), size_t(12));
    for (const char* name : {"img001 (2).jpg", "img004 (2).jpg", "img005.jpg", "img008.jpg"})
      QVERIFY2(std::find(names.begin(), names.end(), name) != names.end(), name);

    // A new dialog (another start of the program) reads the same settings.
    TFormConvert fresh;
    fresh.LoadSettings();
    QCOMPARE(fresh.Settings(), action.Form()->Settings());
  }
};

QTEST_MAIN(ActionConvertTest)
#include "ActionConvertTest.moc"
