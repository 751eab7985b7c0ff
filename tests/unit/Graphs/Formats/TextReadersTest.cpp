// The Netpbm, X bitmap and X pixmap readers: what the corpus does not cover (every Netpbm kind,
// comments, maxval scaling, X10 bitmaps, the XPM colour forms and names) and the errors of
// malformed and hostile text, on small pictures written here.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Graphs/Formats/FormatPPM.h"
#include "Graphs/Formats/FormatXBM.h"
#include "Graphs/Formats/FormatXPM.h"
#include "Graphs/GraphicRegistry.h"
#include "support/ErrorOf.h"

namespace pixolet {
namespace {

// Wraps the text's bytes in a memory stream and runs LoadFromStream on a fresh reader; any
// exception from the load reaches the caller unchanged, which errorOf relies on.
template <typename Reader>
std::unique_ptr<Reader> load(const std::string& text) {
  TMemoryStream stream(std::vector<uint8_t>(text.begin(), text.end()));
  auto reader = std::make_unique<Reader>();
  reader->LoadFromStream(stream);
  return reader;
}

template <typename Reader>
std::string errorOf(const std::string& text) {
  // Hands back, through test::ErrorOf, the message of the EInvalidGraphic the load is expected to
  // throw, so the rejection tables compare plain strings.
  return test::ErrorOf<EInvalidGraphic>([&] { load<Reader>(text); });
}

// The picture as text: one "rrggbb" per pixel, blank between pixels, "/" between rows.
std::string pixels(const TBitmap& b) {
  // Each channel becomes two lowercase digits, high nibble first: 127 gives 7 (127 >> 4) and f
  // (127 & 15), so "7f".
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (int y = 0; y < b.Height(); ++y) {
    // The separator goes before every row but the first, so a 2 x 2 picture reads "a b/c d" with
    // no trailing mark.
    if (y) out += '/';
    for (int x = 0; x < b.Width(); ++x) {
      if (x) out += ' ';
      const TRGBQuad c = b.PixelColor(x, y);
      for (uint8_t v : {c.rgbRed, c.rgbGreen, c.rgbBlue}) {
        out += hex[v >> 4];
        out += hex[v & 15];
      }
    }
  }
  return out;
}

// One table row, shared by the decoding tables, where expected is pixels(), and the rejection
// tables, where it is the exception message.
struct Case {
  const char* name;
  std::string text;
  std::string expected;  // pixels(), or the error message
};

// ---- Netpbm --------------------------------------------------------------------------------

const std::string kInvalidHeader = "Invalid PBM, PGM or PPM Image";
// Means the header parsed but the samples did not, which keeps header failures apart from data
// failures in the rejection table.
const std::string kInvalidData = "Invalid PPM Image";

TEST(PPMReader, DecodesEveryKind) {
  // Worked values: maxval 15 scales 7 to 7 * 255 / 15 = 119 = 0x77; a 10-pixel raw bitmap row
  // takes two bytes, so 0x80 0x40 blackens pixels 0 and 9 and the low six bits of the second byte
  // are padding; the 16-bit sample 0x8000 and the sample 500 of maxval 1000 both land on 127.5 and
  // round up to 0x80. The explicit lengths keep embedded zero bytes in the strings.
  const Case cases[] = {
      {"plain bitmap, digits run together, comments", "P1\n# c\n3 2 # c\n010\n1#c\n10",
       "ffffff 000000 ffffff/000000 000000 ffffff"},
      {"plain gray, maxval 15 scaled", "P2 3 1 15\n0 # c\n 15 7", "000000 ffffff 777777"},
      {"plain colour, samples above maxval clamp", "P3 2 1 255 255 0 0 300 128 1", "ff0000 ff8001"},
      {"raw bitmap with row padding", std::string("P4 10 2\n\x80\x40\x00\xC0", 12),
       "000000 ffffff ffffff ffffff ffffff ffffff ffffff ffffff ffffff 000000/"
       "ffffff ffffff ffffff ffffff ffffff ffffff ffffff ffffff 000000 000000"},
      {"raw gray 16 bit, big-endian, rounded",
       std::string("P5 3 1 65535\n\x00\x00\x80\x00\xff\xff", 19), "000000 808080 ffffff"},
      {"raw gray maxval 1000 (two bytes)", std::string("P5 2 1 1000\n\x01\xf4\x03\xe8", 16),
       "808080 ffffff"},
      {"raw colour, comment after maxval", "P6 1 1 255# c\nabc", "616263"},
      {"raw colour, maxval 1", std::string("P6 1 1 1\n\x01\x00\x01", 12), "ff00ff"},
  };
  // SCOPED_TRACE names the failing case, since every case shares one assertion.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = load<TPPMGraphic>(c.text);
    EXPECT_EQ(pixels(*r), c.expected);
  }
}

TEST(PPMReader, PixelFormatsAndProperties) {
  // The P5 case with maxval 300 stores two bytes per sample, hence the 13-byte string, yet its
  // bitmap is pf8bit while BitsPerSample reports 16.
  struct {
    std::string text;
    TPixelFormat format;
    uint8_t scheme, bitsPerSample, bitsPerPixel;
  } const cases[] = {
      {"P1 1 1 1", TPixelFormat::pf1bit, csG, 1, 1},
      {"P4 1 1\n\x80", TPixelFormat::pf1bit, csG, 1, 1},
      {"P2 1 1 255 9", TPixelFormat::pf8bit, csG, 8, 8},
      {std::string("P5 1 1 300\n\x00\x01", 13), TPixelFormat::pf8bit, csG, 16, 8},
      {"P3 1 1 9 1 2 3", TPixelFormat::pf24bit, csRGB, 8, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = load<TPPMGraphic>(c.text);
    EXPECT_EQ(r->PixelFormat(), c.format);
    EXPECT_EQ(r->Properties().ColorScheme, c.scheme);
    EXPECT_EQ(r->Properties().BitsPerSample, c.bitsPerSample);
    EXPECT_EQ(r->Properties().BitsPerPixel, c.bitsPerPixel);
  }
}

TEST(PPMReader, RejectsMalformedFiles) {
  // The first eight cases fail in the header: unknown magic, a zero side, maxval outside 1 to
  // 65535, a side too large for 32 bits, a header cut short, or a raw file ending without the
  // blank after maxval. The rest pass the header and fail on the samples, the two hostile sizes
  // included.
  const Case cases[] = {
      {"no magic", "P7 1 1 255\n", kInvalidHeader},
      {"not Netpbm", "GIF89a", kInvalidHeader},
      {"zero width", "P5 0 1 255\n", kInvalidHeader},
      {"maxval 0", "P5 1 1 0\n\x01", kInvalidHeader},
      {"maxval above 65535", "P5 1 1 65536\n\x01\x01", kInvalidHeader},
      {"side beyond 32 bits", "P6 32 3588888888863 2!\n", kInvalidHeader},
      {"header ends early", "P3 1", kInvalidHeader},
      {"raw without its blank", "P5 1 1 255", kInvalidHeader},
      {"raw data short", "P5 2 2 255\nabc", kInvalidData},
      {"raw 16-bit data short", "P5 2 1 65535\nabc", kInvalidData},
      {"plain data short", "P2 3 3 255 1 2 3 4 5 6 7 8", kInvalidData},
      {"plain bitmap digit 2", "P1 2 1 12", kInvalidData},
      {"plain letter", "P3 1 1 255 1 x 2 ", kInvalidData},
      {"hostile size, little data", "P6 60000 60000 255\nabc", kInvalidData},
      {"hostile plain size", "P1 2147483647 2147483647 0101", kInvalidData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf<TPPMGraphic>(c.text), c.expected);
  }
}

TEST(PPMReader, HeaderAloneGivesProperties) {
  const std::string header = "P6 7 5 255\n";
  TMemoryStream stream(std::vector<uint8_t>(header.begin(), header.end()));
  TPPMGraphic r;
  // ReadProperties parses the header only, so a stream with no samples still succeeds.
  ASSERT_TRUE(r.ReadProperties(stream, 0));
  EXPECT_EQ(r.Properties().Width, 7);
  EXPECT_EQ(r.Properties().Height, 5);
  EXPECT_TRUE(r.Empty());  // nothing allocated for the header
}

// ---- X bitmap ------------------------------------------------------------------------------

TEST(XBMReader, DecodesBitsLeastSignificantFirst) {
  // The lowest bit of each byte is the leftmost pixel and a set bit is black: in the 10-wide case
  // 0x01 0x02 blackens pixels 0 and 9, and 0x80 0xFF on row two blackens 7, 8 and 9, the top six
  // bits of 0xFF being padding. With short data each value covers 16 pixels, so 0x8000 is pixel 15
  // and 0x0001 pixel 16.
  const Case cases[] = {
      {"X11 bytes, padded rows",
       "#define a_width 10\n#define a_height 2\nstatic char a_bits[] = {\n"
       "0x01, 0x02, 0x80, 0xFF };",
       "000000 ffffff ffffff ffffff ffffff ffffff ffffff ffffff ffffff 000000/"
       "ffffff ffffff ffffff ffffff ffffff ffffff ffffff 000000 000000 000000"},
      {"tokens without blanks",
       "#define x_width 3\n#define x_height 1\nstatic char x_bits[]={0x5};",
       "000000 ffffff 000000"},
      {"X10 shorts give 16 pixels",
       "#define s_width 17\n#define s_height 1\n"
       "static short s_bits[] = { 0x8000, 0x0001 };",
       "ffffff ffffff ffffff ffffff ffffff ffffff ffffff ffffff ffffff ffffff ffffff ffffff "
       "ffffff ffffff ffffff 000000 000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = load<TXBMGraphic>(c.text);
    EXPECT_EQ(pixels(*r), c.expected);
    // The picture is decoded into 24-bit pixels while the properties still report a one-bit
    // black-and-white source.
    EXPECT_EQ(r->PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(r->Properties().ColorScheme, csBW);
    EXPECT_EQ(r->Properties().BitsPerPixel, 1);
  }
}

TEST(XBMReader, RejectsMalformedText) {
  const std::string kInvalid = "Invalid XBM Image";
  // Covers a missing or non-numeric size define, a zero side, no braced data, tokens that are not
  // 0x hexadecimal or exceed a byte, an unclosed list, too few bytes for the rows (16 x 2 needs
  // four) and a huge size with one data byte.
  const Case cases[] = {
      {"no height", "#define a_width 8\nstatic char a_bits[] = { 0x01 };", kInvalid},
      {"height not a number", "#define a_width 8\n#define a_height x\n{ 0x01 }", kInvalid},
      {"zero width", "#define a_width 0\n#define a_height 1\n{ 0x01 }", kInvalid},
      {"no data", "#define a_width 8\n#define a_height 1\n", kInvalid},
      {"token not hexadecimal", "#define a_width 8\n#define a_height 1\n{ 12 }", kInvalid},
      {"byte above 0xFF", "#define a_width 8\n#define a_height 1\n{ 0x100 }", kInvalid},
      {"no closing brace", "#define a_width 8\n#define a_height 1\n{ 0x01, ", kInvalid},
      {"data short", "#define a_width 16\n#define a_height 2\n{ 0x01, 0x02, 0x03 }", kInvalid},
      {"hostile size", "#define a_width 2000000000\n#define a_height 2000000000\n{ 0x01 }",
       kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf<TXBMGraphic>(c.text), c.expected);
  }
}

// ---- X pixmap ------------------------------------------------------------------------------

TEST(XPMReader, ColourValues) {
  // Three hex digits repeat each digit (f becomes ff) and longer forms keep the two leading digits
  // of each channel's share, so nine digits give 12, 45, 78. Gray or grey followed by 0 to 100 is
  // a percentage and 101 is refused; names match in any case and spacing, and None reads as white.
  struct {
    const char* value;
    std::optional<TXPMColor> color;
  } const cases[] = {
      {"#102030", TXPMColor{0x10, 0x20, 0x30}},
      {"#fA0", TXPMColor{0xff, 0xaa, 0x00}},
      {"#123456789", TXPMColor{0x12, 0x45, 0x78}},
      {"#111122223333", TXPMColor{0x11, 0x22, 0x33}},
      {"#12", std::nullopt},
      {"#12345g", std::nullopt},
      {"Gray 50", TXPMColor{127, 127, 127}},  // round(50 * 2.55) in binary floating point
      {"grey100", TXPMColor{255, 255, 255}},
      {"gray 0", TXPMColor{0, 0, 0}},
      {"gray 101", std::nullopt},
      {"gray", TXPMColor{190, 190, 190}},
      {"Light Grey", TXPMColor{211, 211, 211}},
      {"None", TXPMColor{255, 255, 255}},
      {"none", TXPMColor{255, 255, 255}},
      {"Red", TXPMColor{255, 0, 0}},
      {"navy", TXPMColor{0, 0, 128}},
      // The whole X11 database, numbered variants too, in any case and spacing.
      {"papaya whip", TXPMColor{255, 239, 213}},
      {"firebrick", TXPMColor{178, 34, 34}},
      {"red3", TXPMColor{205, 0, 0}},
      {"SteelBlue4", TXPMColor{54, 100, 139}},
      {"bisque4", TXPMColor{139, 125, 107}},
      {"Light Goldenrod Yellow", TXPMColor{250, 250, 210}},
      {"MEDIUMSPRINGGREEN", TXPMColor{0, 250, 154}},
      {"dark slate grey", TXPMColor{47, 79, 79}},
      {"gray30", TXPMColor{77, 77, 77}},
      {"grey 70", TXPMColor{179, 179, 179}},
      {"crimson", TXPMColor{220, 20, 60}},
      {"web gray", TXPMColor{128, 128, 128}},
      {"X11 Gray", TXPMColor{190, 190, 190}},
      {"aaa", std::nullopt},   // before the first name
      {"zzz", std::nullopt},   // after the last
      {"red5", std::nullopt},  // the numbered variants stop at 4
      {"papaya smoothie", std::nullopt},
  };
  // XPMColorValue yields nullopt for anything it cannot read, so the refused forms compare against
  // std::nullopt.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(XPMColorValue(c.value), c.color);
  }
}

TEST(XPMReader, DecodesPixels) {
  // The comment holding quotes must be skipped, not read as a string. In the second case the keys
  // are two characters, "a " and " a", so "a  a" is two pixels, and the c colour wins over m and
  // s. In the third the only key is m, an unknown name gives black and characters past the width
  // are ignored.
  const Case cases[] = {
      {"one char per pixel, comments with quotes",
       "/* XPM */\nstatic char *x[] = {\n/* \"w h\" */\n\"3 2 3 1\",\n\". c #ff0000\",\n"
       "\"  c None\",\n\"X c Gray 50\",\n\". X\",\n\"X. \"};",
       "ff0000 ffffff 7f7f7f/7f7f7f ff0000 ffffff"},
      {"two chars, hot spot, keys m and s",
       "\"2 1 2 2 0 0\",\n\"a  m white s bg c blue\",\n\" a c light gray\",\n\"a  a\"",
       "0000ff d3d3d3"},
      {"mono key only, unknown name black, long row",
       "\"2 1 2 1\"\n\"a m white\"\n\"b c papayasmoothie\"\n\"abXYZ\"", "ffffff 000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = load<TXPMGraphic>(c.text);
    EXPECT_EQ(pixels(*r), c.expected);
    EXPECT_EQ(r->PixelFormat(), TPixelFormat::pf24bit);
    // XPM pictures report an indexed colour scheme though the bitmap holds 24-bit colours.
    EXPECT_EQ(r->Properties().ColorScheme, csIndexed);
    EXPECT_EQ(r->Properties().BitsPerPixel, 24);
  }
}

TEST(XPMReader, RejectsMalformedText) {
  const std::string kInvalid = "Invalid XPM Image";
  // Covers a values line with fewer than four numbers or non-numeric ones, zero characters per
  // pixel, fewer strings than colours plus rows need, a short row, a pixel key with no colour
  // line, a colour line shorter than its key, an unclosed quote and a huge size with one pixel.
  const Case cases[] = {
      {"no strings", "/* XPM */", kInvalid},
      {"values line short", "\"2 1 1\"\"a c red\"\"aa\"", kInvalid},
      {"values not numbers", "\"2 x 1 1\"\"a c red\"\"aa\"", kInvalid},
      {"zero chars per pixel", "\"2 1 1 0\"\"a c red\"\"aa\"", kInvalid},
      {"a pixel line missing", "\"2 2 1 1\"\"a c red\"\"aa\"", kInvalid},
      {"more colours than lines", "\"1 1 100000 1\"\"a c red\"\"a\"", kInvalid},
      {"row short", "\"3 1 1 1\"\"a c red\"\"aa\"", kInvalid},
      {"pixel of no colour", "\"2 1 1 1\"\"a c red\"\"ab\"", kInvalid},
      {"colour line shorter than its key", "\"1 1 1 3\"\"a\"\"aaa\"", kInvalid},
      {"unterminated string", "\"1 1 1 1\"\"a c red\"\"a", kInvalid},
      {"hostile size", "\"2000000000 2000000000 1 1\"\"a c red\"\"a\"", kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf<TXPMGraphic>(c.text), c.expected);
  }
}

// ---- registry ------------------------------------------------------------------------------

TEST(TextReaders, RegisteredByExtension) {
  // The extension picks the reader in any case, and the dynamic_cast checks the concrete reader
  // behind the returned pointer.
  EXPECT_NE(dynamic_cast<TPPMGraphic*>(CreateReaderForFile("a.ppm").get()), nullptr);
  EXPECT_NE(dynamic_cast<TPPMGraphic*>(CreateReaderForFile("a.PGM").get()), nullptr);
  EXPECT_NE(dynamic_cast<TPPMGraphic*>(CreateReaderForFile("a.pbm").get()), nullptr);
  EXPECT_NE(dynamic_cast<TXBMGraphic*>(CreateReaderForFile("a.xbm").get()), nullptr);
  EXPECT_NE(dynamic_cast<TXPMGraphic*>(CreateReaderForFile("a.xpm").get()), nullptr);
}

}  // namespace
}  // namespace pixolet
