// The Photoshop, Autodesk, Dr. Halo, Photo CD and Paint Shop Pro readers and their
// decompressors: what the corpus does not cover (every colour mode and depth, edge cases of the
// properties, corrupt data, hostile headers), on small pictures built here.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Graphs/Decoders/CUTRLEDecoder.h"
#include "Graphs/Decoders/PSPRLEDecoder.h"
#include "Graphs/Formats/FormatAUD.h"
#include "Graphs/Formats/FormatCUT.h"
#include "Graphs/Formats/FormatPCD.h"
#include "Graphs/Formats/FormatPSD.h"
#include "Graphs/Formats/FormatPSP.h"
#include "Graphs/GraphicRegistry.h"
#include "support/ByteWriters.h"
#include "support/ErrorOf.h"

namespace pixolet {
namespace {
using test::Append;
using test::Bytes;
using test::PutU16BE;
using test::PutU16LE;
using test::PutU32BE;
using test::PutU32LE;

// ---- helpers -------------------------------------------------------------------------------

template <typename Reader>
Reader load(const Bytes& bytes) {
  // The reader is default-constructed and returned by value after a full load, so tests can read
  // both its pixels and its Properties(); anything LoadFromStream throws reaches the caller
  // uncaught.
  Reader reader;
  TMemoryStream stream(bytes);
  reader.LoadFromStream(stream);
  return reader;
}

// The message of what loading throws (empty when it does not throw the expected type).
template <typename Reader, typename Error>
std::string failure(const Bytes& bytes) {
  // The loaded reader is discarded and only the thrown message counts. Calls sit in doubled
  // parentheses inside EXPECT_EQ because the comma between the two template arguments would
  // otherwise split the macro's arguments.
  return test::ErrorOf<Error>([&] { load<Reader>(bytes); });
}

uint32_t rgb(const TBitmap& b, int x, int y) {
  const TRGBQuad c = b.PixelColor(x, y);
  // Packs red into bits 16 to 23, green into 8 to 15 and blue into 0 to 7, and drops rgbReserved.
  // Red 0x0A, green 0x14 and blue 0x1E give 0x0A141E, the form every expected colour below takes.
  return uint32_t{c.rgbRed} << 16 | uint32_t{c.rgbGreen} << 8 | c.rgbBlue;
}

// ---- Photoshop -----------------------------------------------------------------------------

struct PsdSpec {
  uint16_t channels, depth, mode;
  // Brace lists fill channels, depth and mode, then width before height: {1, 8, 1, 300000, 30000}
  // is 300000 wide and 30000 tall, although psd() writes the height first.
  uint32_t width = 2, height = 1;
  Bytes colorData = {};
  uint16_t compression = 0;
};

// A file with the given image data (after the compression word).
Bytes psd(const PsdSpec& s, const Bytes& data) {
  Bytes b = {'8', 'B', 'P', 'S'};
  PutU16BE(b, 1);
  // Six reserved zero bytes. After them the channel count sits at offset 12, height at 14, width
  // at 18, depth at 22, mode at 24 and the colour-mode data length at 26 to 29.
  b.resize(b.size() + 6);
  PutU16BE(b, s.channels);
  PutU32BE(b, s.height);
  PutU32BE(b, s.width);
  PutU16BE(b, s.depth);
  PutU16BE(b, s.mode);
  PutU32BE(b, static_cast<uint32_t>(s.colorData.size()));
  Append(b, s.colorData);
  // A four-byte resource section with arbitrary contents, so the reader must skip it by its length
  // rather than parse it.
  PutU32BE(b, 4);  // image resources, skipped
  Append(b, {1, 2, 3, 4});
  PutU32BE(b, 0);  // no layers
  // The compression word follows the empty layer section directly, and the given data follows it
  // unchanged.
  PutU16BE(b, s.compression);
  Append(b, data);
  return b;
}

// Data holds each channel's whole plane in turn. For the 2 x 1 rgb case {1, 2, 3, 4, 5, 6}, red is
// 1, 2, green 3, 4 and blue 5, 6, so the pixels are 0x010305 and 0x020406.
struct PsdCase {
  const char* name;
  PsdSpec spec;
  Bytes data;  // raw planes
  TPixelFormat format;
  uint8_t scheme;
  uint32_t left, right;  // colours of the two pixels
};

// Expected colours traced from the planes: in bitmap mode 0x40 sets the second pixel's bit, which
// reads black. 16-bit samples are scaled rather than cut to their high byte, so 0x8000 becomes
// 0x7F. In CMYK a cyan of 0 with the rest at 255 gives 0x00FFFF, and a black of 0 gives 0x000000.
const PsdCase kPsdCases[] = {
    {"bitmap", {1, 1, 0}, {0x40}, TPixelFormat::pf1bit, csG, 0xFFFFFF, 0x000000},
    {"gray", {1, 8, 1}, {0x10, 0xF0}, TPixelFormat::pf8bit, csG, 0x101010, 0xF0F0F0},
    {"gray16", {1, 16, 1}, {0xFF, 0xFF, 0x80, 0x00}, TPixelFormat::pf8bit, csG, 0xFFFFFF, 0x7F7F7F},
    {"duotone", {1, 8, 8}, {0x00, 0x80}, TPixelFormat::pf8bit, csG, 0x000000, 0x808080},
    {"rgb", {3, 8, 3}, {1, 2, 3, 4, 5, 6}, TPixelFormat::pf24bit, csRGB, 0x010305, 0x020406},
    {"rgb16",
     {3, 16, 3},
     {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0x80, 0x00},
     TPixelFormat::pf24bit,
     csRGB,
     0xFF0000,
     0x00FF7F},
    {"rgba",
     {4, 8, 3},
     {9, 8, 7, 6, 5, 4, 255, 0},
     TPixelFormat::pf32bit,
     csRGBA,
     0x090705,
     0x080604},
    {"rgb, extra channels unused",
     {6, 8, 3},
     {9, 8, 7, 6, 5, 4, 255, 255, 1, 1, 1, 1},
     TPixelFormat::pf32bit,
     csRGBA,
     0x090705,
     0x080604},
    {"multichannel",
     {3, 8, 7},
     {1, 2, 3, 4, 5, 6},
     TPixelFormat::pf24bit,
     csRGB,
     0x010305,
     0x020406},
    {"multichannel of one", {1, 8, 7}, {7, 9}, TPixelFormat::pf8bit, csG, 0x070707, 0x090909},
    // Photoshop stores ink inverted: 255 is no ink.
    {"cmyk",
     {4, 8, 4},
     {255, 0, 255, 255, 255, 255, 255, 255},
     TPixelFormat::pf24bit,
     csCMYK,
     0xFFFFFF,
     0x00FFFF},
    {"cmyk, black",
     {5, 8, 4},
     {255, 255, 255, 255, 255, 255, 0, 255, 0, 0},
     TPixelFormat::pf24bit,
     csCMYK,
     0x000000,
     0xFFFFFF},
    {"lab",
     {3, 8, 9},
     {255, 0, 128, 128, 128, 128},
     TPixelFormat::pf24bit,
     csCIELab,
     0xFFFFFF,
     0x000000},
};

// Each case runs under SCOPED_TRACE so a failure names it. BitsPerSample must echo the header
// depth even where the bitmap is 8-bit, as in gray16, and every mode reports big-endian options.
TEST(PSD, DecodesEveryColourMode) {
  for (const PsdCase& c : kPsdCases) {
    SCOPED_TRACE(c.name);
    const auto g = load<TPSDGraphic>(psd(c.spec, c.data));
    ASSERT_EQ(g.Width(), 2);
    ASSERT_EQ(g.Height(), 1);
    EXPECT_EQ(g.PixelFormat(), c.format);
    EXPECT_EQ(g.Properties().ColorScheme, c.scheme);
    EXPECT_EQ(g.Properties().BitsPerSample, c.spec.depth);
    EXPECT_TRUE(g.Properties().Options & ioBigEndian);
    EXPECT_EQ(rgb(g, 0, 0), c.left);
    EXPECT_EQ(rgb(g, 1, 0), c.right);
  }
}

TEST(PSD, AlphaFromTheFourthChannel) {
  // Four channels in RGB mode: the fourth plane, 255 then 0, becomes each pixel's rgbReserved
  // alpha.
  const auto g = load<TPSDGraphic>(psd({4, 8, 3}, {9, 8, 7, 6, 5, 4, 255, 0}));
  EXPECT_TRUE(g.Properties().HasAlpha);
  EXPECT_EQ(g.PixelColor(0, 0).rgbReserved, 255);
  EXPECT_EQ(g.PixelColor(1, 0).rgbReserved, 0);
}

TEST(PSD, IndexedTakesThePlanarColourModeData) {
  // The colour-mode data holds 256 reds, then 256 greens, then 256 blues. Entry 1 is set to 0x11,
  // 0x22, 0x33 and entry 0 stays black, so pixel indices 1 and 0 read 0x112233 and 0.
  Bytes map(768);
  map[1] = 0x11;        // red of entry 1
  map[256 + 1] = 0x22;  // green
  map[512 + 1] = 0x33;  // blue
  PsdSpec s{1, 8, 2};
  s.colorData = map;
  const auto g = load<TPSDGraphic>(psd(s, {1, 0}));
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(g.Properties().ColorScheme, csIndexed);
  EXPECT_EQ(rgb(g, 0, 0), 0x112233u);
  EXPECT_EQ(rgb(g, 1, 0), 0x000000u);
}

TEST(PSD, PackBitsRowsEqualRawRows) {
  // Three RGB channels of a 4 x 2 picture make six rows of four bytes: the red rows first, then
  // green, then blue.
  PsdSpec s{3, 8, 3, 4, 2};
  const Bytes raw = {1, 1, 1, 1, 2, 3, 4, 5, 6, 6, 6, 6, 7, 8, 9, 10, 0, 0, 0, 0, 9, 9, 9, 9};
  // Per row: a repeat of four, or a literal of four.
  const Bytes r0 = {0xFD, 1}, r1 = {3, 2, 3, 4, 5}, r2 = {0xFD, 6}, r3 = {3, 7, 8, 9, 10},
              r4 = {0xFD, 0}, r5 = {0xFD, 9};
  // 0xFD is -3 as a signed byte, a repeat of 1 - (-3) = 4 copies of the next byte; 3 is a literal
  // of 3 + 1 = 4 bytes.
  Bytes packed;
  // All six 16-bit byte counts come first, in channel then row order, before any row data.
  for (const Bytes* r : {&r0, &r1, &r2, &r3, &r4, &r5}) PutU16BE(packed, r->size());
  for (const Bytes* r : {&r0, &r1, &r2, &r3, &r4, &r5}) Append(packed, *r);
  const auto a = load<TPSDGraphic>(psd(s, raw));
  s.compression = 1;
  const auto b = load<TPSDGraphic>(psd(s, packed));
  EXPECT_EQ(b.Properties().Compression, ctPackedBits);
  EXPECT_EQ(a.Properties().Compression, ctNone);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(rgb(a, x, y), rgb(b, x, y)) << x << "," << y;
  // Pixel (1, 1) takes red row 1 (2, 3, 4, 5), green row 1 (7, 8, 9, 10) and blue row 1 (all 9),
  // giving 3, 8, 9.
  EXPECT_EQ(rgb(b, 1, 1), 0x030809u);
}

TEST(PSD, RejectsBadFiles) {
  // A one-channel 8-bit gray 2 x 1 file that loads; the first bad cases alter copies of it.
  const Bytes good = psd({1, 8, 1}, {1, 2});
  Bytes lower = good;
  lower[1] = 'b';  // the signature is case-sensitive
  Bytes version2 = good;
  // Byte 5 is the low byte of the big-endian version word at offset 4.
  version2[5] = 2;
  struct {
    const char* name;
    Bytes bytes;
  } const cases[] = {
      {"lower-case signature", lower},
      {"version 2", version2},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
      {"no channels", psd({0, 8, 1}, {1, 2})},
      {"depth 32", psd({1, 32, 1}, Bytes(8))},
      {"bitmap of 8 bits", psd({1, 8, 0}, {1, 2})},
      {"rgb of two channels", psd({2, 8, 3}, {1, 2, 3, 4})},
      {"colour mode 5", psd({1, 8, 5}, {1, 2})},
      {"compression 4", psd({1, 8, 1, 2, 1, {}, 4}, {1, 2})},
      {"row counts cut short", psd({1, 8, 1, 2, 1, {}, 1}, {0})},
      {"section length past the end",
       [&] {
         // Byte 29 is the low byte of that length. It claims 127 bytes where only the 16 bytes of
         // the rest of the file follow.
         Bytes b = good;
         b[29] = 0x7F;  // colour-mode data length
         return b;
       }()},
  };
  // Every malformed case, from a bad signature to a row-count table one byte short of its two,
  // must fail with the same message. Compression 2, checked after the loop, gets the unsupported
  // message instead.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((failure<TPSDGraphic, EInvalidGraphic>(c.bytes)), "Invalid PSD Image");
  }
  EXPECT_EQ((failure<TPSDGraphic, EInvalidGraphic>(psd({1, 8, 1, 2, 1, {}, 2}, {1, 2}))),
            "Unsupported PSD Image");
}

TEST(PSD, CorruptPackBitsRowThrows) {
  Bytes data;
  // 0xF0 as a signed byte is -16, and 1 - (-16) gives the run's 17 copies. Overflowing the row is
  // a compression error, not an invalid-image one.
  PutU16BE(data, 2);
  Append(data, {0xF0, 7});  // a run of 17 into a row of 2
  EXPECT_THROW(load<TPSDGraphic>(psd({1, 8, 1, 2, 1, {}, 1}, data)), EGraphicCompression);
}

TEST(PSD, HostileSizeNeverAllocates) {
  // 300000 x 300000 claimed, a few bytes of data.
  EXPECT_EQ((failure<TPSDGraphic, EInvalidGraphic>(psd({1, 8, 1, 300000, 300000}, {1, 2}))),
            "Invalid PSD Image");
  // This time the header and all 30000 row counts, one per row of the single channel, are present,
  // and the expected failure changes to EOutOfResources.
  Bytes counts;
  for (int i = 0; i < 30000; ++i) PutU16BE(counts, 0);
  EXPECT_THROW(load<TPSDGraphic>(psd({1, 8, 1, 300000, 30000, {}, 1}, counts)), EOutOfResources);
}

TEST(PSD, RowsThatEndEarlyStayZero) {
  Bytes data;
  // Row 0 holds 2 bytes: 0xFF is -1, a run of two 9s.
  PutU16BE(data, 2);
  PutU16BE(data, 40);  // the second row claims more than the file holds
  Append(data, {0xFF, 9, 0x01, 5});
  // Row 1's bytes are 0x01 and 5, a literal of two of which only the 5 is present, so its second
  // pixel stays zero.
  const auto g = load<TPSDGraphic>(psd({1, 8, 1, 2, 2, {}, 1}, data));
  EXPECT_EQ(rgb(g, 1, 0), 0x090909u);
  EXPECT_EQ(rgb(g, 0, 1), 0x050505u);
  EXPECT_EQ(rgb(g, 1, 1), 0x000000u);
}

TEST(PSD, RegisteredForBothExtensions) {
  // CreateReaderForFile ignores the case of the extension, as B.PDD shows.
  for (const char* name : {"a.psd", "B.PDD"})
    EXPECT_NE(dynamic_cast<TPSDGraphic*>(CreateReaderForFile(name).get()), nullptr) << name;
}

// ---- Autodesk Animator ---------------------------------------------------------------------

Bytes aud(uint16_t width, uint16_t height, const Bytes& pixels) {
  Bytes b;
  // Magic word 0x9119, little-endian, then width and height; the header is zero-padded to 32 bytes
  // before the palette.
  PutU16LE(b, 0x9119);
  PutU16LE(b, width);
  PutU16LE(b, height);
  b.resize(32);
  Bytes palette(768);
  // 768 bytes of 6-bit components, with entry n holding n % 64 in each component. The reader
  // shifts them left by 2, so entry 2 becomes 0x080808.
  for (size_t i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i / 3 % 64);
  palette[3] = 63;  // entry 1: red at full, green and blue 1
  Append(b, palette);
  // One byte per pixel, row after row, with no padding.
  Append(b, pixels);
  return b;
}

TEST(AUD, DecodesIndexedPixels) {
  // A 3 x 2 picture. Pixel (0, 1) is the fourth byte, 2, which is why it reads 0x080808.
  const auto g = load<TAUDGraphic>(aud(3, 2, {0, 1, 2, 2, 1, 0}));
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(g.Width(), 3);
  EXPECT_EQ(g.Height(), 2);
  EXPECT_EQ(rgb(g, 1, 0), 0xFC0404u);  // 6-bit components shifted left by 2
  EXPECT_EQ(rgb(g, 0, 1), 0x080808u);
  EXPECT_EQ(g.ScanLine(1)[2], 0);
  const TImageProperties& p = g.Properties();
  EXPECT_EQ(p.ColorScheme, csIndexed);
  EXPECT_EQ(p.BitsPerSample, 8);
  EXPECT_EQ(p.SamplesPerPixel, 1);
  EXPECT_EQ(p.BitsPerPixel, 8);
  EXPECT_EQ(p.Compression, ctNone);
}

TEST(AUD, RejectsBadFiles) {
  Bytes noMagic = aud(1, 1, {0});
  noMagic[0] = 0x18;
  // Refused: a changed low byte of the magic, three pixels for a 2 x 2 picture, zero width, and a
  // file holding only the magic.
  for (const Bytes& b : {noMagic, aud(2, 2, {0, 0, 0}), aud(0, 1, {}), Bytes{0x19, 0x91}})
    EXPECT_EQ((failure<TAUDGraphic, EInvalidGraphic>(b)), "Invalid Autodesk Image");
}

TEST(AUD, RegisteredForBothExtensions) {
  for (const char* name : {"a.cel", "b.PIC"})
    EXPECT_NE(dynamic_cast<TAUDGraphic*>(CreateReaderForFile(name).get()), nullptr) << name;
}

// ---- Dr. Halo CUT -------------------------------------------------------------------------

// A picture of the given encoded lines (each line gets its byte count).
Bytes cut(uint16_t width, uint16_t height, const std::vector<Bytes>& lines) {
  Bytes b;
  PutU16LE(b, width);
  PutU16LE(b, height);
  // A zero third word ends the six-byte header. Each line then carries a 16-bit byte count before
  // its encoded bytes.
  PutU16LE(b, 0);
  for (const Bytes& line : lines) {
    PutU16LE(b, static_cast<unsigned>(line.size()));
    Append(b, line);
  }
  return b;
}

// A Dr. Halo palette of count entries (component values given per entry).
Bytes haloPalette(unsigned count) {
  // Signature 'AH', then the header is padded to 12. The largest index, count - 1, sits at offset
  // 12, and entries start at offset 40, three 16-bit words each.
  Bytes b = {'A', 'H'};
  b.resize(12);
  PutU16LE(b, count - 1);
  b.resize(40);
  for (unsigned i = 0; i < count; ++i) {
    // An entry that would cross a 512-byte boundary starts the next block instead. 40 + 78 x 6 =
    // 508 leaves only four bytes, so entry 78 starts at 512.
    if (b.size() % 512 + 6 > 512) b.resize(b.size() + 512 - b.size() % 512);
    PutU16LE(b, 0x100 | i);  // the high byte is ignored
    // Green is 2i and blue 255 - i, and only low bytes reach the colour. Entry 200 therefore gives
    // green 400 & 0xFF = 0x90 and blue 55, the 0xC89037 expected below.
    PutU16LE(b, 2 * i);
    PutU16LE(b, 255 - i);
  }
  return b;
}

// source is one line's encoded bytes and width is the length of the line decoded into. An empty
// expected line marks a case that must throw EGraphicCompression.
struct RleCase {
  const char* name;
  Bytes source;
  size_t width;
  Bytes expected;  // empty: throws
};

// Each case decoded into a line of its width by a new decoder.
template <typename Decoder, size_t N>
void ExpectPackets(const RleCase (&cases)[N]) {
  // A new decoder per case keeps one case's state out of the next. The output starts zeroed, which
  // is why short data leaves trailing zeros.
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(c.width);
    Decoder decoder;
    if (c.expected.empty()) {
      EXPECT_THROW(decoder.Decode(c.source, out), EGraphicCompression);
      continue;
    }
    decoder.Decode(c.source, out);
    EXPECT_EQ(out, c.expected);
  }
}

// In this line encoding a byte with the high bit set repeats the next byte (low 7 bits) times, a
// byte below 0x80 is a literal of that many bytes, and zero ends the line: 0x83 7 gives 7, 7, 7.
const RleCase kCutRleCases[] = {
    {"run", {0x83, 7, 0}, 3, {7, 7, 7}},
    {"literal", {0x02, 4, 5, 0x81, 6, 0}, 3, {4, 5, 6}},
    {"zero ends the line", {0x01, 4, 0, 0x81, 9}, 3, {4, 0, 0}},
    {"data ends early", {0x82, 3}, 4, {3, 3, 0, 0}},
    {"literal cut short", {0x03, 1}, 3, {1, 0, 0}},
    {"run past the line", {0x84, 1, 0}, 3, {}},
    {"literal past the line", {0x04, 1, 2, 3, 4, 0}, 3, {}},
};

TEST(CUTRLEDecoder, Packets) {
  ExpectPackets<TCUTRLEDecoder>(kCutRleCases);
}

class CUT : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own directory, named after the random seed and the test and removed in
    // TearDown, so one test's .cut and .pal files never meet another's.
    dir_ = std::filesystem::temp_directory_path() /
           ("pixolet-cut-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path write(const std::string& name, const Bytes& bytes) {
    test::WriteBytes(dir_ / name, bytes);
    return dir_ / name;
  }
  std::filesystem::path dir_;
};

// The first line decodes to 1, 1, 2 (a run of two 1s, then a literal 2) and the second to 200, 0,
// 90.
const std::vector<Bytes> kLines = {{0x82, 1, 0x01, 2, 0}, {0x03, 200, 0, 90, 0}};

TEST_F(CUT, PaletteFromTheSiblingFile) {
  const auto file = write("pic.cut", cut(3, 2, kLines));
  // The palette is written beside the picture under the same base name, and the reader finds it
  // from the picture's file name alone.
  write("pic.pal", haloPalette(256));
  auto reader = CreateReaderForFile(file.string());
  ASSERT_NE(dynamic_cast<TCUTGraphic*>(reader.get()), nullptr);
  reader->LoadFromFile(file);
  EXPECT_EQ(reader->PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(reader->ScanLine(0)[2], 2);
  // Entry 1 is red 1, green 2, blue 254 (0x0102FE); index 2 at (2, 0) gives 0x0204FD.
  EXPECT_EQ(rgb(*reader, 0, 0), 0x0102FEu);
  EXPECT_EQ(rgb(*reader, 2, 0), 0x0204FDu);
  // Entry 200 lies in the second 512-byte block.
  EXPECT_EQ(rgb(*reader, 0, 1), 0xC89037u);
  const TImageProperties& p = reader->Properties();
  EXPECT_EQ(p.Compression, ctRLE);
  EXPECT_EQ(p.ColorScheme, csIndexed);
  EXPECT_EQ(p.BitsPerPixel, 8);
}

TEST_F(CUT, GrayRampWithoutAPalette) {
  const auto file = write("lone.cut", cut(3, 2, kLines));
  TCUTGraphic reader;
  // With no .pal beside it, index i reads as gray i, i, i: 200 gives 0xC8C8C8 and 90 gives
  // 0x5A5A5A.
  reader.SetFileName(file);
  reader.LoadFromFile(file);
  EXPECT_EQ(rgb(reader, 0, 1), 0xC8C8C8u);
  EXPECT_EQ(rgb(reader, 2, 1), 0x5A5A5Au);
  // A stream without a file name too.
  const auto g = load<TCUTGraphic>(cut(3, 2, kLines));
  EXPECT_EQ(rgb(g, 0, 0), 0x010101u);
}

TEST_F(CUT, ShortPaletteLeavesTheRestBlack) {
  const auto file = write("few.cut", cut(3, 2, kLines));
  // A palette of entries 0 and 1 only; indices beyond it read black.
  write("few.pal", haloPalette(2));
  TCUTGraphic reader;
  reader.SetFileName(file);
  reader.LoadFromFile(file);
  EXPECT_EQ(rgb(reader, 0, 0), 0x0102FEu);
  EXPECT_EQ(rgb(reader, 2, 0), 0x000000u);  // entry 2 is past the palette's largest index
}

TEST(CUTFile, LinesAfterTheDataStayZero) {
  // Three lines are claimed but there are only two line records, the second empty, so rows 1 and 2
  // stay zero.
  const auto g = load<TCUTGraphic>(cut(2, 3, {{0x82, 5, 0}, {}}));
  EXPECT_EQ(g.ScanLine(0)[1], 5);
  EXPECT_EQ(g.ScanLine(1)[0], 0);
  EXPECT_EQ(g.ScanLine(2)[1], 0);
}

TEST(CUTFile, RejectsBadHeaders) {
  // Refused: a two-byte file, zero width, zero height, and a one-pixel-wide picture of three lines
  // with a single record.
  for (const Bytes& b : {Bytes{1, 0}, cut(0, 1, {{0}}), cut(1, 0, {}), cut(1, 3, {{0}})})
    EXPECT_EQ((failure<TCUTGraphic, EInvalidGraphic>(b)), "Invalid CUT Image");
  // 0x85 asks for five copies in a two-pixel line, which is a compression error.
  EXPECT_THROW(load<TCUTGraphic>(cut(2, 1, {{0x85, 1, 0}})), EGraphicCompression);
  // 65535 x 65535 claimed: refused before anything is allocated.
  std::vector<Bytes> lines(65535, Bytes{});
  EXPECT_THROW(load<TCUTGraphic>(cut(65535, 65535, lines)), EOutOfResources);
}

// ---- Photo CD ------------------------------------------------------------------------------

// An image pack (Base at sector 96) or an overview pack (sector 5) of neutral gray luma 40
// with a luma 250 block of 2 x 2 pixels at the stored top-left corner.
Bytes pcd(bool overview, uint8_t rotation = 0) {
  // The overview pack is 192 x 128 at sector 5, and the image pack's base is 768 x 512 at sector
  // 96; sectors are 2048 bytes.
  const size_t w = overview ? 192 : 768, h = overview ? 128 : 512;
  const size_t start = (overview ? 5 : 96) * 2048;
  // Each pair of rows takes 3w bytes: two luma rows of w, then w / 2 of each chroma. A picture
  // therefore takes w x h x 3 / 2 bytes.
  Bytes b(start + w * h * 3 / 2);
  if (overview) {
    std::memcpy(b.data(), "PCD_OPA", 7);
  } else {
    // The image pack's signature sits at sector 1 and its rotation byte at 3586, 1538 bytes into
    // that sector.
    std::memcpy(b.data() + 2048, "PCD_IPI", 7);
    b[3586] = rotation;
  }
  for (size_t pair = 0; pair < h / 2; ++pair) {
    uint8_t* p = b.data() + start + pair * w * 3;
    std::memset(p, 40, 2 * w);
    std::memset(p + 2 * w, 156, w / 2);          // chroma 1 (blue) at zero
    std::memset(p + 2 * w + w / 2, 137, w / 2);  // chroma 2 (red) at zero
  }
  uint8_t* first = b.data() + start;
  // Pixels (0, 0), (1, 0), (0, 1) and (1, 1), since row 1 starts w bytes after row 0.
  first[0] = first[1] = first[w] = first[w + 1] = 250;
  return b;
}

TEST(PCD, OverviewPackYields192By128) {
  const auto g = load<TPCDGraphic>(pcd(true));
  EXPECT_EQ(g.Width(), 192);
  EXPECT_EQ(g.Height(), 128);
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf24bit);
  const TImageProperties& p = g.Properties();
  EXPECT_TRUE(p.Overview);
  EXPECT_EQ(p.ColorScheme, csPhotoYCC);
  EXPECT_EQ(p.BitsPerSample, 8);
  EXPECT_EQ(p.SamplesPerPixel, 3);
  EXPECT_EQ(p.BitsPerPixel, 24);
  EXPECT_EQ(p.Compression, ctNone);
  EXPECT_EQ(rgb(g, 1, 1), 0xFAFAFAu);  // neutral chroma keeps the luma
  EXPECT_EQ(rgb(g, 2, 2), 0x282828u);
}

struct RotationCase {
  uint8_t rotation;
  int width, height;
  int cornerX, cornerY;  // where the stored top-left pixel lands
};

// With a quarter turn the picture becomes 512 x 768 and the stored corner moves to a corner of the
// turned picture; 0xFC & 3 is 0, so no turn.
const RotationCase kRotations[] = {
    {0, 768, 512, 0, 0},     {1, 512, 768, 0, 767},  // a quarter turn counter-clockwise
    {2, 768, 512, 767, 511}, {3, 512, 768, 511, 0},  // clockwise
    {0xFC, 768, 512, 0, 0},                          // only the low two bits count
};

TEST(PCD, BaseResolutionTurnedByTheRotationField) {
  for (const RotationCase& c : kRotations) {
    SCOPED_TRACE(static_cast<int>(c.rotation));
    const auto g = load<TPCDGraphic>(pcd(false, c.rotation));
    ASSERT_EQ(g.Width(), c.width);
    ASSERT_EQ(g.Height(), c.height);
    EXPECT_EQ(g.Properties().Width, c.width);
    EXPECT_EQ(g.Properties().Rotation, c.rotation & 3);
    EXPECT_FALSE(g.Properties().Overview);
    EXPECT_EQ(rgb(g, c.cornerX, c.cornerY), 0xFAFAFAu);
    // The middle stays at luma 40 in every turn, because the bright block only covers one corner.
    EXPECT_EQ(rgb(g, c.width / 2, c.height / 2), 0x282828u);
  }
}

TEST(PCD, ChromaIsEnlargedByAveragingNeighbours) {
  Bytes b = pcd(true);
  // 2 x 192 skips the pair's two luma rows and 96 = 192 / 2 skips chroma 1, so c2[1] is the chroma
  // 2 sample covering pixels 2 and 3.
  uint8_t* c2 = b.data() + 5 * 2048 + 2 * 192 + 96;  // first chroma 2 line
  c2[1] = 217;                                       // red difference +80 at pixel 2
  // The next pair's chroma 2 stays at zero.
  const auto g = load<TPCDGraphic>(b);
  const auto red = [&](int x, int y) { return g.PixelColor(x, y).rgbRed; };
  // Red rises above the luma 40 only where the raised sample or its interpolated neighbours reach.
  // Pixel 3 and row 1 sit between 217 and the zero point 137, while pixel 4 and row 2 see only
  // zero points.
  EXPECT_EQ(red(0, 0), 250);
  EXPECT_GT(red(2, 0), 40);
  EXPECT_GT(red(3, 0), 40);  // between pixels 2 and 4 of the line
  EXPECT_LT(red(3, 0), red(2, 0));
  EXPECT_GT(red(2, 1), 40);  // between this pair's chroma and the next pair's
  EXPECT_LT(red(2, 1), red(2, 0));
  EXPECT_EQ(red(4, 0), 40);
  EXPECT_EQ(red(2, 2), 40);
}

TEST(PCD, RejectsBadFiles) {
  Bytes noSignature = pcd(false);
  noSignature[2048] = 'X';
  const Bytes image = pcd(false), overview = pcd(true);
  // Refused: the signature changed, the image pack one byte short, the overview cut off before its
  // sector 5 data, and 2051 zero bytes.
  for (const Bytes& b : {noSignature, Bytes(image.begin(), image.end() - 1),
                         Bytes(overview.begin(), overview.begin() + 4096), Bytes(2051, 0)})
    EXPECT_EQ((failure<TPCDGraphic, EInvalidGraphic>(b)), "Invalid PCD Image");
  // For a missing signature ReadProperties reports false, where LoadFromStream throws.
  TPCDGraphic probe;
  TMemoryStream stream(noSignature);
  EXPECT_FALSE(probe.ReadProperties(stream, 0));
}

// ---- Paint Shop Pro ------------------------------------------------------------------------

const RleCase kPspRleCases[] = {
    {"run", {0x83, 7}, 3, {7, 7, 7}},
    {"literal", {0x02, 4, 5, 0x81, 6}, 3, {4, 5, 6}},
    {"zero is skipped", {0x00, 0x01, 4, 0x82, 9}, 3, {4, 9, 9}},
    {"data ends early", {0x82, 3}, 4, {3, 3, 0, 0}},
    {"run past the end", {0x84, 1}, 3, {}},
    {"literal past the end", {0x04, 1, 2, 3, 4}, 3, {}},
};

// Unlike the CUT encoding these lines have no terminator: a zero byte is skipped and decoding goes
// on, as the third case shows.
TEST(PSPRLEDecoder, Packets) {
  ExpectPackets<TPSPRLEDecoder>(kPspRleCases);
}

struct PspChannel {
  // In these tests bitmapType 0 is image data and 1 a transparency mask. channelType 1, 2 and 3
  // fill red, green and blue, and 0 with bitmapType 0 is the single channel of an indexed or gray
  // picture.
  uint16_t bitmapType, channelType;
  Bytes samples;  // unpacked
};

struct PspSpec {
  // Major versions 3 and below use the older layout, with no chunk-size words and an extra
  // initial-length word in each block header.
  uint16_t major = 10;
  uint16_t compression = 0;
  uint16_t depth = 24;
  int32_t width = 3, height = 2;
  int32_t rect[4] = {0, 0, 3, 2};  // the layer's saved rectangle
  std::vector<PspChannel> channels;
  Bytes palette = {};  // 4 bytes an entry, blue first
  bool grey = false;
  bool layer = true;
};

Bytes block(const PspSpec& s, uint16_t id, const Bytes& data, uint32_t initial = 0) {
  // Every block starts with '~BK', a zero byte and a 16-bit id; versions up to 3 add the initial
  // length before the data length.
  Bytes b = {'~', 'B', 'K', 0};
  PutU16LE(b, id);
  if (s.major <= 3) PutU32LE(b, initial);
  PutU32LE(b, static_cast<uint32_t>(data.size()));
  Append(b, data);
  return b;
}

Bytes pack(const Bytes& raw, uint16_t compression) {
  if (compression == 0) return raw;
  Bytes out;
  if (compression == 1) {  // literals of up to 128
    for (size_t i = 0; i < raw.size(); i += 128) {
      const size_t n = std::min<size_t>(128, raw.size() - i);
      out.push_back(static_cast<uint8_t>(n));
      out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(i),
                 raw.begin() + static_cast<ptrdiff_t>(i + n));
    }
    return out;
  }
  // Compression 2 is a zlib stream: the data is compressed into a buffer of compressBound size,
  // which is then shrunk to the size compress reports.
  uLongf size = compressBound(raw.size());
  out.resize(size);
  compress(out.data(), &size, raw.data(), raw.size());
  out.resize(size);
  return out;
}

Bytes psp(const PspSpec& s) {
  const bool v3 = s.major <= 3;
  Bytes b(32);
  // A 32-byte signature field, zero-padded after its 27 bytes, followed by the major and minor
  // version words.
  std::memcpy(b.data(), "Paint Shop Pro Image File\n\x1a", 27);
  PutU16LE(b, s.major);
  PutU16LE(b, 0);
  Bytes attr;
  // From version 4 on, each chunk opens with its own size; here it is 46, the size the later
  // resize pads to.
  if (!v3) PutU32LE(attr, 46);
  PutU32LE(attr, static_cast<uint32_t>(s.width));
  PutU32LE(attr, static_cast<uint32_t>(s.height));
  attr.resize(attr.size() + 8);  // resolution
  attr.push_back(1);
  PutU16LE(attr, s.compression);
  PutU16LE(attr, s.depth);
  PutU16LE(attr, 1);
  // The colour count is 2 to the depth, capped at 2^24: 256 for depth 8 and 16 for depth 4.
  PutU32LE(attr, 1u << std::min<int>(s.depth, 24));
  attr.push_back(s.grey);
  attr.resize(attr.size() + 10);
  if (!v3) attr.resize(46);
  Append(b, block(s, 0, attr));
  if (!s.palette.empty()) {
    Bytes pal;
    // The palette chunk size counts itself, the entry count and the entries, e.g. 4 + 4 + 64 for
    // 16 entries.
    if (!v3) PutU32LE(pal, static_cast<uint32_t>(4 + 4 + s.palette.size()));
    PutU32LE(pal, static_cast<uint32_t>(s.palette.size() / 4));
    Append(pal, s.palette);
    Append(b, block(s, 2, pal));
  }
  Bytes info;
  // Later versions give the name as a length and its bytes ('Layr'), while version 3 uses a fixed
  // 256-byte field.
  if (!v3) {
    PutU32LE(info, 0);  // size, set below
    PutU16LE(info, 4);
    Append(info, {'L', 'a', 'y', 'r'});
  } else {
    info.resize(256);
  }
  info.push_back(1);
  // The image rectangle, then the saved rectangle, both taken from rect as left, top, right,
  // bottom.
  for (int i = 0; i < 4; ++i) PutU32LE(info, static_cast<uint32_t>(s.rect[i]));
  for (int i = 0; i < 4; ++i) PutU32LE(info, static_cast<uint32_t>(s.rect[i]));
  info.resize(info.size() + 40);  // opacity, blending, masks
  if (!v3) {
    const uint32_t size = static_cast<uint32_t>(info.size());
    std::memcpy(info.data(), &size, 4);  // little-endian host
    // Later versions put sub-blocks of their own before the bitmap chunk.
    Append(info, block(s, 33, Bytes(12, 0)));
    // The bitmap chunk: its size 8, one bitmap, and the channel count.
    PutU32LE(info, 8);
    PutU16LE(info, 1);
    PutU16LE(info, static_cast<uint16_t>(s.channels.size()));
  }
  // For version 3, the layer block's initial length is the information part alone, without the
  // channel blocks.
  const uint32_t initial = static_cast<uint32_t>(info.size());
  Bytes layer = info;
  for (const PspChannel& c : s.channels) {
    const Bytes packed = pack(c.samples, s.compression);
    Bytes ch;
    if (!v3) PutU32LE(ch, 16);
    // Each channel chunk records its packed and then its unpacked size ahead of the two types and
    // the data.
    PutU32LE(ch, static_cast<uint32_t>(packed.size()));
    PutU32LE(ch, static_cast<uint32_t>(c.samples.size()));
    PutU16LE(ch, c.bitmapType);
    PutU16LE(ch, c.channelType);
    Append(ch, packed);
    Append(layer, block(s, 5, ch, 12));
  }
  // Layer block 4 nests inside the layer bank, block 3; when layer is false, neither is written.
  if (s.layer) Append(b, block(s, 3, block(s, 4, layer, initial)));
  return b;
}

// Samples are 3 x 2, so pixel (x, y) takes index 3y + x of each plane: (0, 0) is 10, 20, 30 and
// (2, 1) is 15, 25, 35.
const std::vector<PspChannel> kRGB = {
    {0, 1, {10, 11, 12, 13, 14, 15}},
    {1, 0, {0, 0, 0, 0, 0, 0}},  // a transparency mask: not drawn
    {0, 2, {20, 21, 22, 23, 24, 25}},
    {0, 3, {30, 31, 32, 33, 34, 35}},
};

TEST(PSP, DecodesRGBInEveryVersionAndCompression) {
  for (uint16_t major : {3, 4, 10})
    for (uint16_t compression : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(major) + "/" + std::to_string(compression));
      PspSpec s;
      s.major = major;
      s.compression = compression;
      s.channels = kRGB;
      const auto g = load<TPSPGraphic>(psp(s));
      ASSERT_EQ(g.Width(), 3);
      ASSERT_EQ(g.Height(), 2);
      EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf24bit);
      EXPECT_EQ(rgb(g, 0, 0), 0x0A141Eu);
      EXPECT_EQ(rgb(g, 2, 1), 0x0F1923u);
      const TImageProperties& p = g.Properties();
      EXPECT_EQ(p.Version, major);
      EXPECT_EQ(p.ColorScheme, csRGB);
      EXPECT_EQ(p.BitsPerSample, 8);
      EXPECT_EQ(p.SamplesPerPixel, 3);
      EXPECT_EQ(p.BitsPerPixel, 24);
      // Compression codes 0, 1 and 2 map to these reported values, indexed by the spec's
      // compression.
      static constexpr uint8_t kCodes[] = {ctNone, ctRLE, ctLZ77};
      EXPECT_EQ(p.Compression, kCodes[compression]);
    }
}

TEST(PSP, LayerPlacedAtItsSavedRectangle) {
  PspSpec s;
  s.rect[0] = 1;  // columns 1..3 of a 3-wide canvas: the last is outside
  s.rect[2] = 4;
  s.channels = kRGB;
  const auto g = load<TPSPGraphic>(psp(s));
  EXPECT_EQ(rgb(g, 0, 0), 0xFFFFFFu);  // outside the layer
  EXPECT_EQ(rgb(g, 1, 0), 0x0A141Eu);
  // (2, 1) lies in layer column 1, row 1, which is index 4, giving 14, 24, 34.
  EXPECT_EQ(rgb(g, 2, 1), 0x0E1822u);
}

TEST(PSP, IndexedAndGrayPictures) {
  Bytes palette(16 * 4);
  palette[4 * 5 + 2] = 0xAA;  // entry 5: red
  palette[4 * 5 + 0] = 0x55;  // blue
  PspSpec s;
  s.depth = 8;
  s.palette = palette;
  // Indices 5, 0, 5 and 0, 5, 0; entry 0 is all zero, so index 0 reads black.
  s.channels = {{0, 0, {5, 0, 5, 0, 5, 0}}};
  auto g = load<TPSPGraphic>(psp(s));
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(g.Properties().ColorScheme, csIndexed);
  EXPECT_EQ(rgb(g, 0, 0), 0xAA0055u);
  EXPECT_EQ(rgb(g, 1, 0), 0x000000u);
  // 4-bit rows are padded to four bytes.
  s.depth = 4;
  // High nibble first: row 0 is 5, 0, 5 and row 1 is 0, 5, 0.
  s.channels = {{0, 0, {0x50, 0x50, 0, 0, 0x05, 0, 0, 0}}};
  g = load<TPSPGraphic>(psp(s));
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(rgb(g, 0, 0), 0xAA0055u);
  EXPECT_EQ(rgb(g, 2, 0), 0xAA0055u);
  EXPECT_EQ(rgb(g, 1, 1), 0xAA0055u);
  EXPECT_EQ(rgb(g, 0, 1), 0x000000u);
  s.depth = 1;
  s.grey = true;
  s.palette.clear();
  // In this grey 1-bit picture a set bit is white: 0xA0 gives 1, 0, 1 and 0x40 gives 0, 1, 0.
  s.channels = {{0, 0, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}}};
  g = load<TPSPGraphic>(psp(s));
  EXPECT_EQ(g.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(g.Properties().ColorScheme, csG);
  EXPECT_EQ(rgb(g, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(rgb(g, 1, 0), 0x000000u);
  EXPECT_EQ(rgb(g, 1, 1), 0xFFFFFFu);
}

TEST(PSP, RejectsBadFiles) {
  PspSpec good;
  good.channels = kRGB;
  Bytes badSignature = psp(good);
  badSignature[0] = 'p';
  PspSpec deep = good;
  deep.depth = 48;
  PspSpec noLayer = good;
  noLayer.layer = false;
  PspSpec noImage = good;
  // Only a mask channel, so there is no image data.
  noImage.channels = {{1, 0, Bytes(6)}};
  PspSpec empty = good;
  // A right edge of 0 equals the left edge, leaving the layer empty.
  empty.rect[2] = 0;
  PspSpec zlib = good;
  zlib.compression = 2;
  Bytes corrupt = psp(zlib);
  corrupt[corrupt.size() - 8] ^= 0xFF;  // inside the last channel's zlib stream
  struct {
    const char* name;
    Bytes bytes;
  } const cases[] = {{"signature", badSignature},
                     {"48 bits", psp(deep)},
                     {"no layer", psp(noLayer)},
                     {"no image channel", psp(noImage)},
                     {"empty rectangle", psp(empty)},
                     {"corrupt zlib", corrupt},
                     {"cut short", [&] {
                        // Three bytes are missing from the end of the last channel's data.
                        Bytes b = psp(good);
                        b.resize(b.size() - 3);
                        return b;
                      }()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((failure<TPSPGraphic, EInvalidGraphic>(c.bytes)), "Invalid PSP Image");
  }
  PspSpec jpeg = good;
  jpeg.compression = 3;
  // Compression 3 is refused as unsupported, not invalid.
  EXPECT_EQ((failure<TPSPGraphic, EInvalidGraphic>(psp(jpeg))), "Unsupported PSP Image");
  PspSpec rle = good;
  rle.compression = 1;
  rle.channels = {{0, 1, Bytes(40, 0)}};  // a literal longer than the channel
  // The single literal of 40 runs past the channel's six samples, which is a compression error
  // rather than an invalid image.
  EXPECT_THROW(load<TPSPGraphic>(psp(rle)), EGraphicCompression);
}

}  // namespace
}  // namespace pixolet
