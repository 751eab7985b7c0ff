/*
 * Checks the text decoders. The code page 437 decoder is compared with glibc's iconv for the upper
 * half, and the lower half has its own rules. Encoding detection goes by byte-order mark and UTF-8
 * validity. Plain-text decoding falls back to a locale charset. The tests also cover the code-page
 * decoders used by rich text, line-break normalising and the mapping of file names to document
 * kinds. The last two tests decode each sample whole with DecodeDocument. The TTextPieces output
 * must join to that same text whether it is read in every piece size or as a start read alone
 * followed by the rest after SkipTo.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "media/doc/DocumentText.h"
#include "media/doc/TextCodec.h"

using namespace pixolet;

namespace {

// One byte through glibc's converter, the reference for a code page's upper half.
char16_t IconvByte(const char* charset, uint8_t byte) {
  // iconv_open gives (iconv_t)-1 for an unknown pair of charsets; the helper then returns 0, which
  // fails the comparison.
  iconv_t cd = iconv_open("UTF-16LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  // out starts zeroed, so a byte iconv cannot convert leaves 0 as the result.
  char in = static_cast<char>(byte), out[4] = {};
  char* src = &in;
  char* dst = out;
  size_t srcLeft = 1, dstLeft = sizeof out;
  // The return value is not checked; a failed conversion shows up as the zeroed output.
  iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  // UTF-16LE stores the low byte first, so bytes 0x34 0x12 give the unit 0x1234.
  return static_cast<char16_t>(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8);
}

}  // namespace

// Only 0x80 to 0xFF are compared, because below 0x80 DecodeOemText replaces control bytes with
// visible characters, as the next test shows.
TEST(TextCodec, Cp437UpperHalfMatchesTheReferenceConverter) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(DecodeOemText(one)[0], IconvByte("IBM437", static_cast<uint8_t>(b))) << b;
  }
}

TEST(TextCodec, OemTextKeepsLineControlsAndShowsTheOtherControlPictures) {
  // The explicit length 9 keeps the trailing NUL byte. CR, LF and tab pass through, while 0x01,
  // 0x7F and NUL become visible characters, the NUL a blank.
  EXPECT_EQ(DecodeOemText(std::string("\xC9\xCD\xBB\r\n\t\x01\x7F\x00", 9)),
            u"\u2554\u2550\u2557\r\n\t\u263A\u2302 ");
}

TEST(TextCodec, DetectsTheEncodingOfPlainText) {
  struct Case {
    std::string bytes;
    TTextEncoding encoding;
  };
  // A byte-order mark decides first. Otherwise valid UTF-8, including pure ASCII, is Utf8, and any
  // invalid sequence makes it EightBit. That includes a sequence cut by the end, an overlong form,
  // a surrogate, or a value above U+10FFFF. The UTF-16 samples are built from C strings, so they
  // stop at their first zero byte and only the mark and at most one byte remain.
  const Case cases[] = {
      {"plain ascii", TTextEncoding::Utf8},
      {"caf\xC3\xA9", TTextEncoding::Utf8},
      {"cut \xE2\x82", TTextEncoding::EightBit},  // a sequence cut by the end
      {"caf\xE9", TTextEncoding::EightBit},
      {"\xEF\xBB\xBFmark", TTextEncoding::Utf8Bom},
      {"\xFF\xFEh\0", TTextEncoding::Utf16LE},
      {"\xFE\xFF\0h", TTextEncoding::Utf16BE},
      {"caf\xE9 au lait", TTextEncoding::EightBit},
      {"\xC0\xAF", TTextEncoding::EightBit},          // overlong
      {"\xED\xA0\x80", TTextEncoding::EightBit},      // a surrogate
      {"\xF4\x90\x80\x80", TTextEncoding::EightBit},  // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(DetectTextEncoding(c.bytes), c.encoding) << c.bytes;
}

TEST(TextCodec, DecodesPlainTextInEachEncoding) {
  // The second argument names the locale's charset, and an empty name means there is none.
  EXPECT_EQ(DecodePlainText("caf\xC3\xA9 \xF0\x9F\x98\x80", ""), u"caf\u00E9 \U0001F600");
  EXPECT_EQ(DecodePlainText("\xEF\xBB\xBFok", ""), u"ok");
  // The explicit length keeps the zero bytes. After the mark, 0xAC 0x20 read little-endian is
  // 0x20AC.
  EXPECT_EQ(DecodePlainText(std::string("\xFF\xFEh\0\xAC\x20", 6), ""), u"h\u20AC");
  EXPECT_EQ(DecodePlainText(std::string("\xFE\xFF\0h\x20\xAC", 6), ""), u"h\u20AC");
  // Not UTF-8: Windows-1252 when the locale has no 8-bit set, or the locale's set.
  EXPECT_EQ(DecodePlainText("\x80 caf\xE9", ""), u"\u20AC caf\u00E9");
  // An unknown charset name falls back the same way as an empty one.
  EXPECT_EQ(DecodePlainText("\x80 caf\xE9", "no-such-charset"), u"\u20AC caf\u00E9");
  // The same kind of high bytes decode differently under each named charset, so the locale's set
  // is really used.
  EXPECT_EQ(DecodePlainText("\xA4\xE9", "ISO-8859-15"), u"\u20AC\u00E9");
  EXPECT_EQ(DecodePlainText("\xC6\xE9", "KOI8-R"), u"\u0444\u0418");
}

TEST(TextCodec, CodePagesOfRichText) {
  std::u16string out;
  // Each decoder appends to the same string, so the expected value is the four results in call
  // order.
  TCodePageDecoder(1251).Append("\xCF\xF0\xE8", out);
  TCodePageDecoder(1252).Append("\x93\xE9", out);
  TCodePageDecoder(437).Append("\xB0", out);
  TCodePageDecoder(932).Append("\x82\xA0", out);
  TCodePageDecoder(99999).Append("\x80", out);  // unknown: as 1252
  EXPECT_EQ(out, u"\u041F\u0440\u0438\u201C\u00E9\u2591\u3042\u20AC");
}

TEST(TextCodec, LineBreaksBecomeLineFeeds) {
  std::u16string s = u"a\r\nb\rc\nd\r";
  // CR LF counts as one break, and a lone CR, including a trailing one, becomes one LF.
  NormalizeLineBreaks(s);
  EXPECT_EQ(s, u"a\nb\nc\nd\n");
}

TEST(TextCodec, DocumentKindsAndTheirDecoding) {
  // The kind comes from the part after the last dot, in any case, and a name without a dot has
  // none.
  EXPECT_EQ(DocKindOf("/x/READ.ME.TXT"), TDocKind::Plain);
  EXPECT_EQ(DocKindOf("a.Rtf"), TDocKind::Rich);
  EXPECT_EQ(DocKindOf("a.nfo"), TDocKind::Oem);
  EXPECT_EQ(DocKindOf("a.DIZ"), TDocKind::Oem);
  EXPECT_EQ(DocKindOf("a.doc"), TDocKind::None);
  EXPECT_EQ(DocKindOf("txt"), TDocKind::None);
  // A ".txt" holding RTF is rich text; an ".nfo" never is.
  EXPECT_TRUE(DecodeDocument(TDocKind::Plain, "{\\rtf1 hi}", "").rich);
  EXPECT_FALSE(DecodeDocument(TDocKind::Oem, "{\\rtf1 hi}", "").rich);
  // Rich kind without an RTF signature falls back to plain decoding with its line breaks
  // normalised.
  const TDocumentText rtfAsText = DecodeDocument(TDocKind::Rich, "no rtf\r\n", "");
  EXPECT_FALSE(rtfAsText.rich);
  EXPECT_EQ(rtfAsText.plain, u"no rtf\n");
  EXPECT_EQ(DecodeDocument(TDocKind::Oem, "\xDB\r\n", "").plain, u"\u2588\n");
}

// Each text in every piece size: the pieces joined are the text decoded at once, and a piece
// never ends inside a surrogate pair.
TEST(TextCodec, PiecesJoinedAreTheWholeText) {
  struct Case {
    const char* what;
    std::string bytes;
    bool oem;
  } cases[] = {
      {"utf-8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\r\nline two\rthree\n\nlast", false},
      {"utf-8 mark", "\xef\xbb\xbf\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\r\n\xc3\xa9", false},
      {"utf-8 long line", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xe2\x82\xac\xe2\x82\xac\r\nb",
       false},
      {"utf-16le",
       std::string("\xff\xfe"
                   "a\0\r\0\n\0\x3d\xd8\x00\xde"
                   "b\0\r\0c\0",
                   18),
       false},
      {"utf-16be", std::string("\xfe\xff\0a\xd8\x3d\xde\x00\0\r\0\n\0z\0", 15), false},
      {"8-bit", "caf\xe9\r\ntr\xe8s\r\r\n\xe0", false},
      {"oem", "\xc9\xcd\xbb\r\n\xc8\xcd\xbc\r", true},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    const TDocumentText whole =
        DecodeDocument(c.oem ? TDocKind::Oem : TDocKind::Plain, c.bytes, "");
    // Sizes go from 1 to one past the byte count, so the smallest pieces and one piece holding
    // everything are both tried.
    for (size_t size = 1; size <= c.bytes.size() + 1; ++size) {
      TTextPieces pieces(c.bytes, c.oem, "");
      std::u16string joined;
      int count = 0;
      // The count caps the loop at 999 calls, so a reader that never reports Done fails instead of
      // hanging.
      while (!pieces.Done() && ++count < 1000) {
        const std::u16string piece = pieces.Next(size);
        // An empty piece is allowed only as the last one.
        EXPECT_FALSE(piece.empty() && !pieces.Done()) << c.what << " size " << size;
        // A surrogate pair stays in one piece.
        if (!piece.empty()) {
          // Units 0xD800 to 0xDBFF have 0xD800 as their top six bits and open a pair; a piece must
          // not end on one.
          EXPECT_NE(piece.back() & 0xFC00, 0xD800) << c.what << " size " << size;
        }
        joined += piece;
      }
      EXPECT_EQ(joined, whole.plain) << c.what << " size " << size;
    }
  }
}

// The start of a text read alone gives its whole lines; the whole text's pieces go on from there
// to the same text, unless the rest shows another encoding.
TEST(TextCodec, StartOfATextThenTheRest) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t startSize;
    bool sameEncoding;
  } cases[] = {
      {"utf-8 cut inside a character", "one\r\ntwo \xe2\x82\xac\nthree \xe2\x82\xac", 15, true},
      {"8-bit further on", "caf\xc3\xa9\nline\ncaf\xe9\n", 12, false},
      {"utf-16",
       std::string("\xff\xfe"
                   "a\0\n\0b\0\n\0c\0",
                   12),
       9, true},
      {"no line feed in the start", "a long first line\nsecond", 8, true},
  };
  for (const Case& c : cases) {
    const std::u16string whole = DecodeDocument(TDocKind::Plain, c.bytes, "").plain;
    // The start reader sees only the first startSize bytes. For "a long first line" with 8 bytes,
    // no line feed is among them.
    TTextPieces start =
        TTextPieces::OfStart(std::string_view(c.bytes).substr(0, c.startSize), false, "");
    std::u16string shown;
    while (!start.Done()) shown += start.Next(c.startSize);
    TTextPieces rest(c.bytes, false, "");
    // The second sample is valid UTF-8 in its first 12 bytes but has a lone 0xE9 later, so the
    // whole is EightBit while the start is not.
    EXPECT_EQ(rest.Encoding() == start.Encoding(), c.sameEncoding) << c.what;
    if (rest.Encoding() != start.Encoding()) continue;  // the box starts over
    EXPECT_EQ(whole.substr(0, shown.size()), shown) << c.what;
    // The whole-text reader goes on from where the start reader stopped, so the shown prefix is
    // not read twice.
    rest.SkipTo(start.Position());
    while (!rest.Done()) shown += rest.Next(4);
    EXPECT_EQ(shown, whole) << c.what;
  }
}
