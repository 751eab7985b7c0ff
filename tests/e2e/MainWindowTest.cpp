// The real main window, offscreen: it opens a folder, lists it, says so in the status bar, and
// keeps its layout for the next start. The window writes each status text to the file named by
// PIXOLET_STATUS_LOG, which is how this test reads the status bar.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/registry/RegText.h"
#include "support/RunProgram.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = test::CorpusDir();

// The last text written to a status panel, or "" when none was.
std::string lastStatus(const fs::path& log, char panel) {
  std::istringstream in(fs::exists(log) ? test::readFile(log) : std::string());
  std::string line, last;
  while (std::getline(in, line))
    if (line.size() > 2 && line[0] == panel && line[1] == '\t') last = line.substr(2);
  return last;
}

bool waitForStatus(const fs::path& log, char panel, const std::string& text) {
  for (int i = 0; i < 1500 && lastStatus(log, panel) != text; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return lastStatus(log, panel) == text;
}

TEST(MainWindow, ListsTheFolderAndKeepsTheLayout) {
  const fs::path folder = test::home() / "photos";
  fs::create_directories(folder);
  for (const char* f : {"jpeg/pillow_hopper.jpg", "bmp/pillow_rgb24.bmp", "bmp/pillow_pal8.bmp"})
    fs::copy_file(kCorpus / f, folder / fs::path(f).filename());
  const fs::path log = test::home() / "status.log";

  auto program = test::start("pixolet", {folder.string()}, {{"PIXOLET_STATUS_LOG", log.string()}});
  // Three pictures and the parent-folder item.
  const bool listed = waitForStatus(log, '0', "  4 files loaded");
  ::kill(program.pid, SIGTERM);
  const auto done = test::wait(program);
  ASSERT_TRUE(listed) << test::readFile(log);
  EXPECT_EQ(done.exitCode, 0) << done.err;
  EXPECT_NE(test::readFile(log).find("0\t  Loading ...\n"), std::string::npos);
  // The folder given without a final "/" is the current file.
  EXPECT_EQ(lastStatus(log, '1'), "  " + folder.string());

  const RegKey user = ParseRegText(
      test::readFile(test::home() / "pixolet" / "HKEY_CURRENT_USER.reg"), "HKEY_CURRENT_USER");
  const RegKey* sites = user.Find("Software\\Quillmark\\Pixolet\\Dock Sites");
  ASSERT_NE(sites, nullptr);
  ASSERT_NE(sites->Value("Right Data"), nullptr);
  EXPECT_FALSE(sites->Value("Right Data")->text.empty());
  const RegKey* folders = user.Find("Software\\Quillmark\\Pixolet\\Panel Folders");
  ASSERT_NE(folders, nullptr);
  ASSERT_NE(folders->Value("Parent"), nullptr);
  EXPECT_EQ(folders->Value("Parent")->dword, 1u);  // the left site

  // "/clear" forgets the layout and ends at once.
  EXPECT_EQ(test::run("pixolet", {"/clear"}).exitCode, 0);
  const RegKey cleared = ParseRegText(
      test::readFile(test::home() / "pixolet" / "HKEY_CURRENT_USER.reg"), "HKEY_CURRENT_USER");
  const RegKey* gone = cleared.Find("Software\\Quillmark\\Pixolet\\Dock Sites");
  EXPECT_TRUE(gone == nullptr || gone->Value("Right Data") == nullptr);
}

}  // namespace
}  // namespace pixolet
