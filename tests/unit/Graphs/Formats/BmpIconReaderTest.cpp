// Windows bitmaps, icons and icon libraries: the variants and hostile headers the corpus does
// not cover, built byte by byte, plus the corpus files of these formats against their references.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Graphs/Formats/FormatBMP.h"
#include "Graphs/Formats/FormatICL.h"
#include "Graphs/Formats/FormatICO.h"
#include "Graphs/GraphicRegistry.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/icons/IconResources.h"
#include "support/ByteWriters.h"
#include "support/ErrorOf.h"
#include "support/IconBuilders.h"
#include "support/ReferenceDistance.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::Append;
using test::Bytes;
using test::makeIco;
using test::makeIconDib;
using test::makeNeLibrary;
using test::PutU16LE;
using test::PutU32LE;

// Corpus files live under this folder; each reference sits under ref/ with the file's own name
// plus .png.
const fs::path kCorpus = test::CorpusDir();

// A bitmap file: file header, an info header of headerSize bytes (40, 56, 64 for OS/2 v2, 108,
// 124), masks after a 40-byte header for bit fields, the palette, then the pixel bytes as given.
struct BmpSpec {
  int width = 2, height = 2, bits = 8;
  uint32_t compression = 0, headerSize = 40, colorsUsed = 0;
  std::vector<uint32_t> masks;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  Bytes pixels;
};

// The 40 standard info-header fields come first; masks follow them, which puts them at header
// offset 40, inside a 108- or 124-byte header and just after a 40-byte one; zeros then pad the
// header to headerSize and the palette follows.
Bytes makeBmp(const BmpSpec& s) {
  Bytes info;
  PutU32LE(info, s.headerSize);
  PutU32LE(info, static_cast<uint32_t>(s.width));
  PutU32LE(info, static_cast<uint32_t>(s.height));
  PutU16LE(info, 1);
  PutU16LE(info, static_cast<uint32_t>(s.bits));
  PutU32LE(info, s.compression);
  // The image-size field is the pixel byte count as given, whether or not it matches the
  // dimensions.
  PutU32LE(info, static_cast<uint32_t>(s.pixels.size()));
  // 2835 pixels per metre in both directions, about 72 dots per inch.
  PutU32LE(info, 2835);
  PutU32LE(info, 2835);
  PutU32LE(info, s.colorsUsed);
  PutU32LE(info, 0);
  for (uint32_t m : s.masks) PutU32LE(info, m);  // in the V4 and V5 headers, or after a 40-byte one
  if (s.headerSize != 40) info.resize(s.headerSize, 0);
  for (uint32_t c : s.palette) PutU32LE(info, c);
  Bytes file = {'B', 'M'};
  // File size and pixel offset both count the 14-byte file header and all of info, so the palette
  // always ends right where the pixels start.
  PutU32LE(file, static_cast<uint32_t>(14 + info.size() + s.pixels.size()));
  PutU32LE(file, 0);
  PutU32LE(file, static_cast<uint32_t>(14 + info.size()));
  Append(file, info);
  Append(file, s.pixels);
  return file;
}

void load(TBitmap& bitmap, const Bytes& bytes) {
  TMemoryStream stream(bytes);
  bitmap.LoadFromStream(stream);
}

std::string loadError(const Bytes& bytes) {
  TBMPGraphic g;
  return test::ErrorOf<EInvalidGraphic>([&] { load(g, bytes); });
}

// Packs as 0xRRGGBB without alpha; in these brace lists a TRGBQuad is blue, green, red, reserved.
uint32_t rgb(const TRGBQuad& c) {
  return c.rgbRed << 16 | c.rgbGreen << 8 | c.rgbBlue;
}

// ---- Windows bitmaps ---------------------------------------------------------------------------

struct FormatCase {
  const char* name;
  BmpSpec spec;
  TPixelFormat format;
  // For a negative height the rows are stored top first, so pixel (0, 0) is then the first stored
  // row.
  uint32_t topLeft, topLeftAlpha;  // pixel (0, 0) of the bitmap: the file's last row
};

TEST(BmpReader, PixelFormatsFollowTheFile) {
  // Traces: in the 2-bit case 0x90 is 10 01 00 00, so pixel 0 takes index 2, green; 0x00, 0xF8 is
  // 0xF800, the full 5-6-5 red mask; 0xE0, 0x03 is 0x03E0, all five green bits of 5-5-5; 0x0F,
  // 0x8F is 0x8F0F, nibbles F, 0, F for red, green, blue and 8 for alpha, scaled to 0xFF00FF and
  // 0x88; 0xFF, 0x03, 0xF0, 0x3F is 0x3FF003FF, full 10-bit red and blue with green 0.
  const FormatCase cases[] = {
      {"2-bit becomes 4-bit",
       {2, 1, 2, 0, 40, 0, {}, {0, 0xFF0000, 0x00FF00, 0x0000FF}, {0x90, 0, 0, 0}},
       TPixelFormat::pf4bit,
       0x00FF00,
       255},
      {"16-bit 5-6-5 fields",
       {1, 1, 16, 3, 40, 0, {0xF800, 0x07E0, 0x001F}, {}, {0x00, 0xF8, 0, 0}},
       TPixelFormat::pf16bit,
       0xFF0000,
       255},
      {"16-bit plain is 5-5-5",
       {1, 1, 16, 0, 40, 0, {}, {}, {0xE0, 0x03, 0, 0}},
       TPixelFormat::pf15bit,
       0x00FF00,
       255},
      {"16-bit 4-4-4-4 with alpha (V5)",
       {1, 1, 16, 3, 124, 0, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, {0x0F, 0x8F, 0, 0}},
       TPixelFormat::pf32bit,
       0xFF00FF,
       0x88},
      {"32-bit plain ignores the fourth byte",
       {1, 1, 32, 0, 40, 0, {}, {}, {1, 2, 3, 0}},
       TPixelFormat::pf32bit,
       0x030201,
       255},
      {"32-bit alpha mask (V4)",
       {1, 1, 32, 3, 108, 0, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, {1, 2, 3, 0x40}},
       TPixelFormat::pf32bit,
       0x030201,
       0x40},
      {"32-bit 10-10-10 fields",
       {1, 1, 32, 3, 40, 0, {0x3FF00000, 0xFFC00, 0x3FF}, {}, {0xFF, 0x03, 0xF0, 0x3F}},
       TPixelFormat::pf24bit,
       0xFF00FF,
       255},
      {"OS/2 v2 header, 8-bit",
       {1, 1, 8, 0, 64, 0, {}, {0x123456}, {0, 0, 0, 0}},
       TPixelFormat::pf8bit,
       0x123456,
       255},
      {"top-down rows",
       {1, -2, 24, 0, 40, 0, {}, {}, {1, 2, 3, 0, 4, 5, 6, 0}},
       TPixelFormat::pf24bit,
       0x030201,
       255},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBMPGraphic g;
    ASSERT_NO_THROW(load(g, makeBmp(c.spec)));
    EXPECT_EQ(g.PixelFormat(), c.format);
    EXPECT_EQ(rgb(g.PixelColor(0, 0)), c.topLeft);
    EXPECT_EQ(g.PixelColor(0, 0).rgbReserved, c.topLeftAlpha);
    // The reported depth follows the chosen pixel format, not the file: the 2-bit file reports 4
    // and the 16-bit 4-4-4-4 one reports 32.
    EXPECT_EQ(g.Properties().BitsPerPixel, BitsPerPixelOf(c.format));
    EXPECT_EQ(g.Properties().ColorScheme, csBGR);
    EXPECT_EQ(g.Properties().Compression, ctNone);
  }
}

TEST(BmpReader, OS2CoreHeaderHasThreeBytePalette) {
  // A 12-byte OS/2 core header with 16-bit width 1, height 1, planes 1 and depth 1, so two 3-byte
  // palette entries come next and the pixels start at 14 + 12 + 6.
  Bytes info;
  PutU32LE(info, 12);
  PutU16LE(info, 1);
  PutU16LE(info, 1);
  PutU16LE(info, 1);
  PutU16LE(info, 1);
  Bytes file = {'B', 'M'};
  PutU32LE(file, 14 + 12 + 6 + 4);
  PutU32LE(file, 0);
  PutU32LE(file, 14 + 12 + 6);
  Append(file, info);
  // Palette entries 10 20 30 and 40 50 60 in blue, green, red order, then the row 0x80 padded to 4
  // bytes; its top bit selects entry 1, read back as 0x605040.
  Append(file, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x80, 0, 0, 0});
  TBMPGraphic g;
  load(g, file);
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(rgb(g.PixelColor(0, 0)), 0x605040u);
}

TEST(BmpReader, Rle4DeltaAndLineEndsLeaveIndexZero) {
  // 6 x 3: file row 0 gets a run 1,2,1 and ends; a delta (2, 1) moves to file row 2, where an
  // absolute run 1,2,3 follows; file row 1 is never written.
  BmpSpec s{6, 3, 4, 2, 40, 0, {}, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, {}};
  // By byte pairs: 3, 0x12 is a run of 3 alternating 1 and 2; 0, 0 ends the line; 0, 2 then 2, 1
  // is the delta; 0, 3 is an absolute run whose 3 nibbles take 2 bytes, already even; 0, 1 ends
  // the bitmap.
  s.pixels = {3, 0x12, 0, 0, 0, 2, 2, 1, 0, 3, 0x12, 0x30, 0, 1};
  TBMPGraphic g;
  load(g, makeBmp(s));
  ASSERT_EQ(g.PixelFormat(), TPixelFormat::pf4bit);
  const uint32_t expected[3][6] = {
      {0, 0, 0xFF0000, 0x00FF00, 0x0000FF, 0},  // file row 2
      {0, 0, 0, 0, 0, 0},                       // file row 1
      {0xFF0000, 0x00FF00, 0xFF0000, 0, 0, 0},  // file row 0
  };
  // Bitmap rows run top down, so y 0 is file row 2; pixels no code reached keep index 0, black.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(rgb(g.PixelColor(x, y)), expected[y][x]) << x << "," << y;
}

// 127 x 64, 16 colours, as encoders that work on whole bytes write it: each row's last run
// (encoded or absolute) also fills the half byte after pixel 126.
TEST(BmpReader, Rle4OddWidthRowEndsInAPaddingNibble) {
  std::vector<uint32_t> palette;
  // Index i is red i * 0x11 and blue (15 - i) * 0x11, so all 16 entries differ.
  for (uint32_t i = 0; i < 16; ++i) palette.push_back(i * 0x110000 | (15 - i) * 0x11);
  struct Case {
    const char* name;
    Bytes row;  // ends with the row's last run, before the end of line
    int pixel125, pixel126;
  } const cases[] = {
      {"encoded run of two", {126, 0x12, 2, 0x30}, 2, 3},
      {"absolute run of four", {124, 0x44, 0, 4, 0x12, 0x30}, 2, 3},
      {"absolute run of five ending the row", {122, 0x55, 0, 5, 0x12, 0x34, 0x50, 0}, 4, 5},
  };
  // Traces: a run of 126 alternating 1, 2 fills pixels 0 to 125, ending on 2, and the run 2, 0x30
  // puts 3 at 126 and its second nibble in the padding; 124 pixels of 4 plus the absolute 1, 2, 3,
  // 0 ends the same way; in the third case 122 + 5 pixels end exactly at 126, and the 3 bytes of
  // absolute data are padded to 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpSpec s{127, 64, 4, 2, 40, 16, {}, palette, {}};
    for (int y = 0; y < 64; ++y) {
      Append(s.pixels, c.row);
      // Each row closes with an end-of-line escape, and 0, 1 after the 64th ends the bitmap.
      Append(s.pixels, Bytes{0, 0});
    }
    Append(s.pixels, Bytes{0, 1});
    TBMPGraphic g;
    ASSERT_NO_THROW(load(g, makeBmp(s)));
    ASSERT_EQ(g.Width(), 127);
    for (int y : {0, 63}) {
      EXPECT_EQ(rgb(g.PixelColor(125, y)), palette[c.pixel125]);
      EXPECT_EQ(rgb(g.PixelColor(126, y)), palette[c.pixel126]);
    }
  }
}

TEST(BmpReader, HostileFilesAreInvalid) {
  const std::string invalid = "Invalid BMP Image";
  // A 4 x 2 RLE8 base with two palette entries; each case below breaks one rule and must give the
  // same message.
  const BmpSpec rle8{4, 2, 8, 1, 40, 0, {}, {0, 0xFFFFFF}, {}};
  struct Case {
    const char* name;
    std::function<Bytes()> make;
  } cases[] = {
      {"RLE8 run past the row end",
       [&] {
         auto s = rle8;
         // A run of 5 on a 4-pixel row.
         s.pixels = {5, 1, 0, 1};
         return makeBmp(s);
       }},
      {"RLE8 absolute run past the row end",
       [&] {
         auto s = rle8;
         // An absolute run of 5 plus its pad byte, again on 4 pixels.
         s.pixels = {0, 5, 1, 1, 1, 1, 1, 0, 0, 1};
         return makeBmp(s);
       }},
      {"RLE4 run two pixels past an odd row end",
       [&] {
         auto s = rle8;
         s.width = 3;
         s.bits = 4;
         s.compression = 2;
         // 5 pixels on a 3-pixel row overshoot by 2, more than the one padding nibble an odd width
         // allows.
         s.pixels = {5, 0x11, 0, 1};
         return makeBmp(s);
       }},
      {"RLE4 run past an even row end",
       [&] {
         auto s = rle8;
         s.bits = 4;
         s.compression = 2;
         // On an even width of 4 even a single nibble past the row is refused.
         s.pixels = {5, 0x11, 0, 1};
         return makeBmp(s);
       }},
      {"RLE8 delta below the bitmap",
       [&] {
         auto s = rle8;
         // The delta 0, 3 moves down 3 rows in a 2-row bitmap.
         s.pixels = {0, 2, 0, 3, 0, 1};
         return makeBmp(s);
       }},
      {"RLE8 lines past the last one",
       [&] {
         auto s = rle8;
         // Two end-of-line escapes move to row 2 of a 2-row bitmap before the run 1, 1 lands
         // there.
         s.pixels = {0, 0, 0, 0, 1, 1, 0, 1};
         return makeBmp(s);
       }},
      {"RLE8 absolute run cut short",
       [&] {
         auto s = rle8;
         // The absolute run promises 4 bytes and only 1 follows.
         s.pixels = {0, 4, 1};
         return makeBmp(s);
       }},
      {"RLE8 with 4 bits",
       [&] {
         auto s = rle8;
         s.bits = 4;
         // RLE8 compression declared on a 4-bit file.
         s.pixels = {0, 1};
         return makeBmp(s);
       }},
      {"more than 2^28 pixels",
       [] {
         // 65536 x 4097 is 268500992, 65536 more than 2^28 = 268435456.
         return makeBmp({65536, 4097, 1, 0, 40, 0, {}, {0, 0}, {}});
       }},
      {"pixels cut short",
       [] {
         // 4 rows of 12 bytes need 48; only 40 are there.
         return makeBmp({4, 4, 24, 0, 40, 0, {}, {}, Bytes(40)});
       }},
      {"embedded JPEG",
       [] {
         // Compression 4 with depth 0, the BMP form of an embedded JPEG.
         return makeBmp({1, 1, 0, 4, 124, 0, {}, {}, Bytes(64)});
       }},
      {"bit fields with 24 bits",
       [] {
         return makeBmp({1, 1, 24, 3, 40, 0, {1, 2, 4}, {}, Bytes(4)});
       }},
      {"depth 7",
       [] {
         return makeBmp({1, 1, 7, 0, 40, 0, {}, {}, Bytes(4)});
       }},
      {"header size 41",
       [] {
         // 41 is no known header size; the builder pads the 40 fields out to it.
         return makeBmp({1, 1, 8, 0, 41, 0, {}, {}, Bytes(4)});
       }},
      {"pixel offset past the end",
       [] {
         auto f = makeBmp({1, 1, 24, 0, 40, 0, {}, {}, Bytes(4)});
         // Byte 10 is the low byte of the pixel offset: 54 becomes 255 in a 58-byte file.
         f[10] = 0xFF;
         return f;
       }},
      {"nothing but the signature",
       [] {
         return Bytes{'B', 'M'};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loadError(c.make()), invalid);
  }
}

TEST(BmpReader, HugePaletteCountIsClampedToTheDepth) {
  // A colour count of 0xFFFFFFFF; the 1-bit file is held to 2 entries, and 0x80 selects entry 1.
  BmpSpec s{1, 1, 1, 0, 40, 0xFFFFFFFF, {}, {0x111111, 0x222222}, {0x80, 0, 0, 0}};
  TBMPGraphic g;
  load(g, makeBmp(s));
  EXPECT_EQ(g.Palette().size(), 2u);
  EXPECT_EQ(rgb(g.PixelColor(0, 0)), 0x222222u);
}

TEST(BmpWriter, EveryPixelFormatReadsBackTheSame) {
  const TPixelFormat formats[] = {
      TPixelFormat::pf1bit,  TPixelFormat::pf4bit,  TPixelFormat::pf8bit, TPixelFormat::pf15bit,
      TPixelFormat::pf16bit, TPixelFormat::pf24bit, TPixelFormat::pf32bit};
  for (TPixelFormat pf : formats) {
    SCOPED_TRACE(BitsPerPixelOf(pf));
    TBitmap b;
    b.SetPixelFormat(pf);
    b.SetSize(5, 3);  // odd width: padded rows
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const auto v = static_cast<uint8_t>(x * 50 + y * 20);
        // Formats of 8 bits or fewer get raw index bits in the first byte of each row; deeper ones
        // get colours.
        if (BitsPerPixelOf(pf) <= 8)
          b.ScanLine(y)[0] ^= static_cast<uint8_t>(x * 37 + y);
        else
          b.SetPixelColor(x, y,
                          {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2), 255});
      }
    TMemoryStream out;
    b.SaveToStream(out);
    TBitmap back;
    // Read back from the written bytes; format, palette and every pixel must match.
    load(back, out.Data());
    EXPECT_EQ(back.PixelFormat(), pf);
    EXPECT_EQ(back.Palette(), b.Palette());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(back.PixelColor(x, y), b.PixelColor(x, y));
  }
}

TEST(BmpReader, TwoBitCorpusFileKeepsItsFourColours) {
  TBMPGraphic g;
  // A 2-bit file: it loads widened to 4 bits and keeps its four palette entries.
  g.LoadFromFile(kCorpus / "bmp/pillow_pal2.bmp");
  EXPECT_EQ(g.Width(), 127);
  EXPECT_EQ(g.Height(), 64);
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(g.Palette().size(), 4u);
  EXPECT_EQ(g.Properties().BitsPerPixel, 4);
}

// ---- icons -------------------------------------------------------------------------------------

// A DIB icon image of one colour: 24 bits, w x h, with an AND mask whose first pixel (top left)
// is transparent when maskCorner.
TEST(IconReader, LargeIconElseNearestSize) {
  struct Case {
    std::vector<int> sizes;
    int chosen;
  } cases[] = {{{16, 32, 48}, 32}, {{16, 48}, 48}, {{16}, 16}, {{64, 24}, 24}, {{256, 16}, 16}};
  // 32 wins whenever present; otherwise the size nearest 32: 24 (8 away) beats 64 (32 away), 16
  // beats 256, and the tie of 16 and 48, both 16 away, goes to 48.
  for (const Case& c : cases) {
    std::vector<Bytes> images;
    for (int s : c.sizes) images.push_back(makeIconDib(s, s, 0x808080, false));
    TICOGraphic g;
    load(g, makeIco(images, c.sizes));
    EXPECT_EQ(g.Width(), c.chosen);
    EXPECT_EQ(g.Height(), c.chosen);
    EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(g.Properties().ColorScheme, csIndexed);
    EXPECT_EQ(g.Properties().BitsPerPixel, 8);
  }
}

TEST(IconReader, MaskedPixelsShowWhite) {
  for (int bits : {24, 32}) {  // 32-bit with all-zero alpha falls back to the mask
    TICOGraphic g;
    load(g, makeIco({makeIconDib(32, 32, 0x102030, true, bits)}, {32}));
    EXPECT_EQ(rgb(g.PixelColor(0, 0)), 0xFFFFFFu) << bits;
    EXPECT_EQ(rgb(g.PixelColor(1, 0)), 0x102030u) << bits;
  }
}

TEST(IconReader, BrokenEntriesAreSkippedAndEmptyFilesInvalid) {
  Bytes broken = makeIconDib(32, 32, 0, false);
  broken.resize(100);  // colour rows cut short
  TICOGraphic g;
  // With the 32 image broken, the reader skips it and falls back to the 16 although 32 is
  // preferred.
  load(g, makeIco({broken, makeIconDib(16, 16, 0x0000FF, false)}, {32, 16}));
  EXPECT_EQ(g.Width(), 16);
  for (const Bytes& bad :
       {Bytes{}, Bytes{0, 0, 1, 0, 0, 0}, makeIco({broken}, {32}), Bytes{'M', 'Z'}}) {
    // The rejected inputs: no bytes, a 6-byte header declaring 0 images, an icon whose only image
    // is broken, and an executable signature alone.
    TICOGraphic h;
    try {
      load(h, bad);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "Invalid ICO Image");
    }
  }
}

TEST(IconLibrary, SheetOfTwentyThreeNeIcons) {
  TICLGraphic g;
  // A sheet of 40-pixel cells, 10 per row, each icon drawn 4 pixels in on white; 23 icons take 3
  // rows, so 400 x 120.
  load(g, makeNeLibrary(23));
  EXPECT_EQ(g.Width(), 400);
  EXPECT_EQ(g.Height(), 120);
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(g.Properties().ColorScheme, csIndexed);
  EXPECT_EQ(g.Properties().BitsPerPixel, 8);
  for (int i = 0; i < 23; ++i) {
    // Icon 22 sits at x = 2 * 40 + 4 = 84, y = 84; its 32 x 32 image spans to 115, and the pixel
    // left of it is background.
    const int x = i % 10 * 40 + 4, y = i / 10 * 40 + 4;
    EXPECT_EQ(rgb(g.PixelColor(x, y)), 0x010203u * (i + 1)) << i;
    EXPECT_EQ(rgb(g.PixelColor(x + 31, y + 31)), 0x010203u * (i + 1)) << i;
    EXPECT_EQ(rgb(g.PixelColor(x - 1, y)), 0xFFFFFFu) << i;
  }
}

TEST(IconLibrary, SheetSizes) {
  const std::pair<int, std::pair<int, int>> cases[] = {
      {1, {40, 40}}, {10, {400, 40}}, {11, {400, 80}}, {20, {400, 80}}, {23, {400, 120}}};
  // Width is 40 per icon up to 10, height 40 per started row: 11 icons make 400 x 80, and 20 still
  // fit in 2 rows.
  for (const auto& [n, size] : cases) {
    TICLGraphic g;
    TMemoryStream stream(makeNeLibrary(n));
    ASSERT_TRUE(g.ReadProperties(stream, 0));
    EXPECT_EQ(g.Properties().Width, size.first) << n;
    EXPECT_EQ(g.Properties().Height, size.second) << n;
  }
}

TEST(IconLibrary, NoIconsFound) {
  Bytes truncatedNe = makeNeLibrary(3);
  truncatedNe.resize(0x90);
  // Each input fails with the same message, the plain bitmap built from makeBmp's defaults
  // included.
  for (const Bytes& bytes : {Bytes{}, Bytes{'M', 'Z'}, truncatedNe, makeBmp({})}) {
    TICLGraphic g;
    try {
      load(g, bytes);
      ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "no icons found.");
    }
  }
}

// Stub executables from the system NSIS package; the test skips when they are absent.
const fs::path kNsis = "/usr/share/nsis";

TEST(IconLibrary, PortableExecutables) {
  if (!fs::exists(kNsis / "Stubs")) GTEST_SKIP() << "nsis-common is not installed";
  for (const char* stub : {"Stubs/zlib-x86-ansi", "Stubs/zlib-amd64-unicode"}) {
    SCOPED_TRACE(stub);
    TMemoryStream file;
    file.LoadFromFile(kNsis / stub);
    const auto groups = ReadIconGroups(file.Bytes());
    ASSERT_EQ(groups.size(), 1u);
    TICLGraphic g;
    load(g, file.Data());
    EXPECT_EQ(g.Width(), 40);
    EXPECT_EQ(g.Height(), 40);
    // The installer icon is drawn inside the cell, not left white.
    int colored = 0;
    // Counts non-white pixels in the 32 x 32 area inside the cell; more than 200 of its 1024 must
    // be coloured.
    for (int y = 4; y < 36; ++y)
      for (int x = 4; x < 36; ++x) colored += rgb(g.PixelColor(x, y)) != 0xFFFFFF;
    EXPECT_GT(colored, 200);
  }
  TICLGraphic dll;
  EXPECT_THROW(dll.LoadFromFile(kNsis / "Plugins/x86-ansi/System.dll"), EInvalidGraphic);
}

// ---- corpus ------------------------------------------------------------------------------------

// Pixels against the reference: colour where the reference is opaque, alpha where we keep it.
// Icons are compared after blending the reference over white, as the reader draws them.
void expectMatchesReference(const TBitmap& g, const fs::path& reference, bool overWhite,
                            int tolerance) {
  // ref.error carries the reason when the reference PNG could not be read, shown when its width is
  // 0.
  const test::ReferencePicture ref = test::ReadReferencePng(reference);
  ASSERT_GT(ref.width, 0u) << ref.error;
  ASSERT_EQ(static_cast<uint32_t>(g.Width()), ref.width);
  ASSERT_EQ(static_cast<uint32_t>(g.Height()), ref.height);
  EXPECT_LE(test::ReferenceDistance(g, ref, {.overWhite = overWhite}), tolerance);
}

TEST(Corpus, BitmapsMatchTheirReferences) {
  // 5-bit channels: the reference decoder scales by 255 / 31 rounding down, the platform
  // bitmap by repeating the high bits; they differ by one at most.
  const std::pair<const char*, int> files[] = {
      {"pillow_pal1.bmp", 0},      {"pillow_pal1bg.bmp", 0},      {"pillow_pal4.bmp", 0},
      {"pillow_pal4rle.bmp", 0},   {"pillow_pal4rletrns.bmp", 0}, {"pillow_pal8.bmp", 0},
      {"pillow_pal8rle.bmp", 0},   {"pillow_pal8topdown.bmp", 0}, {"pillow_pal8os2.bmp", 0},
      {"pillow_pal8v4.bmp", 0},    {"pillow_pal8v5.bmp", 0},      {"pillow_pal8w126.bmp", 0},
      {"pillow_rgb16.bmp", 1},     {"pillow_rgb16-565.bmp", 1},   {"pillow_rgb24.bmp", 0},
      {"pillow_rgb32.bmp", 0},     {"pillow_rgb32bf.bmp", 0},     {"pillow_rgba32.bmp", 0},
      {"pillow_clipboard.dib", 0}, {"pillow_hopper_rle8.bmp", 0},
  };
  for (const auto& [file, tolerance] : files) {
    SCOPED_TRACE(file);
    TBMPGraphic g;
    ASSERT_NO_THROW(g.LoadFromFile(kCorpus / "bmp" / file));
    expectMatchesReference(g, kCorpus / "ref/bmp" / (std::string(file) + ".png"), false, tolerance);
  }
  for (const char* bad : {"pillow_badrle.bmp", "pillow_shortfile.bmp", "pillow_rgb24jpeg.bmp",
                          "pillow_rgb24png.bmp"}) {
    TBMPGraphic g;
    try {
      g.LoadFromFile(kCorpus / "bmp" / bad);
      ADD_FAILURE() << bad << " loaded";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "Invalid BMP Image") << bad;
    }
  }
}

TEST(Corpus, IconsMatchTheirReferences) {
  // Files with a single size, or whose reference shows the size we take.
  for (const char* file : {"ico/pillow_hopper.ico", "ico/pillow_black_and_white.ico",
                           "cur/pillow_deerstalker.cur", "ani/kimg_test.ani"}) {
    SCOPED_TRACE(file);
    TICOGraphic g;
    ASSERT_NO_THROW(g.LoadFromFile(kCorpus / file));
    expectMatchesReference(g, kCorpus / "ref" / (std::string(file) + ".png"), true, 1);
  }
  TICOGraphic multi;  // 16 to 256 pixels: the large icon is taken
  multi.LoadFromFile(kCorpus / "ico/pillow_pillow.ico");
  EXPECT_EQ(multi.Width(), 32);
  EXPECT_EQ(multi.Height(), 32);
  // Only a PNG image: decoded once the registry has a PNG reader.
  TICOGraphic png;
  // CreateReaderForFile yields null when no reader claims .png, and the same file must then be
  // refused.
  if (CreateReaderForFile("x.png")) {
    png.LoadFromFile(kCorpus / "ico/pillow_hopper_256x256.ico");
    expectMatchesReference(png, kCorpus / "ref/ico/pillow_hopper_256x256.ico.png", true, 1);
  } else {
    EXPECT_THROW(png.LoadFromFile(kCorpus / "ico/pillow_hopper_256x256.ico"), EInvalidGraphic);
  }
}

TEST(Registry, BitmapAndIconExtensions) {
  // Extensions match regardless of case, as .BMP, .CUR and .DLL show; each name must yield a
  // reader of the matching class.
  for (const char* name : {"a.BMP", "a.rle", "a.dib"})
    EXPECT_NE(dynamic_cast<TBMPGraphic*>(CreateReaderForFile(name).get()), nullptr) << name;
  for (const char* name : {"a.ico", "a.CUR", "a.ani"})
    EXPECT_NE(dynamic_cast<TICOGraphic*>(CreateReaderForFile(name).get()), nullptr) << name;
  for (const char* name : {"a.icl", "a.exe", "a.DLL"})
    EXPECT_NE(dynamic_cast<TICLGraphic*>(CreateReaderForFile(name).get()), nullptr) << name;
}

}  // namespace
}  // namespace pixolet
