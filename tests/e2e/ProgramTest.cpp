// The programs as a user starts them: switches, single instance, saving at the end.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <thread>

#include "platform/registry/RegText.h"
#include "support/RunProgram.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

fs::path hiveDir() {
  return test::home() / "pixolet";
}

RegKey hive(const char* root) {
  return parseRegText(test::readFile(hiveDir() / (std::string(root) + ".reg")), root);
}

std::string value(const RegKey& tree, const char* key, const char* name) {
  const RegKey* k = tree.find(key);
  const RegValue* v = k ? k->value(name) : nullptr;
  return v ? v->text : "<missing>";
}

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
  ASSERT_TRUE(waitFor(hiveDir() / "PIXOLET-PIXOLET-PIXOLET.socket"));

  auto second = test::run("pixolet", {"\"" + b.string() + "\""});
  EXPECT_EQ(second.exitCode, 0) << second.err;

  ::kill(first.pid, SIGTERM);
  auto done = test::wait(first);
  EXPECT_EQ(done.exitCode, 0) << done.err;
  EXPECT_EQ(value(hive("HKEY_CURRENT_USER"), "Software\\Quillmark\\Pixolet\\Main", "LastDir"),
            b.string());
}

TEST(Program, WithoutADisplayItSaysSo) {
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
  EXPECT_EQ(classes.find(".jpg"), nullptr);
  EXPECT_EQ(classes.find("Pixol.jpg"), nullptr);
  EXPECT_EQ(classes.find("Directory\\Shell\\Pixol"), nullptr);
  EXPECT_NE(classes.find("pngfile\\Shell\\Open\\Command"), nullptr);
}

TEST(Program, FailingSwitchReportsAndExitsNonZero) {
  // The configuration folder is a file: the hive cannot be written.
  const fs::path blocker = test::writeFile("blocker", "");
  auto r = test::run("pixolet", {"/INSTALL"}, {{"PIXOLET_HOME", blocker.string()}});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("/INSTALL failed"), std::string::npos) << r.err;
}

TEST(Program, CliKind) {
  auto r = test::run("pixolet-cli", {"kind", "photo.JPG", "song.mp1", "readme"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "1\tJPEG Image\tphoto.JPG\n0\tMP1 Audio Format\tsong.mp1\n0\tUnknown File\treadme\n");
  EXPECT_EQ(test::run("pixolet-cli", {"nonsense"}).exitCode, 2);
}

}  // namespace
}  // namespace pixolet
