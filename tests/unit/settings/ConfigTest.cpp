/*
 * Tests the settings layer: LoadConfig fills a TConfig from the registry store, SaveConfig writes
 * it back, and the IniStore functions keep typed values in a separate ini file. Stored text is
 * also read directly to pin down its format.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/RegText.h"
#include "settings/Config.h"
#include "settings/IniStore.h"
#include "settings/RegStore.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

TEST(Config, EmptyRegistryGivesTheDefaults) {
  test::writeFile("home/Pictures/.keep", "");
  TConfig c;
  // Off-default values are set first, so the checks prove that LoadConfig overwrites them.
  c.ThumbWidth = 1;
  c.ShowHiddenFiles = true;
  LoadConfig(c);
  EXPECT_EQ(c.ThumbWidth, 100);
  EXPECT_EQ(c.ThumbHeight, 100);
  EXPECT_EQ(c.ThumbSpace, 5);
  EXPECT_TRUE(c.ShrinkIfLarger);
  EXPECT_FALSE(c.ShowHiddenFiles);  // dot-files are the hidden files here
  EXPECT_EQ(c.LangCode, "en");
  EXPECT_EQ(c.AWImgDir, (test::home() / "home" / "Pictures").string());
  EXPECT_EQ(c.TreeViewColor, -16777211);
  EXPECT_EQ(c.SlideEffectSel, TIntArr{0});
  EXPECT_EQ(c.DuplicateAction, 1);
}

TEST(Config, PicturesFolderFromUserDirs) {
  // $HOME in the user-dirs entry is expanded, and the folder it names overrides the Pictures
  // default.
  test::writeFile("config/user-dirs.dirs", "# xdg\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(TConfig::Defaults().AWImgDir, (test::home() / "home" / "Bilder").string());
}

TEST(Config, SaveThenLoadRoundTripsEveryField) {
  TConfig c = TConfig::Defaults();
  c.LastDir = "/home/ann/Photos \"2024\"";
  c.LastAction = 3;
  c.HideOnClose = true;
  c.ThumbWidth = 160;
  c.ViewerColor = 0x00FF8040;
  c.SlideEffectSel = {1, 5, 12};
  c.WFont = "DejaVu Sans";
  SaveConfig(c);

  // Lists are stored comma-joined and true as -1.
  EXPECT_EQ(RegReadStr("Slideshow", "EffectSel", ""), "1,5,12");
  EXPECT_EQ(RegReadStr("Main", "HideOnClose", ""), "-1");
  EXPECT_EQ(RegReadStr("Editors", "Image", "none"), "none");  // empty text reads as default

  // A bare TConfig, so every checked value must come from the store.
  TConfig back;
  LoadConfig(back);
  EXPECT_EQ(back.LastDir, c.LastDir);
  EXPECT_EQ(back.LastAction, 3);
  EXPECT_TRUE(back.HideOnClose);
  EXPECT_EQ(back.ThumbWidth, 160);
  EXPECT_EQ(back.ViewerColor, 0x00FF8040);
  EXPECT_EQ(back.SlideEffectSel, (TIntArr{1, 5, 12}));
  EXPECT_EQ(back.WFont, "DejaVu Sans");
}

TEST(Config, StoredOddities) {
  RegWriteInt("Main", "LastAction", -3);
  RegWriteStr("Slideshow", "EffectSel", " 3 ,,7,x");
  RegWriteStr("Main", "ThumbWidth", "wide");
  testing::internal::CaptureStderr();
  TConfig c;
  LoadConfig(c);
  testing::internal::GetCapturedStderr();
  // A negative LastAction is reset to 0.
  EXPECT_EQ(c.LastAction, 0);
  // Spaces are trimmed and the empty item is dropped, while x becomes 0: " 3 ,,7,x" gives {3, 7,
  // 0}.
  EXPECT_EQ(c.SlideEffectSel, (TIntArr{3, 7, 0}));
  // Unparseable integer text falls back to the default 100.
  EXPECT_EQ(c.ThumbWidth, 100);
  EXPECT_EQ(FormatEffectSel(ParseEffectSel("")), "0");
}

// A kill at any moment of the save leaves a hive that loads: the old one or the new one.
TEST(Config, KilledDuringSaveLeavesALoadableHive) {
  TConfig c = TConfig::Defaults();
  SaveConfig(c);
  for (int delayUs : {0, 50, 200, 500, 1000, 3000}) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child saves forever, with LastDir cycling from 1000 to 5999 characters so the file size
    // keeps changing; only SIGKILL ends it.
    if (child == 0) {
      TConfig big = TConfig::Defaults();
      for (int i = 0;; ++i) {
        big.LastDir = std::string(static_cast<size_t>(1000 + i % 5000), 'x');
        SaveConfig(big);
      }
    }
    ::usleep(static_cast<useconds_t>(delayUs));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const auto file = test::home() / "pixolet" / "HKEY_CURRENT_USER.reg";
    // A throw here would mean a partly written hive was left behind.
    EXPECT_NO_THROW(ParseRegText(test::readFile(file), "HKEY_CURRENT_USER")) << delayUs;
  }
}

TEST(IniStore, TypesDefaultsAndReset) {
  EXPECT_EQ(IniReadInt("Album", "MaxWidth", 500), 500);
  IniWriteInt("Album", "MaxWidth", 640);
  IniWriteBool("Album", "Resample", false);
  IniWriteStr("Print", "MarginTop", IniFloatText(1.5));
  IniWriteStr("Print", "MarginLeft", "wide");
  // Section and key names are matched without case.
  EXPECT_EQ(IniReadInt("album", "maxwidth", 500), 640);
  EXPECT_FALSE(IniReadBool("Album", "Resample", true));
  EXPECT_EQ(IniReadStr("Album", "Resample", ""), "0");
  EXPECT_DOUBLE_EQ(IniReadFloat("Print", "MarginTop", 1.0), 1.5);
  // Non-numeric text gives the default.
  EXPECT_DOUBLE_EQ(IniReadFloat("Print", "MarginLeft", 1.0), 1.0);

  // With the file removed, reads see no stored value.
  std::filesystem::remove(test::home() / "pixolet" / "Pixol.ini");
  EXPECT_EQ(IniReadInt("Album", "MaxWidth", 500), 500);
}

}  // namespace
}  // namespace pixolet
