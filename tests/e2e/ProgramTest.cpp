// The programs as a user starts them: switches, single instance, saving at the end.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/registry/RegText.h"
#include "support/RunProgram.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

// The folder under the test home where the programs keep their registry hives as .reg files.
fs::path hiveDir() {
  return test::home() / "pixolet";
}

RegKey hive(const char* root) {
  return ParseRegText(test::readFile(hiveDir() / (std::string(root) + ".reg")), root);
}

// Returns the text of a named value, or "<missing>" when either the key or the value is absent, so
// a failed comparison shows the gap. The name "" selects the default value written as "@".
std::string value(const RegKey& tree, const char* key, const char* name) {
  const RegKey* k = tree.Find(key);
  const RegValue* v = k ? k->Value(name) : nullptr;
  return v ? v->text : "<missing>";
}

// Polls every 20 ms, at most 500 times (about 10 seconds), and reports whether the path exists at
// the end.
bool waitFor(const fs::path& p) {
  for (int i = 0; i < 500 && !fs::exists(p); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return fs::exists(p);
}

TEST(Program, SecondStartHandsTheFolderOverAndTheFirstSavesOnTerm) {
  const fs::path a = test::home() / "A", b = test::home() / "B with blanks";
  fs::create_directories(a);
  fs::create_directories(b);
  auto first = test::start("pixolet", {a.string()});
  // The socket file marks the first instance as ready to take hand-overs; starting the second
  // before it appears would not test the hand-over.
  ASSERT_TRUE(waitFor(hiveDir() / "PIXOLET-PIXOLET-PIXOLET.socket"));

  // The folder has blanks in it and is passed wrapped in literal quotes. LastDir, saved by the
  // first instance on SIGTERM, must be B, so the second start reached the first instance.
  auto second = test::run("pixolet", {"\"" + b.string() + "\""});
  EXPECT_EQ(second.exitCode, 0) << second.err;

  ::kill(first.pid, SIGTERM);
  auto done = test::wait(first);
  EXPECT_EQ(done.exitCode, 0) << done.err;
  EXPECT_EQ(value(hive("HKEY_CURRENT_USER"), "Software\\Quillmark\\Pixolet\\Main", "LastDir"),
            b.string());
}

TEST(Program, WithoutADisplayItSaysSo) {
  // std::nullopt unsets each variable, so no display platform is left to find.
  auto r = test::run("pixolet", {},
                     {{"QT_QPA_PLATFORM", std::nullopt},
                      {"DISPLAY", std::nullopt},
                      {"WAYLAND_DISPLAY", std::nullopt}});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no graphical display"), std::string::npos) << r.err;
}

TEST(Program, InstallThenUninstallGivesAssociationsBack) {
  // .png belongs to another program before; .jpg to nobody.
  test::writeFile("pixolet/HKEY_CLASSES_ROOT.reg",
                  "Windows Registry Editor Version 5.00\n\n"
                  "[HKEY_CLASSES_ROOT\\.png]\n@=\"pngfile\"\n\n"
                  "[HKEY_CLASSES_ROOT\\pngfile\\Shell\\Open\\Command]\n@=\"viewer %1\"\n");
  auto r = test::run("pixolet", {"/install", "/UNINSTALL"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const RegKey classes = hive("HKEY_CLASSES_ROOT");
  EXPECT_EQ(value(classes, ".png", ""), "pngfile");
  EXPECT_EQ(classes.Find(".jpg"), nullptr);
  EXPECT_EQ(classes.Find("Pixol.jpg"), nullptr);
  EXPECT_EQ(classes.Find("Directory\\Shell\\Pixol"), nullptr);
  EXPECT_NE(classes.Find("pngfile\\Shell\\Open\\Command"), nullptr);
}

TEST(Program, FailingSwitchReportsAndExitsNonZero) {
  // The configuration folder is a file: the hive cannot be written.
  const fs::path blocker = test::writeFile("blocker", "");
  // PIXOLET_HOME names a regular file, so no hive folder can be made under it.
  auto r = test::run("pixolet", {"/INSTALL"}, {{"PIXOLET_HOME", blocker.string()}});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("/INSTALL failed"), std::string::npos) << r.err;
}

TEST(Program, CliKind) {
  auto r = test::run("pixolet-cli", {"kind", "photo.JPG", "song.mp1", "readme"});
  EXPECT_EQ(r.exitCode, 0);
  // Each output line has a flag, a kind name and the name as given, separated by tabs; the
  // upper-case .JPG still counts as a JPEG image.
  EXPECT_EQ(r.out,
            "1\tJPEG Image\tphoto.JPG\n0\tMP1 Audio Format\tsong.mp1\n0\tUnknown File\treadme\n");
  EXPECT_EQ(test::run("pixolet-cli", {"nonsense"}).exitCode, 2);
}

const fs::path kCorpus = test::CorpusDir();

// JPEG 2000 is read by the plug-ins beside the program; the same program alone cannot.
TEST(Program, CliDecodesThroughThePlugInsBesideIt) {
  const fs::path jp2 = kCorpus / "jp2" / "pillow_00r0_gray_l.jp2";
  ASSERT_TRUE(fs::exists(jp2));
  // Writing the placeholder creates the out folder, which is the parent path taken here.
  const fs::path out = test::writeFile("out/placeholder", "").parent_path();
  auto r = test::run("pixolet-cli", {"decode", jp2.string(), (out / "a.png").string()});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_GT(fs::file_size(out / "a.png"), 8u);

  // A copy of the program alone in a fresh folder has no plug-ins beside it. It is run through the
  // shell with stderr sent to a file, and it must fail.
  const fs::path alone = out / "alone";
  fs::create_directories(alone);
  fs::copy_file(test::binPath("pixolet-cli"), alone / "pixolet-cli");
  const std::string command = (alone / "pixolet-cli").string() + " decode '" + jp2.string() +
                              "' '" + (out / "b.png").string() + "' 2>" +
                              (out / "err.txt").string();
  EXPECT_NE(std::system(command.c_str()), 0);
  std::ifstream errText(out / "err.txt");
  const std::string err((std::istreambuf_iterator<char>(errText)), {});
  EXPECT_NE(err.find("Unsupported file format"), std::string::npos) << err;
}

// The second run over the same folder takes every thumbnail from the store.
TEST(Program, CliThumbsReusesTheStore) {
  // notes.txt is not a picture, so the run counts 3 files, not 4.
  const fs::path folder = test::writeFile("photos/notes.txt", "x").parent_path();
  for (const char* f : {"jpeg/pillow_hopper.jpg", "bmp/pillow_rgb24.bmp", "bmp/pillow_pal8.bmp"})
    fs::copy_file(kCorpus / f, folder / fs::path(f).filename());
  auto first = test::run("pixolet-cli", {"thumbs", folder.string(), "--size", "64x48"});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("files\t3\nmade\t3\nreused\t0\nfailed\t0"), std::string::npos)
      << first.out;
  // The same folder and the same --size make the second run reuse all three stored thumbnails.
  auto second = test::run("pixolet-cli", {"thumbs", folder.string(), "--size", "64x48"});
  EXPECT_NE(second.out.find("made\t0\nreused\t3"), std::string::npos) << second.out;
  auto thumb = test::run("pixolet-cli", {"thumb", (folder / "pillow_rgb24.bmp").string(),
                                         (folder / "t.bmp").string(), "--size", "64x48"});
  EXPECT_EQ(thumb.exitCode, 0) << thumb.err;
  EXPECT_TRUE(fs::exists(folder / "t.bmp"));
}

// The folder is stored as the view names it: a relative path typed with "." and ".." parts
// finds the same rows as the absolute one. A folder that is not there is an error.
TEST(Program, CliThumbsStoresTheFolderAsTheViewNamesIt) {
  const fs::path folder = test::home() / "photos";
  fs::create_directories(folder);
  fs::copy_file(kCorpus / "bmp/pillow_rgb24.bmp", folder / "a.bmp");
  const fs::path cwd = fs::current_path();
  // The relative path resolves against the test home. The working folder is put back right after
  // the run and before any check.
  fs::current_path(test::home());
  auto relative = test::run("pixolet-cli", {"thumbs", "photos/../photos/./", "--size", "64x48"});
  fs::current_path(cwd);
  EXPECT_EQ(relative.exitCode, 0) << relative.err;
  EXPECT_NE(relative.out.find("made\t1\n"), std::string::npos) << relative.out;
  // The absolute path reuses the row stored by the relative run, so both names were stored alike.
  auto absolute = test::run("pixolet-cli", {"thumbs", folder.string(), "--size", "64x48"});
  EXPECT_NE(absolute.out.find("made\t0\nreused\t1\n"), std::string::npos) << absolute.out;

  // A missing folder gives a non-zero exit, an error naming the folder, and nothing on stdout.
  auto missing = test::run("pixolet-cli", {"thumbs", (test::home() / "nowhere").string()});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("nowhere"), std::string::npos) << missing.err;
  EXPECT_TRUE(missing.out.empty()) << missing.out;
}

}  // namespace
}  // namespace pixolet
