#include <gtest/gtest.h>

#include "platform/registry/RegText.h"

namespace pixolet {
namespace {

constexpr const char* kRoot = "HKEY_CURRENT_USER";

RegKey sampleTree() {
  RegKey root;
  RegKey& main = root.findOrCreate("Software\\Quillmark\\Pixolet\\Main");
  main.setValue("LastDir", RegValue::sz("C:\\Photos \"best\""));
  main.setValue("ThumbWidth", RegValue::fromDword(0xFF000005u));
  main.setValue("", RegValue::sz("default"));
  main.setValue("Multi", RegValue::sz("line one\nline two"));
  main.setValue("Bin", RegValue::binary({0x0A, 0x1F}));
  main.setValue("Exp", RegValue::expandSz("%HOME%/x"));
  main.setValue("Bytes", RegValue::binary(std::vector<uint8_t>(100, 0xAB)));
  main.setValue("Raw", RegValue::sz(std::string("caf\xC3\xA9 \xFF\xFE", 8)));
  RegValue other;
  other.type = 7;  // a type we only carry along
  other.bytes = {0x41, 0, 0, 0};
  main.setValue("Other", other);
  root.findOrCreate("Software\\Empty Key");
  return root;
}

TEST(RegText, RoundTripKeepsEveryValueAndKey) {
  const RegKey tree = sampleTree();
  const std::string text = formatRegText(tree, kRoot);
  EXPECT_EQ(parseRegText(text, kRoot), tree) << text;
}

TEST(RegText, WritesTheStandardForms) {
  const std::string text = formatRegText(sampleTree(), kRoot);
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  for (const char* line :
       {"[HKEY_CURRENT_USER\\Software\\Quillmark\\Pixolet\\Main]",
        "\"LastDir\"=\"C:\\\\Photos \\\"best\\\"\"", "\"ThumbWidth\"=dword:ff000005",
        "@=\"default\"", "\"Bin\"=hex:0a,1f", "[HKEY_CURRENT_USER\\Software\\Empty Key]"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // A line break inside a text never splits a value across lines.
  EXPECT_NE(text.find("\"Multi\"=hex(1):"), std::string::npos);
}

TEST(RegText, ReadsDeletionsCommentsAndCrLf) {
  const std::string text =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n\"y\"=\"2\"\r\n"
      "[HKEY_CURRENT_USER\\B]\r\n@=hex:01,\\\r\n  02,03\r\n"
      "[HKEY_CURRENT_USER\\A]\r\n\"y\"=-\r\n"
      "[-HKEY_CURRENT_USER\\C]\r\n";
  RegKey tree = parseRegText(text, kRoot);
  ASSERT_NE(tree.find("A"), nullptr);
  EXPECT_EQ(tree.find("a")->value("X")->text, "1");
  EXPECT_EQ(tree.find("A")->value("y"), nullptr);
  EXPECT_EQ(tree.find("B")->value("")->bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(RegText, RejectsWhatItDoesNotUnderstand) {
  const char* bad[] = {
      "garbage",
      "Windows Registry Editor Version 5.00\n\"x\"=\"value outside a key\"",
      "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\Other root]",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A\n",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"unterminated",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:123456789",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:1,zz",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\\",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"x\"=other",
      "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USERX]",
  };
  for (const char* text : bad) EXPECT_THROW(parseRegText(text, kRoot), ERegistryFormat) << text;
}

}  // namespace
}  // namespace pixolet
