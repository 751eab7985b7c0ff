/*
 * Checks FormatRegText and ParseRegText, which turn a RegKey tree into registry export text under
 * a given root name and back again. sampleTree holds one value of each kind: an unnamed default
 * value, a text with a line break, short and long binary values, an expandable string, explicit
 * raw bytes and an unknown type 7 carried along. It also holds a key without values, so the round
 * trip covers every form the writer emits.
 */
#include <gtest/gtest.h>

#include "platform/registry/RegText.h"

namespace pixolet {
namespace {

constexpr const char* kRoot = "HKEY_CURRENT_USER";

RegKey sampleTree() {
  RegKey root;
  // The path is split on backslashes, and the keys along the way are created, as the header line
  // expected below shows.
  RegKey& main = root.FindOrCreate("Software\\Quillmark\\Pixolet\\Main");
  main.SetValue("LastDir", RegValue::Sz("C:\\Photos \"best\""));
  // The top bit is set, so the value must be written as unsigned hex: ff000005.
  main.SetValue("ThumbWidth", RegValue::FromDword(0xFF000005u));
  main.SetValue("", RegValue::Sz("default"));
  main.SetValue("Multi", RegValue::Sz("line one\nline two"));
  main.SetValue("Bin", RegValue::Binary({0x0A, 0x1F}));
  main.SetValue("Exp", RegValue::ExpandSz("%HOME%/x"));
  main.SetValue("Bytes", RegValue::Binary(std::vector<uint8_t>(100, 0xAB)));
  // The length 8 is passed so the string holds exactly these bytes.
  main.SetValue("Raw", RegValue::Sz(std::string("caf\xC3\xA9 \xFF\xFE", 8)));
  RegValue other;
  other.type = 7;  // a type we only carry along
  other.bytes = {0x41, 0, 0, 0};
  main.SetValue("Other", other);
  // A key without values must still survive as its own header.
  root.FindOrCreate("Software\\Empty Key");
  return root;
}

TEST(RegText, RoundTripKeepsEveryValueAndKey) {
  const RegKey tree = sampleTree();
  const std::string text = FormatRegText(tree, kRoot);
  // On failure, the text is printed to show what was written.
  EXPECT_EQ(ParseRegText(text, kRoot), tree) << text;
}

TEST(RegText, WritesTheStandardForms) {
  const std::string text = FormatRegText(sampleTree(), kRoot);
  // rfind at position 0 checks that the text begins with the header line.
  EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
  // In these literals, each doubled backslash is one backslash in the text. The expected LastDir
  // line therefore escapes the backslash and the quotes inside the value.
  for (const char* line :
       {"[HKEY_CURRENT_USER\\Software\\Quillmark\\Pixolet\\Main]",
        "\"LastDir\"=\"C:\\\\Photos \\\"best\\\"\"", "\"ThumbWidth\"=dword:ff000005",
        "@=\"default\"", "\"Bin\"=hex:0a,1f", "[HKEY_CURRENT_USER\\Software\\Empty Key]"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // A line break inside a text never splits a value across lines.
  EXPECT_NE(text.find("\"Multi\"=hex(1):"), std::string::npos);
}

TEST(RegText, ReadsDeletionsCommentsAndCrLf) {
  // The input has CRLF endings, a comment, a hex value continued over a line that ends in a
  // backslash, a later section that reopens A to delete y with "=-", and a "[-...]" header that
  // deletes key C.
  const std::string text =
      "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\"\r\n\"y\"=\"2\"\r\n"
      "[HKEY_CURRENT_USER\\B]\r\n@=hex:01,\\\r\n  02,03\r\n"
      "[HKEY_CURRENT_USER\\A]\r\n\"y\"=-\r\n"
      "[-HKEY_CURRENT_USER\\C]\r\n";
  RegKey tree = ParseRegText(text, kRoot);
  ASSERT_NE(tree.Find("A"), nullptr);
  // Key and value names match without regard to case.
  EXPECT_EQ(tree.Find("a")->Value("X")->text, "1");
  EXPECT_EQ(tree.Find("A")->Value("y"), nullptr);
  EXPECT_EQ(tree.Find("B")->Value("")->bytes, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(RegText, RejectsWhatItDoesNotUnderstand) {
  // Each text fails for one reason: no header, a value before any key, a different root, an
  // unclosed bracket, an unclosed string, a dword longer than eight hex digits, a non-hex byte, a
  // continuation at the end of the text, an unknown value form, or the root name followed by more
  // letters.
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
  for (const char* text : bad) EXPECT_THROW(ParseRegText(text, kRoot), ERegistryFormat) << text;
}

}  // namespace
}  // namespace pixolet
