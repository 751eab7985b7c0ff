// The escaping of names for HTML, XML, links and CSV, and the size texts of the tools.

#include "platform/text/Markup.h"

#include <gtest/gtest.h>

#include "platform/fileops/PercentEncoding.h"
#include "platform/text/SizeText.h"

using namespace pixolet;

TEST(Markup, HtmlEscapesEveryMarkupCharacter) {
  // All five markup characters are replaced, the apostrophe by a numeric reference.
  EXPECT_EQ(HtmlEscape("<script>a&b \"c\" 'd'"), "&lt;script&gt;a&amp;b &quot;c&quot; &#39;d&#39;");
  // Non-ASCII UTF-8 passes through unchanged.
  EXPECT_EQ(HtmlEscape("Été"), "Été");
  // Bytes that are no UTF-8 would make the page's encoding invalid.
  EXPECT_EQ(HtmlEscape(std::string("a\xff") + "b"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(Markup, XmlDropsWhatXmlForbids) {
  // The control byte is dropped, tab and newline stay, and < is escaped.
  EXPECT_EQ(XmlEscape(std::string("a\x01\tb\nc<")), "a\tb\nc&lt;");
}

TEST(Markup, PercentEncodingKeepsLinksWhole) {
  const struct {
    const char* path;
    const char* encoded;
  } kCases[] = {
      {"/pics/a b.jpg", "/pics/a%20b.jpg"},
      {"a#1?.jpg", "a%231%3F.jpg"},
      {"100%.jpg", "100%25.jpg"},
      {"\"q\"<>&.jpg", "%22q%22%3C%3E&.jpg"},  // "&" goes through HtmlEscape
      {"été.jpg", "%C3%A9t%C3%A9.jpg"},
      {"line\nbreak.jpg", "line%0Abreak.jpg"},
  };
  // Space, #, ? and % are encoded so the link cannot be cut into a fragment or query or misread,
  // and each UTF-8 byte of a non-ASCII name becomes its own escape.
  for (const auto& c : kCases) EXPECT_EQ(PercentEncodePath(c.path), c.encoded) << c.path;
  EXPECT_EQ(FileUriOfPath("/home/me/a b.jpg"), "file:///home/me/a%20b.jpg");
}

TEST(Markup, RelativePathsAcrossFolders) {
  const struct {
    const char* file;
    const char* folder;
    const char* relative;
  } kCases[] = {
      {"/out/a.jpg", "/out", "a.jpg"},
      {"/out/sub/a.jpg", "/out", "sub/a.jpg"},
      {"/pics/a b.jpg", "/out", "../pics/a b.jpg"},
      {"/a/b/c.jpg", "/x/y/z", "../../../a/b/c.jpg"},
      {"/out/./sub/../a.jpg", "/out/", "a.jpg"},
  };
  // Worked case: /x/y/z and /a/b/c.jpg share nothing, so three .. steps come first; the last case
  // shows dot segments and a trailing slash normalised away.
  for (const auto& c : kCases) EXPECT_EQ(RelativePath(c.file, c.folder), c.relative) << c.file;
}

TEST(Markup, CsvQuotesByRfc4180) {
  // Quotes are added only when the field holds a comma, a quote or a line break, and inner quotes
  // are doubled.
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
}

TEST(SizeText, ShortAndLongTexts) {
  const struct {
    uint64_t bytes;
    const char* shortText;
    const char* longText;
  } kCases[] = {
      {0, "None", "None"},
      {1, "1", "1 Bytes"},
      {1024, "1,024", "1,024 Bytes"},
      {1536, "2 KB", "1,536 Bytes (2 KB)"},
      {1048576, "1,024 KB", "1,048,576 Bytes (1,024 KB)"},
      {1572864, "1.50 MB", "1,572,864 Bytes (1.50 MB)"},
      {3221225472ull, "3.00 GB", "3,221,225,472 Bytes (3.00 GB)"},
  };
  // Worked values: up to 1,024 bytes the short text is the plain count; 1,536 bytes is 1.5 KB
  // shown as 2 KB; 1,048,576 still shows in KB while 1,572,864 is 1.50 MB; zero is None in both
  // forms.
  for (const auto& c : kCases) {
    EXPECT_EQ(ShortSizeText(c.bytes), c.shortText) << c.bytes;
    EXPECT_EQ(LongSizeText(c.bytes), c.longText) << c.bytes;
  }
}
