// Other applications for the Shell Open and Shell Edit verbs: desktop entries, their Exec lines,
// the MIME association lists, over a desktop laid out below the test's home.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/DesktopExport.h"
#include "platform/desktop/MimeApps.h"
#include "platform/paths/Paths.h"
#include "support/TestHome.h"

namespace pixolet::desktop {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The id, file, name and icon set here are the values that %k, %c and %i expand to in the cases
// below.
TDesktopApp App(const std::string& exec) {
  TDesktopApp app;
  app.id = "viewer.desktop";
  app.file = "/apps/viewer.desktop";
  app.name = "Viewer";
  app.icon = "viewer-icon";
  app.exec = exec;
  return app;
}

TEST(DesktopEntry, ExecLinesBecomeArgumentLists) {
  // The space and the $(...) in the name show that no shell ever reads it. uri is the same path
  // with the space, $ and parentheses percent-encoded, as %u and %U give it.
  const std::string file = "/p/a b $(touch x).jpg";
  const std::string uri = "file:///p/a%20b%20%24%28touch%20x%29.jpg";
  const struct {
    const char* exec;
    Args args;
  } cases[] = {
      {"viewer %f", {"viewer", file}},
      {"viewer %F", {"viewer", file}},
      {"viewer %u", {"viewer", uri}},
      {"viewer --name=%c %U", {"viewer", "--name=Viewer", uri}},
      {"viewer %i %f", {"viewer", "--icon", "viewer-icon", file}},
      {"viewer %k", {"viewer", "/apps/viewer.desktop", file}},  // no file named: appended
      {"viewer", {"viewer", file}},
      {"  viewer\t-x   %f ", {"viewer", "-x", file}},
      {"\"/opt/my viewer/run\" -t \"a \\\"q\\\" \\$ \\\\ \\` b\" %f",
       {"/opt/my viewer/run", "-t", "a \"q\" $ \\ ` b", file}},
      {"viewer 100%% %d %n %f", {"viewer", "100%", file}},
      {"viewer \"\" %f", {"viewer", "", file}},
      {"sh -c \"echo %f\"", {"sh", "-c", "echo %f", file}},  // no code inside quotes
      {"viewer --file=%f", {"viewer", "--file=" + file}},
  };
  // In the cases, %f and %F both give the local path and %u gives the URI. %i becomes two words,
  // "--icon" and the icon. %d and %n are dropped, and %% gives one %. A quoted "" stays as an
  // empty argument. A code inside quotes stays literal, so the file is appended as if no file code
  // were present.
  for (const auto& c : cases) EXPECT_EQ(ExecArguments(App(c.exec), file), c.args) << c.exec;
  // Each of these gives nullopt: an unclosed quote, an unknown code, a trailing %, an empty
  // program name, and an empty line.
  for (const char* broken : {"viewer \"open", "viewer %z", "viewer %", "\"\" %f", ""})
    EXPECT_FALSE(ExecArguments(App(broken), file).has_value()) << broken;
  TDesktopApp noIcon = App("viewer %i %f");
  noIcon.icon.clear();
  // With no icon, %i vanishes entirely instead of leaving "--icon" behind.
  EXPECT_EQ(ExecArguments(noIcon, file), (Args{"viewer", file}));
}

// What we write into our own entries reads back as the same arguments.
TEST(DesktopEntry, OwnExecQuotingReadsBack) {
  for (const char* arg : {"/usr/bin/pixolet", "/opt/My Apps/pixolet", "/opt/a$b", "/opt/say \"hi\"",
                          "/opt/back\\slash", "/opt/100%", "/opt/it's", "/opt/tab\there"}) {
    // UnescapeDesktopString undoes the string-level escaping of the desktop-entry format, as
    // reading the file would. ExecArguments must then give back exactly the original argument,
    // including a tab.
    const TDesktopApp app = App(UnescapeDesktopString(DesktopExecArg(arg) + " %f"));
    EXPECT_EQ(ExecArguments(app, "/x y"), (Args{arg, "/x y"})) << arg;
  }
}

TEST(DesktopEntry, ReadsTheMainGroup) {
  // The file covers several reading rules. Only the [Desktop Entry] group is read. \s decodes to a
  // space, a localised Name[de] is ignored, and spaces around = are trimmed. \; inside a list is
  // kept as a literal semicolon. A list without a trailing ; still yields its last item.
  const fs::path file = test::writeFile("e/paint.desktop",
                                        "# comment\n"
                                        "[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Paint\\sIt\n"
                                        "Name[de]=Malen\n"
                                        "Exec = paint %U\n"
                                        "Icon=paint\n"
                                        "Categories=Graphics;2DGraphics;A\\;B;\n"
                                        "MimeType=image/png;image/x-tga\n"
                                        "Terminal=false\n"
                                        "\n"
                                        "[Desktop Action New]\n"
                                        "Exec=other\n"
                                        "Name=Other\n");
  const auto app = ReadDesktopEntry(file, "paint.desktop");
  ASSERT_TRUE(app);
  EXPECT_EQ(app->id, "paint.desktop");
  EXPECT_EQ(app->name, "Paint It");
  EXPECT_EQ(app->exec, "paint %U");
  EXPECT_EQ(app->icon, "paint");
  EXPECT_EQ(app->categories, (Args{"Graphics", "2DGraphics", "A;B"}));
  EXPECT_EQ(app->mimeTypes, (Args{"image/png", "image/x-tga"}));
  EXPECT_FALSE(app->terminal);
  EXPECT_FALSE(app->hidden);
  // Graphics and 2DGraphics without a Viewer category are enough to count as an editor.
  EXPECT_TRUE(IsEditor(*app));

  const struct {
    const char* text;
    bool hidden;
  } unusable[] = {
      {"[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n", true},
      {"[Desktop Entry]\nType=Link\nURL=http://x\n", true},
      {"[Desktop Entry]\nType=Application\nName=No program\n", true},
      {"[Desktop Entry]\nType=Application\nExec=x\n", false},
  };
  // These entries are still returned, but Hidden=true, a Type other than Application, or a missing
  // Exec each mark them hidden.
  for (const auto& u : unusable) {
    const auto e = ReadDesktopEntry(test::writeFile("e/u.desktop", u.text), "u.desktop");
    ASSERT_TRUE(e) << u.text;
    EXPECT_EQ(e->hidden, u.hidden) << u.text;
  }
  // A file with no [Desktop Entry] group gives no entry, and so does a missing file on the next
  // line.
  EXPECT_FALSE(ReadDesktopEntry(test::writeFile("e/none.desktop", "Exec=x\n"), "none.desktop"));
  EXPECT_FALSE(ReadDesktopEntry(test::home() / "e" / "missing.desktop", "missing.desktop"));
}

TEST(DesktopEntry, EditorsAreEditingProgramsThatAreNoViewers) {
  const struct {
    const char* categories;
    bool editor;
  } cases[] = {
      {"Graphics;2DGraphics;RasterGraphics;GTK;", true},
      {"GNOME;GTK;Graphics;2DGraphics;RasterGraphics;Viewer;", false},
      {"Graphics;VectorGraphics;", true},
      {"GNOME;GTK;Utility;TextEditor;", true},
      {"Audio;AudioVideo;AudioVideoEditing;", true},
      {"AudioVideo;Player;AudioVideoEditing;", false},
      {"Graphics;Photography;", false},
      {"", false},
  };
  for (const auto& c : cases) {
    TDesktopApp app;
    std::string rest = c.categories;
    // Only text followed by ';' is pushed, so the empty case yields no categories at all; every
    // other case ends with ';'.
    for (size_t semi; (semi = rest.find(';')) != std::string::npos; rest.erase(0, semi + 1))
      app.categories.push_back(rest.substr(0, semi));
    EXPECT_EQ(IsEditor(app), c.editor) << c.categories;
  }
}

// A desktop below the test's home: two system data folders, a system configuration folder and
// programs of our own in PATH.
class MimeApps : public ::testing::Test {
 protected:
  // Each variable's old value is saved, or nullopt if it was unset, so TearDown can unset the ones
  // that were absent instead of leaving them empty.
  void SetUp() override {
    for (const char* var : {"PATH", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"}) {
      const char* v = std::getenv(var);
      saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
    }
    const fs::path h = test::home();
    ::setenv("PATH", (h / "bin").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", ((h / "share1").string() + ":" + (h / "share2").string()).c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (h / "etc-xdg").c_str(), 1);
    ::setenv("XDG_CURRENT_DESKTOP", "Test:Other", 1);
  }
  void TearDown() override {
    for (const auto& [var, value] : saved_)
      value ? ::setenv(var.c_str(), value->c_str(), 1) : ::unsetenv(var.c_str());
  }

  // An executable that writes its arguments, one a line, to "<its path>.args" (whole, once
  // there).
  static fs::path Program(const std::string& name) {
    // The script writes to "<path>.part" and then renames that file to "<path>.args", so a reader
    // polling for .args never sees a partial record.
    const fs::path p = test::writeFile(
        "bin/" + name,
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && /bin/mv \"$0.part\" \"$0.args\"\n");
    fs::permissions(p, fs::perms(0755));
    return p;
  }
  static void Entry(const std::string& relative, const std::string& keys) {
    // Name comes from the file's stem, so every entry has the Name key that ReadDesktopEntry
    // otherwise lacks.
    test::writeFile(relative, "[Desktop Entry]\nType=Application\nName=" +
                                  fs::path(relative).stem().string() + "\n" + keys);
  }
  static Args Ids(const std::vector<TDesktopApp>& apps) {
    Args ids;
    for (const auto& a : apps) ids.push_back(a.id);
    return ids;
  }
  // The desktop the tables below describe.
  static void MakeDesktop() {
    for (const char* p : {"gimp", "eog", "gwenview", "gedit", "vim", "pixolet"}) Program(p);
    Entry("data/applications/gimp.desktop",
          "Exec=gimp %U\nCategories=Graphics;2DGraphics;RasterGraphics;\n"
          "MimeType=image/png;image/jpeg;\n");
    Entry("data/applications/pixolet.desktop",
          "Exec=pixolet %f\nCategories=Graphics;Viewer;\nMimeType=image/png;image/jpeg;\n");
    // This entry runs the test binary itself, via paths::ExecutablePath in quotes; the verb lookup
    // is expected to leave it out as "this program".
    Entry("data/applications/pixolet-copy.desktop",
          "Exec=\"" + paths::ExecutablePath().string() + "\" %f\nMimeType=image/gif;\n");
    Entry("share1/applications/eog.desktop",
          "Exec=eog %U\nCategories=Graphics;Viewer;RasterGraphics;\n"
          "MimeType=image/png;image/jpeg;image/x-tga;\n");
    // The subfolder becomes part of the id, giving kde-gwenview.desktop, which is the id the
    // user's mimeapps.list names as the PNG default.
    Entry("share1/applications/kde/gwenview.desktop",
          "Exec=gwenview %U\nCategories=Graphics;Viewer;\nMimeType=image/png;\n");
    // not-installed is absent from PATH, so this entry never appears in any list.
    Entry("share1/applications/broken.desktop", "Exec=not-installed %f\nMimeType=image/png;\n");
    Entry("share1/applications/gedit.desktop",
          "Exec=gedit %U\nCategories=Utility;TextEditor;\nMimeType=text/plain;\n");
    Entry("share1/applications/vim.desktop",
          "Exec=vim %F\nTerminal=true\nCategories=Utility;TextEditor;\nMimeType=text/plain;\n");
    // Hidden in share1 masks share2's old.desktop, so old.desktop never shows for png or gif.
    // Likewise share1's eog.desktop hides share2's, so eog is not offered for gif.
    Entry("share1/applications/old.desktop", "Exec=eog\nHidden=true\n");
    Entry("share2/applications/eog.desktop", "Exec=eog %U\nMimeType=image/gif;\n");
    Entry("share2/applications/old.desktop", "Exec=eog %f\nMimeType=image/png;image/gif;\n");
    // x-nfo inherits text/plain's applications (gedit, vim), and image/x-png is an alias of
    // image/png.
    test::writeFile("share1/mime/subclasses", "text/x-nfo text/plain\n");
    test::writeFile("share1/mime/aliases", "image/x-png image/png\n");
    // The *.C glob carries the cs flag, so it matches only upper case; *.[ab] is a pattern, not a
    // plain extension.
    test::writeFile("share1/mime/globs2",
                    "# comment\n50:image/png:*.png\n50:text/x-nfo:*.nfo\n"
                    "50:text/x-csrc:*.c\n50:text/x-c++src:*.C:cs\n40:text/x-kind:*.[ab]\n");
    // The first default is not installed, so the first installed one, kde-gwenview, wins. The
    // Removed entry here strips eog from jpeg, overriding the jpeg default in the system list.
    test::writeFile("config/mimeapps.list",
                    "[Default Applications]\nimage/png=not-there.desktop;kde-gwenview.desktop;\n"
                    "[Removed Associations]\nimage/jpeg=eog.desktop;\n");
    test::writeFile("etc-xdg/test-mimeapps.list",
                    "[Default Applications]\nimage/jpeg=eog.desktop\n"
                    "[Added Associations]\ntext/x-nfo=eog.desktop;\n");
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(MimeApps, PreferenceOrderOfTheApplications) {
  MakeDesktop();
  const struct {
    const char* mime;
    Args ids;
  } cases[] = {
      // The first installed default, then the folders' entries in order of precedence; an
      // entry hidden above masks its namesake below.
      {"image/png", {"kde-gwenview.desktop", "gimp.desktop", "pixolet.desktop", "eog.desktop"}},
      {"IMAGE/X-PNG", {"kde-gwenview.desktop", "gimp.desktop", "pixolet.desktop", "eog.desktop"}},
      // Removed above: no default and no association.
      {"image/jpeg", {"gimp.desktop", "pixolet.desktop"}},
      // The entry of a higher folder is the one that counts.
      {"image/gif", {"pixolet-copy.desktop"}},
      // Added, then the parent type's applications.
      {"text/x-nfo", {"eog.desktop", "gedit.desktop", "vim.desktop"}},
      {"image/x-tga", {"eog.desktop"}},
      {"application/x-nothing", {}},
  };
  // The upper-case alias query gives the same list as image/png, so both case and aliases are
  // resolved before lookup.
  for (const auto& c : cases) EXPECT_EQ(Ids(ApplicationsFor(c.mime)), c.ids) << c.mime;
}

TEST_F(MimeApps, VerbsLeavePixoletAndTerminalsOut) {
  MakeDesktop();
  const struct {
    const char* ext;
    const char* open;
    const char* edit;
  } cases[] = {
      {".png", "kde-gwenview.desktop", "gimp.desktop"},
      {".PNG", "kde-gwenview.desktop", "gimp.desktop"},
      {".jpg", "gimp.desktop", "gimp.desktop"},  // our table's type; Pixolet left out
      {".gif", "", ""},                          // only an entry running this program
      {".nfo", "eog.desktop", "gedit.desktop"},  // vim needs a terminal
      {".tga", "eog.desktop", ""},
      {".xyz", "", ""},
  };
  // jpg: eog is removed and Pixolet is left out, so gimp takes both verbs. nfo: eog opens and vim
  // is skipped, so gedit edits. tga: eog is a viewer, so nothing can edit.
  for (const auto& c : cases) {
    const TDesktopVerbs v = DesktopVerbsForExtension(c.ext);
    EXPECT_EQ(v.open ? v.open->id : "", c.open) << c.ext;
    EXPECT_EQ(v.edit ? v.edit->id : "", c.edit) << c.ext;
  }
  EXPECT_EQ(MimeTypesOfExtension(".c"), Args{"text/x-csrc"});
  // With the case-sensitive glob, ".c" matches only *.c, while ".C" matches both, with the C++
  // type first.
  EXPECT_EQ(MimeTypesOfExtension(".C"), (Args{"text/x-c++src", "text/x-csrc"}));
  EXPECT_EQ(MimeTypesOfExtension(".a"), Args{});  // not a plain extension glob
}

TEST_F(MimeApps, ChangesOfTheDesktopAreSeen) {
  MakeDesktop();
  EXPECT_EQ(Ids(ApplicationsFor("image/png")).front(), "kde-gwenview.desktop");
  // A rewritten mimeapps.list is expected to be seen at the very next lookup.
  test::writeFile("config/mimeapps.list", "[Default Applications]\nimage/png=eog.desktop;\n");
  EXPECT_EQ(Ids(ApplicationsFor("image/png")).front(), "eog.desktop");
  Entry("data/applications/krita.desktop",
        "Exec=gimp\nCategories=Graphics;RasterGraphics;\nMimeType=image/x-tga;\n");
  // As on a desktop, where the next look comes later than the clock's next tick.
  const fs::path apps = test::home() / "data" / "applications";
  // The new krita entry is expected to be found only because its folder's modification time
  // changed.
  fs::last_write_time(apps, fs::last_write_time(apps) + std::chrono::seconds(1));
  // krita runs the installed gimp and has RasterGraphics without Viewer, so it becomes the tga
  // editor.
  EXPECT_EQ(DesktopVerbsForExtension(".tga").edit->id, "krita.desktop");
  ::setenv("XDG_DATA_DIRS", (test::home() / "share2").c_str(), 1);
  // With share1 gone, eog.desktop and its tga type drop out, so a change of XDG_DATA_DIRS is also
  // picked up.
  EXPECT_EQ(Ids(ApplicationsFor("image/x-tga")), Args{"krita.desktop"});
}

TEST_F(MimeApps, LaunchPassesTheFileAsOneArgument) {
  MakeDesktop();
  const fs::path gimp = test::home() / "bin" / "gimp";
  // The space, the semicolon, the $(touch pwned) and the quotes would all be acted on if a shell
  // read the name.
  const std::string file = (test::home() / "a b; $(touch pwned) 'q'.png").string();
  const auto verbs = DesktopVerbsForExtension(".png");
  ASSERT_TRUE(verbs.edit);
  // gimp's Exec uses %U, so the record should hold the file's URI followed by printf's newline.
  ASSERT_TRUE(LaunchApplication(*verbs.edit, file));
  // The program runs on its own; its record appears when it has run.
  const fs::path record = gimp.string() + ".args";
  // The loop polls for up to 3000 × 10 ms, about 30 seconds, because the launched program runs
  // detached.
  for (int i = 0; i < 3000 && !fs::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(test::readFile(record), FileUri(file) + "\n");
  // No pwned file shows that no shell ran the command line.
  EXPECT_FALSE(fs::exists(test::home() / "pwned"));
  TDesktopApp missing = *verbs.edit;
  missing.exec = "not-installed %f";
  // An Exec whose program is not on PATH makes LaunchApplication report failure.
  EXPECT_FALSE(LaunchApplication(missing, file));
}

}  // namespace
}  // namespace pixolet::desktop
