// Windows metafiles: headers, the GDI drawing rules the renderer follows, and hostile input.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <filesystem>
#include <memory>

#include "Graphs/GraphicRegistry.h"
#include "Graphs/Metafile/FormatWMF.h"
#include "support/ByteWriters.h"
#include "support/GuiEnvironment.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::PutU16LE;
using test::PutU32LE;

const fs::path kCorpus = test::CorpusDir();

// Text needs fonts, fonts need a QGuiApplication.
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new test::GuiEnvironment);

// WMF records: a function and its 16-bit parameters as the file stores them.
struct Wmf {
  // Record bytes only; Plain and Placeable wrap them in a header and the closing record, so
  // records can be chained with Rec before either is called.
  std::vector<uint8_t> records;
  // The size field counts 16-bit words including the three-word record header, so a brush record
  // with four parameters stores 7; each int is truncated to 16 bits, so -1 is written as 0xFFFF.
  Wmf& Rec(uint16_t function, std::vector<int> words) {
    PutU32LE(records, static_cast<uint32_t>(3 + words.size()));
    PutU16LE(records, function);
    for (int w : words) PutU16LE(records, static_cast<uint16_t>(w));
    return *this;
  }
  // Splits a colour into two little-endian words: red in the low byte and green in the high byte
  // of the first, blue in the second, so Color(0, 0, 255) is {0, 255}.
  static std::vector<int> Color(int r, int g, int b) { return {g << 8 | r, b}; }
  Wmf& Brush(int r, int g, int b) {
    auto c = Color(r, g, b);
    // A style word of 0, the two colour words, then a hatch word of 0.
    return Rec(0x02FC, {0, c[0], c[1], 0});
  }
  Wmf& Pen(int style, int width, int r, int g, int b) {
    auto c = Color(r, g, b);
    // Style, width, a zero word, then the colour; the tests use style 5 as the pen that draws no
    // outline.
    return Rec(0x02FA, {style, width, 0, c[0], c[1]});
  }
  // Objects take table slots in creation order, so in these tests the first brush is 0 and the
  // next pen 1; a deleted slot is reused by the next object created.
  Wmf& Select(int i) { return Rec(0x012D, {i}); }
  // Parameters are stored in reverse, bottom, right, top, left; Window likewise writes the
  // origin's y before x and the extent's height before width.
  Wmf& Rectangle(int l, int t, int r, int b) { return Rec(0x041B, {b, r, t, l}); }
  Wmf& Window(int x, int y, int w, int h) { return Rec(0x020B, {y, x}).Rec(0x020C, {h, w}); }

  // Writes the 18-byte plain header: type 1, a header size of 9 words, version 0x300, a file size
  // of 0, 16 object slots, then zeros. Byte 18 is therefore the first record's size, which the
  // hostile-input test overwrites.
  std::vector<uint8_t> Plain() const {
    std::vector<uint8_t> out;
    for (int v : {1, 9, 0x300}) PutU16LE(out, v);
    PutU32LE(out, 0);
    PutU16LE(out, 16);
    PutU32LE(out, 0);
    PutU16LE(out, 0);
    out.insert(out.end(), records.begin(), records.end());
    PutU32LE(out, 3);
    PutU16LE(out, 0);  // EOF
    return out;
  }
  // Writes the 22-byte placeable prefix: a fixed key, a zero handle, the bounding box, its units
  // per inch, a reserved zero and a zero checksum, ahead of the plain file. The picture size is
  // box ÷ units per inch × 96, so 1440 × 720 at 1440 per inch gives 96 × 48.
  std::vector<uint8_t> Placeable(int l, int t, int r, int b, int inch) const {
    std::vector<uint8_t> out;
    PutU32LE(out, 0x9AC6CDD7);
    PutU16LE(out, 0);
    for (int v : {l, t, r, b, inch}) PutU16LE(out, static_cast<uint16_t>(v));
    PutU32LE(out, 0);
    PutU16LE(out, 0);
    const auto plain = Plain();
    out.insert(out.end(), plain.begin(), plain.end());
    return out;
  }
};

// EMF records: a type and its 32-bit parameters.
struct Emf {
  std::vector<uint8_t> records;
  // The size counts bytes: 8 for the type and size words plus 4 per value.
  Emf& Rec(uint32_t type, std::vector<int32_t> values) {
    PutU32LE(records, type);
    PutU32LE(records, static_cast<uint32_t>(8 + 4 * values.size()));
    for (int32_t v : values) PutU32LE(records, static_cast<uint32_t>(v));
    return *this;
  }
  // A frame in hundredths of a millimetre on a 100-pixels-per-millimetre... device of 96 dpi.
  std::vector<uint8_t> File(int frameW, int frameH) const {
    // The header record is 88 bytes: bounds 0..100, the frame, a signature, the version, zero byte
    // and record counts, 16 handles, three zero words, then a device of 960 × 960 pixels on 254 ×
    // 254 mm, which is 96 dpi. A frame of 2540 is 25.4 mm, one inch, so 96 pixels.
    std::vector<uint8_t> out;
    PutU32LE(out, 1);
    PutU32LE(out, 88);
    for (int v : {0, 0, 100, 100, 0, 0, frameW, frameH}) PutU32LE(out, static_cast<uint32_t>(v));
    PutU32LE(out, 0x464D4520);
    PutU32LE(out, 0x10000);
    PutU32LE(out, 0);   // bytes
    PutU32LE(out, 0);   // records
    PutU32LE(out, 16);  // handles, reserved
    PutU32LE(out, 0);
    PutU32LE(out, 0);
    PutU32LE(out, 0);
    for (int v : {960, 960, 254, 254}) PutU32LE(out, static_cast<uint32_t>(v));  // 96 dpi device
    out.insert(out.end(), records.begin(), records.end());
    // The closing record: type 14 and 20 bytes, with its size repeated as the last word.
    for (int v : {14, 20, 0, 0, 20}) PutU32LE(out, static_cast<uint32_t>(v));
    return out;
  }
};

// Returns the graphic even when loading fails, so the tests can ask for Empty and
// EmptyPictureReason.
std::unique_ptr<TWMFGraphic> Load(std::vector<uint8_t> bytes) {
  auto g = std::make_unique<TWMFGraphic>();
  TMemoryStream s(std::move(bytes));
  g->LoadFromStream(s);
  return g;
}

// Packs the colour as 0xRRGGBB to compare with the constants below.
uint32_t Rgb(const TBitmap& b, int x, int y) {
  const TRGBQuad c = b.PixelColor(x, y);
  return uint32_t{c.rgbRed} << 16 | c.rgbGreen << 8 | c.rgbBlue;
}

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlack = 0, kBlue = 0x0000FF;

// The negative box spans 200 units at 200 per inch, one inch, so 96 × 48 like the first case; a
// plain window is taken as pixels until its longer side passes 1024, where 4000 × 2000 becomes
// 1024 × 512; with no window the picture is 512 square.
TEST(MetafileHeader, GivesTheSizeAtScreenResolution) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int width, height;
  } cases[] = {
      {"placeable, 1440 units per inch", Wmf().Placeable(0, 0, 1440, 720, 1440), 96, 48},
      {"placeable, negative box origin", Wmf().Placeable(-100, -50, 100, 50, 200), 96, 48},
      {"plain, window extent", Wmf().Window(0, 0, 200, 100).Plain(), 200, 100},
      {"plain, large extent fits 1024", Wmf().Window(0, 0, 4000, 2000).Plain(), 1024, 512},
      {"plain, no window", Wmf().Plain(), 512, 512},
      {"EMF frame of 25.4 x 12.7 mm", Emf().File(2540, 1270), 96, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TWMFGraphic g;
    TMemoryStream s(c.bytes);
    ASSERT_TRUE(g.ReadProperties(s, 0));
    EXPECT_EQ(g.Properties().Width, c.width);
    EXPECT_EQ(g.Properties().Height, c.height);
    EXPECT_EQ(g.Properties().ColorScheme, csUnknown);
    // 250 is the bits-per-pixel value that BitsPerPixelText shows as a vector graphic; Load then
    // renders into a 24-bit bitmap whose untouched pixels are white.
    EXPECT_EQ(g.Properties().BitsPerPixel, 250);
    const auto loaded = Load(c.bytes);
    EXPECT_EQ(loaded->Width(), c.width);
    EXPECT_EQ(loaded->Height(), c.height);
    EXPECT_EQ(loaded->PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Rgb(*loaded, 0, 0), kWhite);
  }
}

TEST(MetafileRender, RectangleFillsItsPixelsWithoutTheRightAndBottomEdges) {
  Wmf w;
  // Style 5 with width 0 draws no outline, so only the brush paints: the rectangle 10..20 fills
  // columns and rows 10 to 19.
  w.Window(0, 0, 40, 40).Brush(255, 0, 0).Select(0).Pen(5, 0, 0, 0, 0).Select(1);
  w.Rectangle(10, 10, 20, 20);
  const auto g = Load(w.Plain());
  EXPECT_EQ(Rgb(*g, 10, 10), kRed);
  EXPECT_EQ(Rgb(*g, 19, 19), kRed);
  EXPECT_EQ(Rgb(*g, 20, 20), kWhite);
  EXPECT_EQ(Rgb(*g, 9, 10), kWhite);

  Wmf outlined;  // a one-pixel pen draws the border on the outermost filled pixels
  outlined.Window(0, 0, 40, 40).Brush(255, 0, 0).Select(0).Pen(0, 1, 0, 0, 0).Select(1);
  outlined.Rectangle(10, 10, 20, 20);
  const auto o = Load(outlined.Plain());
  // The border lands on columns 10 and 19 and row 19, inside the filled area, and column 20 stays
  // white.
  EXPECT_EQ(Rgb(*o, 10, 15), kBlack);
  EXPECT_EQ(Rgb(*o, 19, 15), kBlack);
  EXPECT_EQ(Rgb(*o, 15, 19), kBlack);
  EXPECT_EQ(Rgb(*o, 15, 15), kRed);
  EXPECT_EQ(Rgb(*o, 20, 15), kWhite);
}

TEST(MetafileRender, PolygonWithTheNullPenHasNoOutline) {
  Wmf w;
  w.Window(0, 0, 40, 40).Brush(0, 0, 255).Select(0).Pen(5, 1, 0, 0, 0).Select(1);
  // A point count of 4, then the x, y pairs (5,5), (35,5), (35,35), (5,35); with the null pen the
  // corner (5,5) is blue, not the black a one-pixel outline would give.
  w.Rec(0x0324, {4, 5, 5, 35, 5, 35, 35, 5, 35});
  const auto g = Load(w.Plain());
  for (auto [x, y] : {std::pair{5, 5}, {20, 5}, {5, 20}, {20, 20}, {34, 34}})
    EXPECT_EQ(Rgb(*g, x, y), kBlue) << x << "," << y;
  EXPECT_EQ(Rgb(*g, 36, 36), kWhite);
}

TEST(MetafileRender, WindowMapsOntoThePicture) {
  // 1000 logical units across a 96-pixel picture, the window starting at 1000.
  Wmf w;
  // The placeable box 1000..2000 at 1000 units per inch is one inch, 96 pixels, so each unit is
  // 0.096 pixels: the corner 1500, 1250 maps to 48, 24 and the far edge 2000 to 96, leaving 95 as
  // the last red pixel.
  w.Window(1000, 1000, 1000, 1000).Brush(255, 0, 0).Select(0).Pen(5, 0, 0, 0, 0).Select(1);
  w.Rectangle(1500, 1250, 2000, 2000);
  const auto g = Load(w.Placeable(1000, 1000, 2000, 2000, 1000));
  ASSERT_EQ(g->Width(), 96);
  EXPECT_EQ(Rgb(*g, 48, 24), kRed);
  EXPECT_EQ(Rgb(*g, 95, 95), kRed);
  EXPECT_EQ(Rgb(*g, 47, 50), kWhite);
  EXPECT_EQ(Rgb(*g, 60, 23), kWhite);

  // EMF: anisotropic mapping with a flipped y axis, on a 96-dpi reference device.
  Emf e;
  // The 100 × 100 unit window maps onto 96 pixels with y pointing up, so y 0..25 becomes the
  // bottom rows 72 to 95 and x 0..50 the columns 0 to 47.
  e.Rec(17, {8}).Rec(9, {100, 100}).Rec(11, {96, -96}).Rec(12, {0, 96});
  e.Rec(39, {1, 0, 0x0000FF, 0}).Rec(37, {1}).Rec(37, {int32_t(0x80000008)});
  e.Rec(43, {0, 0, 50, 25});  // the lower left part, y up
  const auto f = Load(e.File(2540, 2540));
  ASSERT_EQ(f->Width(), 96);
  EXPECT_EQ(Rgb(*f, 10, 90), kRed);
  EXPECT_EQ(Rgb(*f, 10, 60), kWhite);
  EXPECT_EQ(Rgb(*f, 60, 90), kWhite);
}

TEST(MetafileRender, RestoreDCBringsBackThePen) {
  Wmf w;
  // The red pen is selected before the state is saved and the blue one after; restoring with -1
  // goes back to the last save, so the line along y 10 comes out red.
  w.Window(0, 0, 20, 20).Pen(0, 1, 255, 0, 0).Select(0).Rec(0x001E, {});
  w.Pen(0, 1, 0, 0, 255).Select(1).Rec(0x0127, {-1});
  w.Rec(0x0214, {10, 0}).Rec(0x0213, {10, 20});  // MoveTo, LineTo (y, x)
  const auto g = Load(w.Plain());
  EXPECT_EQ(Rgb(*g, 5, 10), kRed);
}

TEST(MetafileRender, DeletedAndUnknownObjectsAreHarmless) {
  Wmf w;
  w.Window(0, 0, 20, 20).Brush(255, 0, 0).Select(0).Rec(0x01F0, {0});  // deleted while selected
  // Selecting and deleting slot 999, deleting slot 0 again and selecting -1 name no live object;
  // the load must go on past each.
  w.Select(999).Rec(0x01F0, {999}).Rec(0x01F0, {0}).Select(-1);
  w.Pen(5, 0, 0, 0, 0).Select(0);  // takes the freed slot 0
  w.Rectangle(0, 0, 10, 10);
  const auto g = Load(w.Plain());
  EXPECT_EQ(Rgb(*g, 5, 5), kRed);  // the selected copy of the brush stays in use

  Emf e;
  // Indexes far outside the table, a negative one and an unknown one with the high bit set must
  // not stop the load.
  e.Rec(37, {70000}).Rec(40, {-5}).Rec(37, {int32_t(0x80000063)}).Rec(39, {70000, 0, 0, 0});
  e.Rec(43, {0, 0, 10, 10});
  EXPECT_EQ(Load(e.File(2540, 2540))->Width(), 96);
}

TEST(MetafileRender, TextIsDrawnInTheTextColour) {
  Wmf w;
  w.Window(0, 0, 100, 40).Rec(0x0102, {1});  // transparent background
  // Font height -24 and weight 700, then zero words before the face name, packed two characters to
  // a word, low byte first.
  w.Rec(0x02FB, {-24, 0, 0, 0, 700, 0, 0, 0, 0, 'A' | 'r' << 8, 'i' | 'a' << 8, 'l'}).Select(0);
  w.Rec(0x0209, Wmf::Color(0, 0, 255));
  w.Rec(0x0521, {4, 'M' | 'M' << 8, 'M' | 'M' << 8, 30, 5});  // TextOut "MMMM" at (5, 30) top
  const auto g = Load(w.Plain());
  int blue = 0;
  // Glyph shapes depend on the installed fonts, so only the count of blue pixels is checked.
  for (int y = 0; y < g->Height(); ++y)
    for (int x = 0; x < g->Width(); ++x) blue += Rgb(*g, x, y) == kBlue;
  EXPECT_GT(blue, 40);
}

TEST(MetafileInput, GarbageAndTruncatedFilesGiveAnEmptyPictureOrFalse) {
  // An empty stream, three bytes and a run of 0xFF all fail the header read, and Load leaves an
  // empty picture for each.
  for (const std::vector<uint8_t>& bytes :
       {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3}, std::vector<uint8_t>(100, 0xFF)}) {
    TWMFGraphic g;
    TMemoryStream s(bytes);
    EXPECT_FALSE(g.ReadProperties(s, 0));
    EXPECT_TRUE(Load(bytes)->Empty());
  }
  // Records that lie about their sizes and counts.
  Wmf w;
  // Each of these records carries counts and sizes that its own parameter words cannot hold; the
  // load still keeps the 20 × 20 window.
  w.Window(0, 0, 20, 20).Rec(0x0324, {30000, 1, 2}).Rec(0x0538, {1000, 5000, 1, 2});
  w.Rec(0x0A32, {0, 0, 30000, 6}).Rec(0x0F43, {0x20, 0xCC, 0, 1, 1, 0, 0, 20, 20, 0, 0, 40, 0});
  EXPECT_EQ(Load(w.Plain())->Width(), 20);
  auto overlong = w.Plain();
  // Byte 18 is the low byte of the first record's size, turning the window origin's 5 words into
  // 255.
  overlong[18] = 0xFF;  // the first record claims more words than the file has: nothing after
  // 512 is the size of a plain file with no window, as in the header test.
  EXPECT_EQ(Load(overlong)->Width(), 512);  // it is read, not even the window
  Emf e;
  // EMF records whose counts reach 0x7FFFFFFF or -1 likewise leave a 96-pixel picture.
  e.Rec(86, {0, 0, 0, 0, 0x7FFFFFFF}).Rec(91, {0, 0, 0, 0, -1, -1, 5}).Rec(84, {0, 0, 0, 0, 1});
  e.Rec(81, {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 1000, 40, 2000, 100, 0, 0xCC0020, 5, 5});
  EXPECT_EQ(Load(e.File(2540, 2540))->Width(), 96);
  // Absurd sizes are refused with an empty picture, and the reader says why.
  const auto absurd = Load(Wmf().Placeable(-32768, -32768, 32767, 32767, 1));
  EXPECT_TRUE(absurd->Empty());
  EXPECT_EQ(absurd->EmptyPictureReason(), "Invalid WMF Image");
  TWMFGraphic emf;
  // The reason names the format by the file name's extension, so a .EMF name gives the EMF text; a
  // readable file leaves it empty.
  emf.SetFileName("bad.EMF");
  TMemoryStream garbage(std::vector<uint8_t>(100, 0xFF));
  emf.LoadFromStream(garbage);
  EXPECT_EQ(emf.EmptyPictureReason(), "Invalid EMF Image");
  EXPECT_EQ(Load(Wmf().Plain())->EmptyPictureReason(), "");
}

// A header of a hundred bytes can ask for any size: the picture stays within 2^24 pixels,
// keeping the proportions and the whole drawing.
TEST(MetafileInput, HugeHeadersAreDrawnSmaller) {
  // 433493 hundredths of a millimetre is 170.67 inches, 16384 pixels at 96 dpi; 16384² is 2^28, so
  // each side is quartered to 4096 and the red half starts at column 2048. The 16384 × 8192 frame
  // is scaled by √(1/8) to 5792 × 2896, just under 2^24, and 32767 × 500 already fits.
  Emf halves;  // the right half red, in reference-device pixels (96 dpi)
  halves.Rec(39, {1, 0, 0x0000FF, 0}).Rec(37, {1}).Rec(37, {int32_t(0x80000008)});
  halves.Rec(43, {8192, 0, 16384, 16384});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int width, height;
  } cases[] = {
      {"EMF frame of 16384 x 16384 pixels", halves.File(433493, 433493), 4096, 4096},
      {"EMF frame of 16384 x 8192 pixels", Emf().File(433493, 216747), 5792, 2896},
      {"placeable WMF box of 16384 x 16384 pixels", Wmf().Placeable(0, 0, 16384, 16384, 96), 4096,
       4096},
      {"placeable WMF box of 32767 x 500 pixels, within the limit",
       Wmf().Placeable(0, 0, 32767, 500, 96), 32767, 500},
  };
  std::unique_ptr<TWMFGraphic> first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TWMFGraphic g;
    TMemoryStream s(c.bytes);
    ASSERT_TRUE(g.ReadProperties(s, 0));
    EXPECT_EQ(g.Properties().Width, c.width);
    EXPECT_EQ(g.Properties().Height, c.height);
    auto loaded = Load(c.bytes);
    EXPECT_EQ(loaded->Width(), c.width);
    EXPECT_EQ(loaded->Height(), c.height);
    // Keeps the first case, the red-half picture, for the pixel checks below.
    if (!first) first = std::move(loaded);
  }
  EXPECT_EQ(Rgb(*first, 2047, 2000), kWhite);
  EXPECT_EQ(Rgb(*first, 2049, 2000), kRed);
  EXPECT_EQ(Rgb(*first, 4095, 4095), kRed);
}

TEST(MetafileCorpus, DrawsTheClockAtScreenResolution) {
  // The reader is chosen by extension whatever its case.
  auto reader = CreateReaderForFile("clock.WMF");
  ASSERT_NE(dynamic_cast<TWMFGraphic*>(reader.get()), nullptr);
  reader->LoadFromFile(kCorpus / "wmf" / "im_clock.wmf");
  EXPECT_EQ(reader->Width(), 490);  // 3096 x 3124 units at 606 per inch
  // 3124 × 96 ÷ 606 = 494.9, rounded to 495, as 3096 gives 490.5 rounded down to 490.
  EXPECT_EQ(reader->Height(), 495);
  EXPECT_EQ(Rgb(*reader, 260, 200), 0xFFFF9E);  // the clock face
  EXPECT_EQ(Rgb(*reader, 5, 5), kWhite);
  // These files are only checked to load into a non-empty picture.
  for (const char* name : {"pillow_drawing.emf", "emf_test-007.emf", "emf_test-104.emf"}) {
    auto emf = CreateReaderForFile(name);
    emf->LoadFromFile(kCorpus / "emf" / name);
    EXPECT_FALSE(emf->Empty()) << name;
  }
}

}  // namespace
}  // namespace pixolet
