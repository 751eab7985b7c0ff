/*
 * Checks IniFile. Section and key lookups ignore case. Writes keep the file's order, its comments
 * and the lines it does not understand. Two objects on one path see each other's writes, and a
 * missing file reads as empty.
 */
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
  EXPECT_EQ(ini.Read("album", "maxwidth"), "500");
  ini.Write("Album", "MaxWidth", "640");
  ini.Write("Album", "Quality", "90");
  ini.Write("Convert", "Format", "2");
  // In the expected text, a blank line appears before each section header, spaces around "=" are
  // dropped from the rewritten line, the new key goes at the end of its section after the stray
  // line, and the new section goes at the end of the file.
  EXPECT_EQ(test::readFile(file),
            "; options\n\n[Album]\nLastDir=/a\nMaxWidth=640\nstray line\nQuality=90\n\n"
            "[Print]\nLayout=0\n\n[Convert]\nFormat=2\n");
}

TEST(IniFile, SeesChangesOfAnotherProcessAndMissingFile) {
  // The sub folder does not exist yet: reading gives no value instead of failing, and the later
  // write still reaches the file.
  const auto file = test::home() / "sub" / "Pixol.ini";
  IniFile a(file), b(file);
  EXPECT_FALSE(a.Read("S", "k"));
  // A line break in a value is stored as a space, so it reads back as "line break".
  b.Write("S", "k", "line\nbreak");
  EXPECT_EQ(a.Read("S", "K"), "line break");
  EXPECT_TRUE(a.SectionExists("s"));
  a.EraseSection("S");
  EXPECT_FALSE(b.SectionExists("S"));
}

}  // namespace
}  // namespace pixolet
