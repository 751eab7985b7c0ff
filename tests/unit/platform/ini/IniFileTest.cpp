#include <gtest/gtest.h>

#include "platform/ini/IniFile.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

TEST(IniFile, KeepsFileOrderCommentsAndUnknownLines) {
  const auto file = test::writeFile("Pixol.ini",
                                    "; options\n[Album]\nLastDir=/a\nMaxWidth = 500\n"
                                    "stray line\n\n[Print]\nLayout=0\n");
  IniFile ini(file);
  EXPECT_EQ(ini.read("album", "maxwidth"), "500");
  ini.write("Album", "MaxWidth", "640");
  ini.write("Album", "Quality", "90");
  ini.write("Convert", "Format", "2");
  EXPECT_EQ(test::readFile(file),
            "; options\n\n[Album]\nLastDir=/a\nMaxWidth=640\nstray line\nQuality=90\n\n"
            "[Print]\nLayout=0\n\n[Convert]\nFormat=2\n");
}

TEST(IniFile, SeesChangesOfAnotherProcessAndMissingFile) {
  const auto file = test::home() / "sub" / "Pixol.ini";
  IniFile a(file), b(file);
  EXPECT_FALSE(a.read("S", "k"));
  b.write("S", "k", "line\nbreak");
  EXPECT_EQ(a.read("S", "K"), "line break");
  EXPECT_TRUE(a.sectionExists("s"));
  a.eraseSection("S");
  EXPECT_FALSE(b.sectionExists("S"));
}

}  // namespace
}  // namespace pixolet
