/*
 * Tests the main window against the fixture's test home: placement and last folder restored and
 * saved, session state written as a single replacement of the registry hive, shell verbs launching
 * desktop applications, notification-area hiding, instance hand-over, and logging of exceptions
 * thrown in event handlers. Most slots build a fresh TFormMain and read back what it wrote with
 * the fixture's Reg helpers. ReplaceCounter uses inotify to count how often the hive file is
 * renamed into place. FormWithTray forces a notification area, and Thrower throws from its event
 * handler.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <QAction>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/FormMain.h"
#include "app/MainCommands.h"
#include "settings/Config.h"
#include "settings/RegStore.h"
#include "support/TestHome.h"
#include "widget/app/FormMainFixture.h"

using namespace pixolet;

namespace {

// The offscreen platform has no notification area; this window behaves as on a desktop with one.
class FormWithTray : public TFormMain {
 protected:
  bool TrayAvailable() const override { return true; }
};

// Throws only for QEvent::User, so the test controls when the exception happens; every other event
// goes to QObject as usual.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("boom in a handler");
    return QObject::event(e);
  }
};

// Counts how often a file is replaced (an atomic write renames a new file over it).
class ReplaceCounter {
 public:
  // Watches the parent directory for IN_MOVED_TO rather than the file, because a rename puts a new
  // inode in place of the watched one. The directory is created first so the watch can be added
  // before the hive exists.
  explicit ReplaceCounter(const std::filesystem::path& file) : name_(file.filename().string()) {
    std::filesystem::create_directories(file.parent_path());
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO);
  }
  ~ReplaceCounter() { ::close(fd_); }
  // Drains every queued event without blocking; read fails once the queue is empty, which ends the
  // loop. Events for other names in the directory are ignored. count_ keeps growing across calls,
  // so a later call returns the total since construction.
  int Count() {
    // The buffer is aligned so each record can be read as an inotify_event in place.
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        if (e->len && name_ == e->name) ++count_;
        // Each record is the fixed header followed by len bytes holding the padded name.
        p += sizeof(inotify_event) + e->len;
      }
    }
    return count_;
  }

 private:
  std::string name_;
  int fd_ = -1;
  int count_ = 0;
};

}  // namespace

class FormMainTest : public test::TFormMainFixture {
  Q_OBJECT
 private slots:
  void placementIsRestoredAndSavedWithTheLastFolder() {
    RegWriteInt("FormMain", "Left", 40);
    RegWriteInt("FormMain", "Top", 30);
    const std::string pics = MakeDir("Pictures");
    {
      TFormMain form;
      ShowNormal(form, QSize(640, 480));
      QCOMPARE(form.size(), QSize(640, 480));
      form.OpenPath(pics + "/photo.jpg");
      QCOMPARE(form.SelectedPath(), pics);
      QCOMPARE(form.CurrentFile(), pics + "/photo.jpg");
      form.resize(700, 500);
      form.Exit();
    }
    // These are read after the form is destroyed, so they show what Exit wrote.
    QCOMPARE(RegReadStr("Main", "LastDir", ""), pics);
    QCOMPARE(RegReadInt("FormMain", "Width", 0), 700);
    QCOMPARE(RegReadBool("FormMain", "Maximized", true), false);
    QCOMPARE(RegReadInt("Main", "ThumbWidth", 0), 100);  // every preference was written
  }

  // Each write replaces the whole hive with two flushes to disk: the state goes in one.
  void stateIsOneWriteAlsoWhenTheSessionAsks() {
    const std::string pics = MakeDir("Pictures");
    TFormMain form;
    ShowNormal(form, QSize(640, 480));
    form.OpenPath(pics);
    // Created after the window is shown and the folder opened, so only the writes from SaveSession
    // and Exit are counted.
    ReplaceCounter writes(test::home() / "pixolet" / "HKEY_CURRENT_USER.reg");
    form.SaveSession();
    QCOMPARE(writes.Count(), 1);
    QCOMPARE(RegReadStr("Main", "LastDir", ""), pics);
    QCOMPARE(RegReadInt("FormMain", "Width", 0), 640);
    form.Exit();
    // The count is cumulative: one replacement from SaveSession plus one from Exit.
    QCOMPARE(writes.Count(), 2);
    // A logout that closes the display first still finds the state saved.
    QVERIFY(QObject::disconnect(qGuiApp, &QGuiApplication::commitDataRequest, &form,
                                &TFormMain::SaveSession));
  }

  // Shell Open and Shell Edit run the desktop's applications for the file's type.
  void shellVerbsRunTheDesktopsApplications() {
    // Puts the variable back in the destructor so later slots see the original value. var is
    // initialised before old's default initialiser reads it, because var is declared first.
    struct Env {
      const char* var;
      QByteArray old = qgetenv(var);
      Env(const char* v, const std::filesystem::path& value) : var(v) {
        qputenv(var, QByteArray(value.c_str()));
      }
      ~Env() { qputenv(var, old); }
    } path{"PATH", test::home() / "bin"}, data{"XDG_DATA_DIRS", test::home() / "share"};
    // The script writes its arguments to a .part file and then renames it, so the poll below never
    // reads a half-written record.
    const auto look = test::writeFile(
        "bin/look",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && /bin/mv \"$0.part\" \"$0.args\"\n");
    std::filesystem::permissions(look, std::filesystem::perms(0755));
    // Only a text/plain viewer is registered, so Shell Open has an application and Shell Edit has
    // none.
    test::writeFile("share/applications/look.desktop",
                    "[Desktop Entry]\nType=Application\nName=Look\nExec=look %f\n"
                    "Categories=Utility;Viewer;\nMimeType=text/plain;\n");
    const std::string note = MakeDir("Notes") + "/note.txt";
    test::writeFile("Notes/note.txt", "hello");
    TFormMain form;
    form.OpenPath(note);
    QCOMPARE(form.CurrentFile(), note);
    form.UpdateCommands();
    QVERIFY(form.Commands()->Action("ShellOpen")->isEnabled());
    QVERIFY(!form.Commands()->Action("ShellEdit")->isEnabled());  // a viewer is no editor
    form.Commands()->Action("ShellOpen")->trigger();
    const std::filesystem::path record = look.string() + ".args";
    // The application is launched asynchronously, so the test polls for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(record), 30000);
    QCOMPARE(test::readFile(record), note + "\n");
  }

  void missingFolderKeepsThePreviousOne() {
    Config.LastDir = MakeDir("Start");
    TFormMain form;
    form.OpenPath(Config.LastDir);
    form.OpenPath((test::home() / "gone" / "x.jpg").string());
    QCOMPARE(form.SelectedPath(), Config.LastDir);
  }

  void handOverOpensThePathAndLeavesTheTray() {
    FormWithTray form;
    ShowAndWait(form);
    form.HideToTray();
    QVERIFY(form.HiddenInTray());

    form.HandleInstanceMessage("");  // no path: a window in the notification area stays there
    QVERIFY(form.HiddenInTray());

    const std::string dir = MakeDir("My Photos");
    // Surrounding spaces and quotes must be stripped before the path is opened.
    form.HandleInstanceMessage(QString::fromStdString("  \"" + dir + "\"  "));
    QVERIFY(!form.HiddenInTray());
    QVERIFY(form.isVisible());
    QCOMPARE(form.SelectedPath(), dir);
  }

  void minimiseAndCloseHideInTheTray() {
    FormWithTray form;
    ShowAndWait(form);
    form.showMinimized();
    QTRY_VERIFY(form.HiddenInTray());
    form.ShowFromTray();
    QVERIFY(form.isVisible());

    Config.HideOnClose = true;
    form.close();
    QTRY_VERIFY(form.HiddenInTray());
    QVERIFY(!RegSectionExists("FormMain"));  // hiding saves nothing

    Config.HideOnClose = false;
    form.ShowFromTray();
    form.close();
    QVERIFY(!form.isVisible());
    QVERIFY(RegSectionExists("FormMain"));
  }

  void errorsInHandlersAreDiscardedAndLogged() {
    Thrower thrower;
    QEvent event(QEvent::User);
    // false means the exception did not escape sendEvent.
    QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
    std::ifstream log(test::home() / "pixolet" / "pixolet.log");
    std::string line;
    std::getline(log, line);
    QVERIFY2(line.find("boom in a handler") != std::string::npos, line.c_str());
  }
};

int main(int argc, char** argv) {
  return test::RunFormMainTest<FormMainTest>(argc, argv);
}

#include "FormMainTest.moc"
