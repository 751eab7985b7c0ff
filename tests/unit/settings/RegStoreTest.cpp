/*
 * Tests the settings store under kRegBase: typed writers, readers that fall back to a default, the
 * value type chosen for new values and kept for existing ones, section presence, and a family
 * number taken from a stored product name. ReadRegValueText gives a value's type and text, or
 * REG_NONE when it is absent.
 */
#include <gtest/gtest.h>

#include "settings/RegStore.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

// Built by appending: GCC 12 warns falsely on operator+ of these strings (its bug 105651).
std::string KeyOf(const char* section) {
  std::string key(kRegBase);
  key.append(section);
  return key;
}

std::string path(const char* section, const char* name) {
  // A value path is the section key, a backslash, then the value name.
  return KeyOf(section).append("\\").append(name);
}

TEST(RegStore, WritersChooseTypesForNewValues) {
  // New integers become REG_DWORD; strings and booleans become REG_SZ, with true as -1 and false
  // as 0.
  RegWriteInt("Main", "Int", -16777211);
  RegWriteStr("Main", "Str", "text");
  RegWriteBool("Main", "BoolT", true);
  RegWriteBool("Main", "BoolF", false);
  RegWriteFloat("Main", "Float", 0.5);

  const struct {
    const char* name;
    uint32_t type;
    std::string text;
  } expected[] = {{"Int", REG_DWORD, "-16777211"},
                  {"Str", REG_SZ, "text"},
                  {"BoolT", REG_SZ, "-1"},
                  {"BoolF", REG_SZ, "0"}};
  for (const auto& e : expected) {
    auto v = ReadRegValueText(HKey::CurrentUser, path("Main", e.name));
    EXPECT_EQ(v.type, e.type) << e.name;
    EXPECT_EQ(v.text, e.text) << e.name;
  }
  // Character 1 of the text for 0.5 is the decimal separator; it is set to a dot so that stod
  // parses it.
  EXPECT_DOUBLE_EQ(
      std::stod(ReadRegValueText(HKey::CurrentUser, path("Main", "Float")).text.replace(1, 1, ".")),
      0.5);
  EXPECT_EQ(RegReadInt("Main", "Int", 0), -16777211);
  EXPECT_TRUE(RegReadBool("Main", "BoolT", false));
  EXPECT_FALSE(RegReadBool("Main", "BoolF", true));
}

TEST(RegStore, ExistingTypeWins) {
  // Values created directly with other types show that the writers keep an existing type.
  auto& hive = RegistryRoot(HKey::CurrentUser);
  const std::string key = KeyOf("Main");
  hive.WriteValue(key, "Dword", RegValue::FromDword(1));
  hive.WriteValue(key, "Bin", RegValue::Binary({}));
  hive.WriteValue(key, "Exp", RegValue::ExpandSz(""));

  EXPECT_TRUE(RegReadBool("Main", "Dword", false));  // REG_DWORD 1 reads as true
  RegWriteBool("Main", "Dword", false);
  EXPECT_EQ(hive.ReadValue(key, "Dword")->type, REG_DWORD);
  EXPECT_EQ(hive.ReadValue(key, "Dword")->dword, 0u);
  RegWriteBool("Main", "Dword", true);
  // On a REG_DWORD, true is stored as 0xFFFFFFFF, the 32-bit form of -1.
  EXPECT_EQ(hive.ReadValue(key, "Dword")->dword, 0xFFFFFFFFu);

  RegWriteStr("Main", "Bin", "A1F");  // odd length: a leading zero is added
  // On REG_BINARY the text is parsed as hex, and it reads back as uppercase hex.
  EXPECT_EQ(hive.ReadValue(key, "Bin")->bytes, (std::vector<uint8_t>{0x0A, 0x1F}));
  EXPECT_EQ(ReadRegValueText(HKey::CurrentUser, path("Main", "Bin")).text, "0A1F");

  RegWriteStr("Main", "Exp", "%HOME%");
  EXPECT_EQ(hive.ReadValue(key, "Exp")->type, REG_EXPAND_SZ);
  // REG_EXPAND_SZ is kept, and its text is stored unexpanded.
  EXPECT_EQ(ReadRegValueText(HKey::CurrentUser, path("Main", "Exp")).text, "%HOME%");
}

TEST(RegStore, ReadersFallBackToTheDefault) {
  RegWriteStr("Main", "Empty", "");
  RegWriteStr("Main", "NotInt", "12abc");
  RegWriteStr("Main", "Words", "tRuE");
  RegWriteStr("Main", "NotBool", "yes");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RegReadStr("Main", "Empty", "dflt"), "dflt");
  EXPECT_EQ(RegReadStr("Main", "Missing", "dflt"), "dflt");
  EXPECT_EQ(RegReadInt("Missing Section", "x", 42), 42);
  // Text with trailing non-digits, such as 12abc, is not an integer.
  EXPECT_EQ(RegReadInt("Main", "NotInt", 7), 7);
  // Boolean words ignore case.
  EXPECT_TRUE(RegReadBool("Main", "Words", false));
  EXPECT_TRUE(RegReadBool("Main", "NotBool", true));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ReadRegValueText(HKey::CurrentUser, "No\\Such\\Key\\Value").type, REG_NONE);
}

TEST(RegStore, DefaultValueAndSections) {
  // A trailing backslash names the key's default value, the one with an empty name.
  WriteRegValueText(HKey::ClassesRoot, ".jpg\\", "Pixol.jpg", REG_SZ);
  EXPECT_EQ(ReadRegValueText(HKey::ClassesRoot, ".jpg\\").text, "Pixol.jpg");

  EXPECT_FALSE(RegSectionExists("Panel Folders"));
  RegistryRoot(HKey::CurrentUser).CreateKey(KeyOf("Panel Folders"));
  EXPECT_FALSE(RegSectionExists("Panel Folders"));  // a key without values does not count
  RegWriteBool("Panel Folders", "Docked", true);
  // One value makes the section count; deleting the section removes it along with its values.
  EXPECT_TRUE(RegSectionExists("Panel Folders"));
  RegDeleteSection("Panel Folders");
  EXPECT_FALSE(RegSectionExists("Panel Folders"));
}

TEST(RegStore, WindowsFamilyFromTheProductName) {
  EXPECT_EQ(GetWindowsFamily(), 5);  // Linux answers as an NT-class system
  const struct {
    const char* name;
    int family;
  } cases[] = {{"Microsoft Windows XP", 7},
               {"Windows 2000", 6},
               {"Windows NT", 5},
               {"Windows Millennium", 0},
               {"Windows ME", 4},
               {"Windows 98 SE", 3},
               {"Windows 98", 2},
               {"Windows 95", 1},
               {"XP Home", 7},
               {"Windows Vista Home Basic", 4},
               {"", 5}};
  for (const auto& c : cases) {
    // The 9x key is read first; a stored empty one falls through to the NT key.
    RegistryRoot(HKey::LocalMachine)
        .WriteValue("Software\\Microsoft\\Windows\\CurrentVersion", "ProductName",
                    RegValue::Sz(c.name));
    // Part of a name is enough: "XP Home" gives 7 like the full XP name, a name containing "Home"
    // gives 4 like the ME entry, and an empty name gives 5.
    EXPECT_EQ(GetWindowsFamily(), c.family) << c.name;
  }
}

}  // namespace
}  // namespace pixolet
