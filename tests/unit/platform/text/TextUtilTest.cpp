/*
 * Tests the UTF-8 and UTF-16 conversions, strict 32-bit integer parsing and the locale number
 * texts.
 */
#include <gtest/gtest.h>

#include "platform/text/LocaleNumber.h"
#include "platform/text/TextUtil.h"

namespace pixolet {
namespace {

TEST(TextUtil, Utf16RoundTripCarriesInvalidBytes) {
  const std::string cases[] = {"",
                               "plain",
                               "caf\xC3\xA9",
                               "\xF0\x9F\x93\xB7 photo",
                               std::string("\xFF\x80\xC3", 3),
                               "\xED\xA0\x80"};
  // Converting to UTF-16 and back must give every case unchanged, the malformed byte sequences
  // included.
  for (const auto& s : cases) EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
  EXPECT_EQ(Utf8ToUtf16("\xC3\xA9"), u"\u00e9");
}

TEST(TextUtil, ParseInt32IsStrict) {
  EXPECT_EQ(ParseInt32("-16777211"), -16777211);
  EXPECT_EQ(ParseInt32("+5"), 5);
  // 2147483648 is one above the largest 32-bit int; leading spaces, trailing text, hex and a lone
  // sign are refused, while a plus sign is accepted.
  for (const char* bad : {"", " 1", "1x", "2147483648", "0x10", "-"})
    EXPECT_FALSE(ParseInt32(bad)) << bad;
}

TEST(LocaleNumber, ShortestTextReadsBack) {
  // Each value written in its shortest form must read back exactly equal.
  for (double v : {1.0, 0.2, -3.25, 1e-7, 12345678.9}) {
    auto back = ParseFloatLocale(FormatFloatLocale(v));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
  }
  EXPECT_EQ(FormatFloatLocale(1.0), "1");
  EXPECT_FALSE(ParseFloatLocale("abc"));
  EXPECT_FALSE(ParseFloatLocale(""));
}

}  // namespace
}  // namespace pixolet
