/*
 * Tests the command-line handling. RunSwitches calls its callback once per recognised switch, in
 * argument order, and returns an exit code, or nullopt when no switch is given. An exception from
 * the callback ends the run with code 1 and writes the switch and message to the error stream.
 * PathArgument turns the first argument into a normalised absolute path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "app/CommandLine.h"
#include "settings/RegStore.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

TEST(CommandLine, SwitchesRunInOrderThenEndTheProgram) {
  std::vector<TSwitch> ran;
  auto record = [&](TSwitch s) { ran.push_back(s); };
  std::ostringstream err;

  // Switch names match whatever their case, and the plain word "folder" is skipped, so the four
  // switches run and the result is 0.
  EXPECT_EQ(RunSwitches({"/INSTALL", "folder", "/uninstall", "/Clear", "/clear"}, err, record), 0);
  EXPECT_EQ(ran, (std::vector<TSwitch>{TSwitch::Install, TSwitch::Uninstall, TSwitch::Clear,
                                       TSwitch::Clear}));

  ran.clear();
  // An absolute path, an empty list, a longer name and a name without the slash are not switches:
  // each returns nullopt and nothing runs.
  EXPECT_EQ(RunSwitches({"/home/ann/Pictures"}, err, record), std::nullopt);
  EXPECT_EQ(RunSwitches({}, err, record), std::nullopt);
  EXPECT_EQ(RunSwitches({"/INSTALLX", "INSTALL"}, err, record), std::nullopt);
  EXPECT_TRUE(ran.empty());
}

TEST(CommandLine, FailingSwitchStopsWithItsReason) {
  std::vector<TSwitch> ran;
  auto failInstall = [&](TSwitch s) {
    ran.push_back(s);
    if (s == TSwitch::Install) throw std::runtime_error("cannot write the registry");
  };
  std::ostringstream err;
  // Once /install throws, /uninstall is never called.
  EXPECT_EQ(RunSwitches({"/clear", "/install", "/uninstall"}, err, failInstall), 1);
  EXPECT_EQ(ran, (std::vector<TSwitch>{TSwitch::Clear, TSwitch::Install}));
  EXPECT_NE(err.str().find("/install failed: cannot write the registry"), std::string::npos);
}

TEST(CommandLine, ClearDeletesTheSixLayoutSections) {
  const char* layout[] = {"Panel Folders",     "Panel Viewer",        "Panel Basket",
                          "Panel Image Tools", "Panel Video Capture", "Dock Sites"};
  for (const char* s : layout) RegWriteBool(s, "Visible", true);
  RegWriteBool("FormMain", "Maximized", false);
  std::ostringstream err;
  // With no callback the switches do their real work; FormMain survives, so /clear removes only
  // the six layout sections.
  EXPECT_EQ(RunSwitches({"/clear"}, err), 0);
  for (const char* s : layout) EXPECT_FALSE(RegSectionExists(s)) << s;
  EXPECT_TRUE(RegSectionExists("FormMain"));
}

TEST(CommandLine, PathArgument) {
  const auto cwd = std::filesystem::current_path();
  EXPECT_EQ(PathArgument({}), "");
  EXPECT_EQ(PathArgument({"  "}), "");
  // Quotes are stripped and later arguments are ignored. A trailing slash is dropped except on the
  // root, and relative paths resolve against the working directory with ".." folded away.
  EXPECT_EQ(PathArgument({"\"/home/ann/My Pictures\"", "/x"}), "/home/ann/My Pictures");
  EXPECT_EQ(PathArgument({"/"}), "/");
  EXPECT_EQ(PathArgument({"/tmp/a/"}), "/tmp/a");
  EXPECT_EQ(PathArgument({"sub/../pic.jpg"}), (cwd / "pic.jpg").string());
  EXPECT_EQ(PathArgument({"."}), cwd.string());
}

}  // namespace
}  // namespace pixolet
