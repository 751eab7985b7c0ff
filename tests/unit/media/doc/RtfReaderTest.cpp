/*
 * Checks the RTF reader by giving ReadRtf small RTF documents and comparing what it returns with
 * expected values: the decoded UTF-16 text, the format of each span, the font list and the
 * paragraph alignments. The local Pieces helper cuts the text at span starts, so a format test can
 * check each run's text and format together. The last tests build very deep or very large inputs.
 * They check that nesting past kMaxRtfDepth is skipped and that the output grows with the input.
 * LooksLikeRtf is checked only on the opening bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "media/doc/RtfReader.h"

using namespace pixolet;

namespace {

// The formatted pieces of a document: each span's text with its format.
struct Piece {
  std::u16string text;
  TRtfCharFormat format;
};

// A span runs from its start to the next span's start, and the last span runs to the end of the
// text. Its format is looked up through its index into doc.formats. For example, spans starting at
// 0 and 6 over 10 characters give pieces of 6 and 4.
std::vector<Piece> Pieces(const TRtfDocument& doc) {
  std::vector<Piece> pieces;
  for (size_t i = 0; i < doc.spans.size(); ++i) {
    const size_t end = i + 1 < doc.spans.size() ? doc.spans[i + 1].start : doc.text.size();
    // substr takes a length, so the end offset becomes end - start. This only works while spans
    // are in increasing order of start.
    pieces.push_back({doc.text.substr(doc.spans[i].start, end - doc.spans[i].start),
                      doc.formats[doc.spans[i].format]});
  }
  return pieces;
}

}  // namespace

TEST(RtfReader, TextOfEscapesAndCodePages) {
  struct Case {
    const char* rtf;
    std::u16string text;
  };
  const Case cases[] = {
      {R"({\rtf1\ansi Hello {\b World}!})", u"Hello World!"},
      {R"({\rtf1 a\par b\line c\tab d})", u"a\nb\u2028c\td"},
      {R"({\rtf1 \{\}\\ \~\_\-x})", u"{}\\ \u00A0\u2011x"},
      {R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'93q\'94})", u"caf\u00E9 \u201Cq\u201D"},
      {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", u"\u041F\u0440\u0438"},
      {R"({\rtf1\ansi\ansicpg932 \'82\'a0!})", u"\u3042!"},
      {R"({\rtf1\pc \'c9\'cd\'bb})", u"\u2554\u2550\u2557"},
      // \uN with its stand-in skipped; \uc changes how many; negative values wrap.
      {R"({\rtf1 \u8364?\uc2\u8364\'80\'80x\u-10179??\u-8704??})", u"\u20AC\u20ACx\U0001F600"},
      {R"({\rtf1 {\uc0\u233}\u233 ef})", u"\u00E9\u00E9f"},
      // The stand-ins end with the group.
      {R"({\rtf1 {\uc3\u233}abc})", u"\u00E9abc"},
      // The font's character set wins over the document's code page.
      {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Cyr;}}\f1 \'c4\f0 \'c4})",
       u"\u0414\u00C4"},
      {R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
       u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
      // Line breaks of the file are not text; a backslash before one is a paragraph.
      {"{\\rtf1 a\r\nb\\\nc}", u"ab\nc"},
      // Bytes after the document's group are not part of it.
      {R"({\rtf1 a}b)", u"a"},
      // Unbalanced and cut input reads what it holds.
      {R"({\rtf1 a}}}{b)", u"a"},
      {R"({\rtf1 a{\b b)", u"ab"},
      {R"({\rtf1 a\)", u"a"},
      {R"({\rtf1 a\'4)", u"a"},
  };
  // The RTF source is streamed after a failure so the failing case can be found in the array.
  for (const Case& c : cases) EXPECT_EQ(ReadRtf(c.rtf).text, c.text) << c.rtf;
}

// Text inside picture, binary, starred-unknown, metadata, header, footer and footnote groups must
// not reach the output, while a field's result text does. In the first \bin case, the blank after
// \bin6 ends the word and the next six bytes "}{\}\x" are data. The following '}' closes the
// picture and 'b' is text. \bin999999999 swallows the rest of the input, leaving "a".
TEST(RtfReader, SkipsPicturesHiddenDestinationsAndUnknownGroups) {
  struct Case {
    const char* rtf;
    std::u16string text;
  };
  const Case cases[] = {
      {R"({\rtf1 a{\pict\pngblip 89504e47}b})", u"ab"},
      {R"({\rtf1 a{\*\shppict{\pict 00}}{\nonshppict{\pict 00}}b})", u"ab"},
      {R"({\rtf1 a{\*\unknowndest text {nested}}b})", u"ab"},
      {R"({\rtf1{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}x})", u"x"},
      {R"({\rtf1 {\header H}{\footer F}{\footnote N}x})", u"x"},
      {R"({\rtf1 {\field{\*\fldinst HYPERLINK "u"}{\fldrslt link}}})", u"link"},
      // Binary data may hold braces and backslashes.
      {"{\\rtf1 a{\\pict\\bin6 }{\\}\\x}b}", u"ab"},
      {"{\\rtf1 a\\bin3 {{{b}", u"ab"},
      {"{\\rtf1 a\\bin999999999 b}", u"a"},
      // Unknown control words are ignored; their group's text stays.
      {R"({\rtf1 {\unknownword12 kept}})", u"kept"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadRtf(c.rtf).text, c.text) << c.rtf;
}

// The colour table starts with an empty entry before its first ';'. So \cf1 is the first red entry
// (0xFF0000) and \cf2 is the blue one (0x0000FF). Each group's end must bring back the outer
// format.
TEST(RtfReader, CharacterFormats) {
  const TRtfDocument doc =
      ReadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\fmodern Courier New;}})"
              R"({\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
              R"(plain {\b\fs40 big}{\i\cf1 red}{\ul\f1 mono}{\strike s}{\cf2\ulnone\b0 blue})"
              R"(\b b\plain p})");
  // Font names lose their trailing ';' and the family words \fswiss and \fmodern.
  ASSERT_EQ(doc.fonts, (std::vector<std::string>{"Arial", "Courier New"}));
  const std::vector<Piece> pieces = Pieces(doc);
  // The eight runs are "plain ", big, red, mono, s, blue, then "b" after a bare \b and "p" after
  // \plain.
  ASSERT_EQ(pieces.size(), 8u);
  EXPECT_EQ(pieces[0].text, u"plain ");
  // font 0 comes from \deff0, and every other field keeps its default.
  EXPECT_EQ(pieces[0].format, (TRtfCharFormat{.font = 0}));
  // \fs40 is kept as half-points, i.e. a 20-point size.
  EXPECT_EQ(pieces[1].format, (TRtfCharFormat{.font = 0, .halfPoints = 40, .bold = true}));
  EXPECT_EQ(pieces[2].format,
            (TRtfCharFormat{.font = 0, .italic = true, .hasColor = true, .rgb = 0xFF0000}));
  EXPECT_EQ(pieces[3].format, (TRtfCharFormat{.font = 1, .underline = true}));
  EXPECT_EQ(pieces[4].format, (TRtfCharFormat{.font = 0, .strike = true}));
  EXPECT_EQ(pieces[5].text, u"blue");
  EXPECT_EQ(pieces[5].format, (TRtfCharFormat{.font = 0, .hasColor = true, .rgb = 0x0000FF}));
  // A \b outside any group lasts until \plain, which brings back the default format that still
  // names font 0.
  EXPECT_EQ(pieces[6].format, (TRtfCharFormat{.font = 0, .bold = true}));
  EXPECT_EQ(pieces[7].text, u"p");
  EXPECT_EQ(pieces[7].format, (TRtfCharFormat{.font = 0}));
}

// Only paragraphs that are not left-aligned get an entry, keyed by paragraph index. Paragraphs 0
// and 6 are left-aligned, so they are absent. The \qj inside a group ends with it, so "after"
// (paragraph 4) is back to the \qr set after \pard. The table row (paragraph 5) keeps right
// alignment until the final \pard.
TEST(RtfReader, ParagraphAlignmentAndTablesAsRows) {
  const TRtfDocument doc =
      ReadRtf(R"({\rtf1 left\par\qc centred\par\pard\qr right\par {\qj just\par}after\par)"
              R"(\trowd\cellx100\cellx200 a\cell b\cell\row\pard end})");
  // Each \cell adds a tab and \row adds a line feed, so "a\cell b\cell\row" becomes "a\tb\t\n".
  EXPECT_EQ(doc.text, u"left\ncentred\nright\njust\nafter\na\tb\t\nend");
  std::vector<std::pair<size_t, TRtfAlign>> aligns;
  for (const TRtfParagraphAlign& a : doc.aligns) aligns.emplace_back(a.paragraph, a.align);
  EXPECT_EQ(aligns, (std::vector<std::pair<size_t, TRtfAlign>>{{1, TRtfAlign::Center},
                                                               {2, TRtfAlign::Right},
                                                               {3, TRtfAlign::Justify},
                                                               {4, TRtfAlign::Right},
                                                               {5, TRtfAlign::Right}}));
}

// 100000 nested groups each add an 'x'. Only kMaxRtfDepth of them may count, and the matching
// closing braces must still bring the reader back out so the final 'b' is read.
TEST(RtfReader, DeepNestingIsBoundedAndSkipped) {
  std::string deep = "{\\rtf1 a";
  for (int i = 0; i < 100000; ++i) deep += "{x";
  for (int i = 0; i < 100000; ++i) deep += "}";
  deep += "b}";
  const TRtfDocument doc = ReadRtf(deep);
  // Groups up to the limit keep their text; deeper ones are skipped; the document goes on.
  EXPECT_EQ(doc.text, u"a" + std::u16string(kMaxRtfDepth, u'x') + u"b");
}

// Each of 5000 paragraphs changes font, colour and alignment and adds 'x' plus a line feed. That
// gives 10000 characters and one alignment entry per paragraph, while fonts and formats must not
// grow past the 5000 distinct values.
TEST(RtfReader, OutputIsBoundedByTheInput) {
  // Many formats, colours, fonts and paragraphs: the result stays near the input's size.
  std::string rtf = "{\\rtf1{\\fonttbl";
  for (int i = 0; i < 5000; ++i) rtf += "\\f" + std::to_string(i) + " F" + std::to_string(i) + ";";
  rtf += "}{\\colortbl";
  // Only red is set, and i % 256 keeps each value within the byte range of a colour part.
  for (int i = 0; i < 5000; ++i) rtf += "\\red" + std::to_string(i % 256) + ";";
  rtf += "}";
  for (int i = 0; i < 5000; ++i)
    rtf += "\\f" + std::to_string(i) + "\\cf" + std::to_string(i) + "\\qc x\\par ";
  rtf += "}";
  const TRtfDocument doc = ReadRtf(rtf);
  EXPECT_EQ(doc.text.size(), 10000u);
  EXPECT_LE(doc.fonts.size(), 5000u);
  EXPECT_LE(doc.formats.size(), 5000u);
  EXPECT_EQ(doc.aligns.size(), 5000u);
}

// The prefix must start at byte 0 and be complete: a leading blank, or a keyword cut short, is
// refused.
TEST(RtfReader, RecognisesRtf) {
  EXPECT_TRUE(LooksLikeRtf("{\\rtf1\\ansi"));
  EXPECT_FALSE(LooksLikeRtf(" {\\rtf1"));
  EXPECT_FALSE(LooksLikeRtf("{\\rt"));
}
