// The Targa, PCX, SGI and RLA readers and their run-length decoders: the edge cases the corpus
// does not cover (row order, palettes, carried-over packets, corrupt data, hostile headers) on
// small files built here, and every corpus file of these formats against its reference.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Graphs/Decoders/PCXRLEDecoder.h"
#include "Graphs/Decoders/RLADecoder.h"
#include "Graphs/Decoders/SGIRLEDecoder.h"
#include "Graphs/Decoders/TargaRLEDecoder.h"
#include "Graphs/Formats/FormatPCX.h"
#include "Graphs/Formats/FormatRLA.h"
#include "Graphs/Formats/FormatSGI.h"
#include "Graphs/Formats/FormatTGA.h"
#include "Graphs/GraphicRegistry.h"
#include "support/ByteWriters.h"
#include "support/ErrorOf.h"
#include "support/ReferenceDistance.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::PutU16BE;
using test::PutU16LE;
using test::PutU32BE;

const fs::path kCorpus = test::CorpusDir();

template <typename Reader>
std::unique_ptr<Reader> Load(Bytes bytes) {
  auto reader = std::make_unique<Reader>();
  TMemoryStream stream(std::move(bytes));
  reader->LoadFromStream(stream);
  return reader;
}

// The message of the error a load raises ("" when it succeeds).
template <typename Reader>
std::string LoadError(Bytes bytes) {
  return test::ErrorOf([&] { Load<Reader>(std::move(bytes)); });
}

// Packs a pixel as 0xRRGGBB so expectations read as hex colours, with alpha dropped. For example,
// red 200 with green and blue 0 gives 0xC80000.
uint32_t Rgb(const TBitmap& b, int x, int y) {
  const TRGBQuad c = b.PixelColor(x, y);
  return static_cast<uint32_t>(c.rgbRed) << 16 | c.rgbGreen << 8 | c.rgbBlue;
}

// ---- corpus references ---------------------------------------------------------------------

struct CorpusCase {
  const char* file;
  // The largest ReferenceDistance accepted. Any negative value means the load must throw
  // EInvalidGraphic and no reference is read.
  int tolerance;             // -1: must fail
  bool ignoreAlpha = false;  // the reference dropped the alpha channel
};

void CheckCorpus(const CorpusCase& c) {
  SCOPED_TRACE(c.file);
  auto reader = CreateReaderForFile(c.file);
  ASSERT_TRUE(reader);
  if (c.tolerance < 0) {
    EXPECT_THROW(reader->LoadFromFile(kCorpus / c.file), EInvalidGraphic);
    return;
  }
  ASSERT_NO_THROW(reader->LoadFromFile(kCorpus / c.file));
  const test::ReferencePicture ref =
      test::ReadReferencePng(kCorpus / "ref" / (std::string(c.file) + ".png"));
  // An empty reference picture would make the distance meaningless, so the check stops here.
  ASSERT_GT(ref.width, 0u);
  const int d = test::ReferenceDistance(*reader, ref, {.ignoreAlpha = c.ignoreAlpha});
  // A negative distance fails the check. The message adds the decoded size to help diagnosis.
  EXPECT_GE(d, 0) << "size " << reader->Width() << "x" << reader->Height();
  EXPECT_LE(d, c.tolerance);
}

// ---- Targa ---------------------------------------------------------------------------------

Bytes TgaHeader(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, uint8_t descriptor,
                uint16_t mapLength = 0, uint8_t mapBits = 0, uint16_t mapFirst = 0) {
  // Builds the 18-byte Targa header: ID length 0, then the colour map type (1 only when a map
  // length is given) and the image type. These are followed by the map's first index, length and
  // entry bits, a zero origin, width, height, pixel depth and descriptor, all little-endian.
  Bytes b{0, static_cast<uint8_t>(mapLength ? 1 : 0), type};
  PutU16LE(b, mapFirst);
  PutU16LE(b, mapLength);
  b.push_back(mapBits);
  PutU16LE(b, 0);
  PutU16LE(b, 0);
  PutU16LE(b, w);
  PutU16LE(b, h);
  b.push_back(depth);
  b.push_back(descriptor);
  return b;
}

TEST(Targa, Type10WithoutTopDownBitIsBottomUp) {
  // Two rows of two 24-bit pixels: a run of red, then literal green and blue.
  Bytes f = TgaHeader(10, 2, 2, 24, 0);
  // Packet 0x81 has its high bit set, so it is a run of 0x01+1 = 2 pixels of BGR (0,0,255), which
  // is red. Packet 0x01 is a literal of 2 pixels, BGR green then blue. With descriptor 0 the rows
  // are stored bottom-up.
  f.insert(f.end(), {0x81, 0, 0, 255, 0x01, 0, 255, 0, 255, 0, 0});
  auto g = Load<TTargaGraphic>(f);
  ASSERT_EQ(g->PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(Rgb(*g, 0, 1), 0xFF0000u);  // the first file row is the last bitmap row
  EXPECT_EQ(Rgb(*g, 1, 1), 0xFF0000u);
  EXPECT_EQ(Rgb(*g, 0, 0), 0x00FF00u);
  EXPECT_EQ(Rgb(*g, 1, 0), 0x0000FFu);
  EXPECT_EQ(g->Properties().Compression, ctRLE);
  EXPECT_EQ(g->Properties().ColorScheme, csRGB);
  EXPECT_EQ(g->Properties().BitsPerPixel, 24);
}

TEST(Targa, TopDownBitAndRightToLeftBit) {
  // Descriptor 0x30 sets both the top-down bit (0x20) and the right-to-left bit (0x10). The BGR
  // pixels red, green, blue, white therefore land at (1,0), (0,0), (1,1) and (0,1).
  Bytes f = TgaHeader(2, 2, 2, 24, 0x30);
  f.insert(f.end(), {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});
  auto g = Load<TTargaGraphic>(f);
  EXPECT_EQ(Rgb(*g, 1, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(*g, 0, 0), 0x00FF00u);
  EXPECT_EQ(Rgb(*g, 1, 1), 0x0000FFu);
  EXPECT_EQ(Rgb(*g, 0, 1), 0xFFFFFFu);
}

TEST(Targa, RunCrossingTheRowContinuesOnTheNextRow) {
  Bytes f = TgaHeader(11, 3, 2, 8, 0x20);
  // A run of 4 grey pixels in a 3-pixel row fills row 0 and the first pixel of row 1. The literal
  // 8, 9 then completes row 1.
  f.insert(f.end(), {0x83, 7, 0x01, 8, 9});  // 4 x 7, then 8, 9
  auto g = Load<TTargaGraphic>(f);
  ASSERT_EQ(g->PixelFormat(), TPixelFormat::pf8bit);
  const uint8_t* r0 = g->ScanLine(0);
  const uint8_t* r1 = g->ScanLine(1);
  EXPECT_EQ((Bytes{r0[0], r0[1], r0[2], r1[0], r1[1], r1[2]}), (Bytes{7, 7, 7, 7, 8, 9}));
  EXPECT_EQ(g->Properties().ColorScheme, csG);
  EXPECT_EQ(g->Palette()[200].rgbGreen, 200);  // gray ramp
}

TEST(Targa, ColourMapEntries) {
  struct Case {
    uint8_t bits;
    Bytes entry;
    uint32_t rgb;
  };
  // A 16-bit entry 0x7C1F has red 31, green 0 and blue 31. Shifting each left by 3 gives 0xF8.
  // Entries of 24 and 32 bits are stored BGR(A), so bytes 1, 2, 3 read as 0x030201, and the alpha
  // byte 4 is not visible through Rgb.
  const Case cases[] = {
      {16, {0x1F, 0x7C}, 0xF800F8},  // 5-bit components shifted left by 3
      {15, {0xE0, 0x03}, 0x00F800},
      {24, {1, 2, 3}, 0x030201},
      {32, {1, 2, 3, 4}, 0x030201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.bits});
    // The map's first index is 5, so the single entry is colour 5, and the pixel byte 5 that
    // follows selects it.
    Bytes f = TgaHeader(1, 1, 1, 8, 0, 1, c.bits, 5);  // one entry at index 5
    f.insert(f.end(), c.entry.begin(), c.entry.end());
    f.push_back(5);
    auto g = Load<TTargaGraphic>(f);
    EXPECT_EQ(Rgb(*g, 0, 0), c.rgb);
    EXPECT_EQ(g->Properties().ColorScheme, csIndexed);
  }
}

TEST(Targa, SixteenBitPixels) {
  // Unlike map entries, 16-bit pixels reach full scale: red 31 in 0x7C00 becomes 0xFF, not 0xF8.
  // The set top bit of the second pixel does not change its colour, and the properties report 15
  // bits.
  Bytes f = TgaHeader(2, 2, 1, 16, 0);
  PutU16LE(f, 0x7C00);
  PutU16LE(f, 0x03E0 | 0x8000);
  auto g = Load<TTargaGraphic>(f);
  EXPECT_EQ(Rgb(*g, 0, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(*g, 1, 0), 0x00FF00u);
  EXPECT_EQ(g->Properties().BitsPerSample, 5);
  EXPECT_EQ(g->Properties().SamplesPerPixel, 3);
  EXPECT_EQ(g->Properties().BitsPerPixel, 15);
}

TEST(Targa, ThirtyTwoBitsKeepAlpha) {
  // Descriptor 8 declares 8 alpha bits, so BGRA bytes 1, 2, 3, 128 keep 128 as the alpha.
  Bytes f = TgaHeader(2, 1, 1, 32, 8);
  f.insert(f.end(), {1, 2, 3, 128});
  auto g = Load<TTargaGraphic>(f);
  ASSERT_EQ(g->PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(g->PixelColor(0, 0).rgbReserved, 128);
  EXPECT_EQ(g->Properties().ColorScheme, csRGBA);
}

TEST(Targa, OtherImageTypesLoadNothing) {
  // These types load without an error but leave the bitmap empty.
  for (uint8_t type : {0, 32, 33}) {
    Bytes f = TgaHeader(type, 4, 4, 8, 0);
    auto g = Load<TTargaGraphic>(f);
    EXPECT_TRUE(g->Empty());
  }
}

TEST(Targa, RejectedFiles) {
  const std::string invalid = "Invalid TGA Image";
  // Raw 2x2 pixels at 24 bits need 12 bytes, but only 11 follow. In rleShort the run needs a
  // 3-byte pixel and gets 2.
  Bytes truncated = TgaHeader(2, 2, 2, 24, 0);
  truncated.resize(truncated.size() + 11);
  Bytes rleShort = TgaHeader(10, 2, 2, 24, 0);
  rleShort.insert(rleShort.end(), {0x81, 0, 0});
  // 65535 x 65535 is close to 2^32 pixels, behind a single packet. Only some error is required
  // here, not the exact message.
  Bytes huge = TgaHeader(10, 65535, 65535, 24, 0);
  huge.insert(huge.end(), {0xFF, 1, 2, 3});
  const Bytes cases[] = {
      Bytes{0, 0, 2},             // header cut short
      TgaHeader(2, 0, 5, 24, 0),  // no width
      TgaHeader(2, 5, 5, 12, 0),  // odd depth
      TgaHeader(1, 1, 1, 8, 0),   // mapped without a map
      TgaHeader(3, 1, 1, 24, 0),  // gray of 24 bits
      truncated,
      rleShort,
  };
  for (const Bytes& f : cases) EXPECT_EQ(LoadError<TTargaGraphic>(f), invalid);
  // 2^32 pixels: refused before allocating.
  EXPECT_NE(LoadError<TTargaGraphic>(huge), "");
}

TEST(TargaRLEDecoder, NeverWritesPastTheRow) {
  // The constructor takes the pixel size in bytes, 2 here. Decode returns the source bytes
  // consumed, and Produced the row bytes written by the last call.
  TTargaRLEDecoder d(2);
  Bytes row(4, 0xEE);
  const Bytes source = {0x85, 1, 2, 0x80, 3, 4};
  // Run 0x85 covers 6 two-byte pixels, but the 4-byte row takes only 2. Three bytes are consumed
  // (the header and one pixel), and the other 4 pixels are held for the next call.
  EXPECT_EQ(d.Decode(source, row), 3u);
  EXPECT_EQ(row, (Bytes{1, 2, 1, 2}));
  // The rest of the run fills the next row without reading a new packet.
  EXPECT_EQ(d.Decode(Bytes{}, row), 0u);
  EXPECT_EQ(d.Produced(), 4u);
  // DecodeInit drops the carried run, so the next packet comes from the source again. Run 0x80
  // writes one pixel, 2 bytes, and the source ends there.
  d.DecodeInit();
  EXPECT_EQ(d.Decode(std::span(source).subspan(3), row), 3u);
  EXPECT_EQ(d.Produced(), 2u);  // the data ends early
  // A 3-byte row is not a whole number of 2-byte pixels.
  EXPECT_THROW(d.Decode(source, std::span(row).first(3)), EGraphicCompression);
  EXPECT_THROW(TTargaRLEDecoder(5), EGraphicCompression);
}

// ---- PCX -----------------------------------------------------------------------------------

Bytes PcxHeader(uint8_t version, uint8_t encoding, uint8_t bits, uint8_t planes, uint16_t w,
                uint16_t h, uint16_t bytesPerLine, uint16_t paletteType = 1,
                const Bytes& palette = {}) {
  // Builds the 128-byte PCX header: id 0x0A, version, encoding and bits per plane. Then come the
  // window as 0, 0, w-1, h-1, resolutions 72 and 96, the 48-byte header palette padded with zeros,
  // a reserved byte, planes, bytes per line and palette type. The rest is zero.
  Bytes b{0x0A, version, encoding, bits};
  PutU16LE(b, 0);
  PutU16LE(b, 0);
  PutU16LE(b, w - 1u);
  PutU16LE(b, h - 1u);
  PutU16LE(b, 72);
  PutU16LE(b, 96);
  Bytes pal = palette;
  pal.resize(48);
  b.insert(b.end(), pal.begin(), pal.end());
  b.push_back(0);
  b.push_back(planes);
  PutU16LE(b, bytesPerLine);
  PutU16LE(b, paletteType);
  b.resize(128);
  return b;
}

// An 8-bit picture of one pixel followed by what looks like a palette block.
Bytes Pcx8WithTail(uint8_t marker, uint16_t paletteType) {
  // Version 5, raw, 8 bits in one plane, 1x1, one byte per line. The pixel byte is 1, followed by
  // the marker byte and 768 palette bytes.
  Bytes f = PcxHeader(5, 0, 8, 1, 1, 1, 1, paletteType);
  f.push_back(1);
  f.push_back(marker);
  // Every one of the 256 entries is (200,0,0), so whichever index the pixel uses, a palette taken
  // from this tail shows as 0xC80000.
  for (int i = 0; i < 768; ++i) f.push_back(static_cast<uint8_t>(i % 3 == 0 ? 200 : 0));
  return f;
}

TEST(PCX, EightBitPaletteComesFromTheMarkedFileEnd) {
  // Marker 12 makes the reader take the palette from the 768 bytes after it, so pixel index 1
  // reads as 0xC80000.
  auto g = Load<TPCXGraphic>(Pcx8WithTail(12, 1));
  EXPECT_EQ(Rgb(*g, 0, 0), 0xC80000u);
  EXPECT_EQ(g->Properties().ColorScheme, csIndexed);
  EXPECT_EQ(g->Properties().XResolution, 72);
  EXPECT_EQ(g->Properties().YResolution, 96);
}

TEST(PCX, EightBitWithoutMarkerGetsNoPaletteFromTheFileEnd) {
  auto g = Load<TPCXGraphic>(Pcx8WithTail(0, 1));
  EXPECT_NE(Rgb(*g, 0, 0), 0xC80000u);
  for (const TRGBQuad& c : g->Palette()) EXPECT_NE(c.rgbRed, 200);
  // A grayscale palette type gives a ramp instead.
  auto gray = Load<TPCXGraphic>(Pcx8WithTail(0, 2));
  EXPECT_EQ(Rgb(*gray, 0, 0), 0x010101u);
}

TEST(PCX, VersionThreeGetsTheSystemPalette) {
  // The header palette is filled with 77s, yet version 3 ignores it. Byte 0x9C holds two 4-bit
  // pixels, high nibble first: 9 reads as red and 12 as blue.
  Bytes f = PcxHeader(3, 0, 4, 1, 2, 1, 1, 1, Bytes(48, 77));
  f.push_back(0x9C);  // indices 9 and 12
  auto g = Load<TPCXGraphic>(f);
  EXPECT_EQ(Rgb(*g, 0, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(*g, 1, 0), 0x0000FFu);
  EXPECT_EQ(g->Properties().Version, 3);
}

TEST(PCX, FourPlanesMergeIntoSixteenColours) {
  Bytes pal(48);
  pal[3 * 5] = 50;    // entry 5
  pal[3 * 10] = 100;  // entry 10
  Bytes f = PcxHeader(5, 1, 1, 4, 2, 1, 1, 1, pal);
  // Planes 0 and 2 set for pixel 0 (5), planes 1 and 3 for pixel 1 (10); byte 0x80 is a run.
  f.insert(f.end(), {0xC1, 0x80, 0x40, 0xC1, 0x80, 0x40});
  auto g = Load<TPCXGraphic>(f);
  EXPECT_EQ(Rgb(*g, 0, 0), 0x320000u);
  EXPECT_EQ(Rgb(*g, 1, 0), 0x640000u);
  EXPECT_EQ(g->Properties().BitsPerPixel, 4);
  EXPECT_EQ(g->Properties().Compression, ctRLE);
}

TEST(PCX, ThreePlanesAreRgb) {
  // Each plane line is 2 bytes for a 1-pixel width, so the second byte is padding. The planes red
  // 10, green 20 and blue 30 combine to 0x0A141E.
  Bytes f = PcxHeader(5, 0, 8, 3, 1, 1, 2);
  f.insert(f.end(), {10, 0, 20, 0, 30, 0});
  auto g = Load<TPCXGraphic>(f);
  EXPECT_EQ(Rgb(*g, 0, 0), 0x0A141Eu);
  EXPECT_EQ(g->Properties().ColorScheme, csRGB);
  EXPECT_EQ(g->Properties().BitsPerPixel, 24);
}

TEST(PCX, OneBitIsBlackAndWhite) {
  // The header palette of 99s is ignored for 1-bit files. In byte 0x40, bit 0 (the first pixel) is
  // clear, giving black, and the next bit is set, giving white.
  Bytes f = PcxHeader(5, 0, 1, 1, 2, 1, 1, 1, Bytes(48, 99));
  f.push_back(0x40);
  auto g = Load<TPCXGraphic>(f);
  EXPECT_EQ(Rgb(*g, 0, 0), 0u);
  EXPECT_EQ(Rgb(*g, 1, 0), 0xFFFFFFu);
}

TEST(PCX, RejectedFiles) {
  Bytes badId = PcxHeader(5, 0, 8, 1, 1, 1, 1);
  badId[0] = 0x0B;
  // A 60000 x 60000 RLE picture with only one run of 63 zeros in the data.
  Bytes hugeRle = PcxHeader(5, 1, 8, 1, 60000, 60000, 60000);
  hugeRle.insert(hugeRle.end(), {0xFF, 0});
  const Bytes cases[] = {
      badId,
      Bytes(20, 0x0A),                  // header cut short
      PcxHeader(5, 0, 2, 3, 1, 1, 1),   // 2 bits in 3 planes
      PcxHeader(5, 0, 8, 1, 16, 1, 8),  // lines shorter than the width
      PcxHeader(5, 0, 8, 1, 4, 4, 4),   // raw data missing
      hugeRle,                          // more than the data can hold
  };
  for (const Bytes& f : cases) EXPECT_EQ(LoadError<TPCXGraphic>(f), "Invalid PCX Image");
}

TEST(PCXRLEDecoder, RunsAreBoundedByTheTarget) {
  TPCXRLEDecoder d;
  Bytes out(4, 0);
  // 0xC3 is a run of 3 sevens (low six bits), and 1 is a literal. That makes 4 output bytes from 3
  // consumed.
  EXPECT_EQ(d.Decode(Bytes{0xC3, 7, 1}, out), 3u);
  EXPECT_EQ(out, (Bytes{7, 7, 7, 1}));
  // A run of 5 cannot fit the 4-byte target.
  EXPECT_THROW(d.Decode(Bytes{0xC5, 7}, out), EGraphicCompression);
  // The count byte is consumed, but its value byte is missing, so nothing is written.
  EXPECT_EQ(d.Decode(Bytes{0xC2}, out), 1u);  // the data ends inside a run
  EXPECT_EQ(d.Produced(), 0u);
}

// ---- SGI -----------------------------------------------------------------------------------

Bytes SgiHeader(uint8_t storage, uint8_t bpc, uint16_t dimension, uint16_t w, uint16_t h,
                uint16_t z) {
  Bytes b;
  // Builds the 512-byte SGI header: magic 474, storage (0 verbatim, 1 run-length), bytes per
  // channel, dimension, width, height and channel count, all big-endian and padded with zeros.
  PutU16BE(b, 474);
  b.push_back(storage);
  b.push_back(bpc);
  PutU16BE(b, dimension);
  PutU16BE(b, w);
  PutU16BE(b, h);
  PutU16BE(b, z);
  b.resize(512);
  return b;
}

// A run-length file of one channel whose rows are the given encoded bytes.
Bytes SgiRle(uint16_t w, const std::vector<Bytes>& rows, int64_t offsetShift = 0) {
  // One byte per channel, dimension 2 and one channel, with as many rows as given. The
  // start-offset table and the length table, 4 bytes per row each, follow the header.
  Bytes f = SgiHeader(1, 1, 2, w, static_cast<uint16_t>(rows.size()), 1);
  // Row data begins after both tables. For two rows that is 512 + 16 = 528, so rows of 3 and 6
  // bytes start at 528 and 531. offsetShift moves every start offset without moving the data.
  uint32_t offset = static_cast<uint32_t>(512 + rows.size() * 8);
  Bytes lengths;
  for (const Bytes& r : rows) {
    PutU32BE(f, static_cast<uint32_t>(offset + offsetShift));
    PutU32BE(lengths, static_cast<uint32_t>(r.size()));
    offset += static_cast<uint32_t>(r.size());
  }
  f.insert(f.end(), lengths.begin(), lengths.end());
  for (const Bytes& r : rows) f.insert(f.end(), r.begin(), r.end());
  return f;
}

TEST(SGI, VerbatimRgbIsBottomUpAndPlanar) {
  Bytes f = SgiHeader(0, 1, 3, 1, 2, 3);
  // Verbatim data is planar: all red rows, then all green, then all blue. The first row of each
  // channel is the bottom, so pixel (0,1) is 10, 20, 30.
  f.insert(f.end(), {10, 11, 20, 21, 30, 31});  // red rows, green rows, blue rows
  auto g = Load<TSGIGraphic>(f);
  EXPECT_EQ(Rgb(*g, 0, 1), 0x0A141Eu);
  EXPECT_EQ(Rgb(*g, 0, 0), 0x0B151Fu);
  EXPECT_EQ(g->Properties().ColorScheme, csRGB);
  EXPECT_EQ(g->Properties().Compression, ctNone);
}

TEST(SGI, SixteenBitRgbaKeepsAlpha) {
  Bytes f = SgiHeader(0, 2, 3, 1, 1, 4);
  // Big-endian 16-bit channels map as v*255/65535 rounded down. For example, 0x8000 gives 0x7F and
  // alpha 0x4000 gives 0x3F, not their high bytes.
  f.insert(f.end(), {0xFF, 0xFF, 0x80, 0x00, 0x00, 0xFF, 0x40, 0x00});
  auto g = Load<TSGIGraphic>(f);
  ASSERT_EQ(g->PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(Rgb(*g, 0, 0), 0xFF7F00u);
  EXPECT_EQ(g->PixelColor(0, 0).rgbReserved, 0x3F);
  EXPECT_EQ(g->Properties().BitsPerPixel, 64);
}

TEST(SGI, RunLengthRows) {
  // In a row, a count byte without the high bit is a run of the next byte, one with the high bit
  // copies that many bytes, and 0 ends the row. The first file row (three 9s) is the bottom line.
  auto g = Load<TSGIGraphic>(SgiRle(3, {{0x03, 9, 0}, {0x82, 1, 2, 0x01, 3, 0}}));
  ASSERT_EQ(g->PixelFormat(), TPixelFormat::pf8bit);
  const uint8_t* top = g->ScanLine(0);
  const uint8_t* bottom = g->ScanLine(1);
  EXPECT_EQ((Bytes{bottom[0], bottom[1], bottom[2]}), (Bytes{9, 9, 9}));
  EXPECT_EQ((Bytes{top[0], top[1], top[2]}), (Bytes{1, 2, 3}));
  EXPECT_EQ(g->Properties().Compression, ctRLE);
}

TEST(SGI, RejectedFiles) {
  Bytes badMagic = SgiHeader(0, 1, 2, 1, 1, 1);
  badMagic[1] = 0;
  const Bytes cases[] = {
      badMagic,
      SgiHeader(2, 1, 2, 1, 1, 1),          // storage
      SgiHeader(0, 3, 2, 1, 1, 1),          // bytes per channel
      SgiHeader(0, 1, 4, 1, 1, 1),          // dimension
      SgiHeader(0, 1, 3, 1, 1, 5),          // five channels
      SgiHeader(0, 1, 3, 0, 1, 1),          // no width
      SgiHeader(0, 1, 3, 4, 4, 3),          // verbatim data missing
      SgiHeader(1, 1, 3, 40000, 40000, 4),  // tables missing
      SgiRle(2, {{0x02, 5, 0}}, 100000),    // offset outside the file
      SgiRle(2, {{0x01, 5, 0}}),            // row ends early
  };
  for (const Bytes& f : cases) EXPECT_EQ(LoadError<TSGIGraphic>(f), "Invalid SGI Image");
  // A run of 3 into a 2-pixel row surfaces as the decoder's own exception, not as the reader's
  // message.
  EXPECT_THROW(Load<TSGIGraphic>(SgiRle(2, {{0x03, 5, 0}})), EGraphicCompression);
}

TEST(SGIRLEDecoder, SixteenBitItems) {
  TSGIRLEDecoder d(2);
  Bytes row(6, 0);
  // With 2-byte items, both counts and values are big-endian pairs. 0x0082 copies 2 items, 0x0001
  // repeats 5,6 once and 0x0000 ends the row: 12 bytes consumed for 6 written.
  EXPECT_EQ(d.Decode(Bytes{0, 0x82, 1, 2, 3, 4, 0, 0x01, 5, 6, 0, 0}, row), 12u);
  EXPECT_EQ(row, (Bytes{1, 2, 3, 4, 5, 6}));
  // A run of 4 two-byte items needs 8 bytes, but the row holds 6.
  EXPECT_THROW(d.Decode(Bytes{0, 0x04, 1, 2}, row), EGraphicCompression);
  EXPECT_THROW(TSGIRLEDecoder(3), EGraphicCompression);
}

// ---- RLA -----------------------------------------------------------------------------------

Bytes RlaHeader(uint16_t w, uint16_t h, uint16_t colors, uint16_t mattes, uint16_t bits,
                const char* description = "rgb") {
  // Writes the full and active windows as 0..w-1 by 0..h-1, then frame, storage type, colour and
  // matte channel counts, no auxiliary channels and revision 0xFFFE. The header is 740 bytes, with
  // the channel description at 580.
  Bytes b;
  for (int i = 0; i < 2; ++i) {  // full and active window
    PutU16BE(b, 0);
    PutU16BE(b, w - 1u);
    PutU16BE(b, 0);
    PutU16BE(b, h - 1u);
  }
  PutU16BE(b, 1);  // frame
  PutU16BE(b, 0);  // storage type
  PutU16BE(b, colors);
  PutU16BE(b, mattes);
  PutU16BE(b, 0);
  PutU16BE(b, 0xFFFE);
  b.resize(740);
  std::copy_n(description, 3, b.begin() + 580);
  // The same bit depth goes into all three bit-count fields.
  for (size_t at : {658u, 662u, 666u}) {
    b[at] = static_cast<uint8_t>(bits >> 8);
    b[at + 1] = static_cast<uint8_t>(bits);
  }
  return b;
}

// A file whose scan lines (bottom first) hold the given coded channels.
Bytes Rla(Bytes header, uint16_t h, const std::vector<std::vector<Bytes>>& lines) {
  // The offset table, one 4-byte big-endian entry per line, is appended right after the header, so
  // the line data starts at header size + 4h. Each channel inside a line is a 2-byte length
  // followed by its coded bytes.
  uint32_t offset = static_cast<uint32_t>(header.size() + h * 4u);
  Bytes body;
  for (const auto& line : lines) {
    PutU32BE(header, offset + static_cast<uint32_t>(body.size()));
    for (const Bytes& channel : line) {
      PutU16BE(body, static_cast<unsigned>(channel.size()));
      body.insert(body.end(), channel.begin(), channel.end());
    }
  }
  header.insert(header.end(), body.begin(), body.end());
  return header;
}

TEST(RLA, RgbWithMatteIsRgbaBottomUp) {
  // Width 2: the bottom line red with half alpha, the top line a literal pair of blues.
  const Bytes f = Rla(RlaHeader(2, 2, 3, 1, 8), 2,
                      {{{0x01, 255}, {0x01, 0}, {0x01, 0}, {0x01, 128}},
                       {{0x01, 0}, {0x01, 0}, {0xFE, 10, 20}, {0x01, 255}}});
  auto g = Load<TRLAGraphic>(f);
  ASSERT_EQ(g->PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(Rgb(*g, 0, 1), 0xFF0000u);
  EXPECT_EQ(g->PixelColor(1, 1).rgbReserved, 128);
  EXPECT_EQ(Rgb(*g, 0, 0), 0x00000Au);
  EXPECT_EQ(Rgb(*g, 1, 0), 0x000014u);
  EXPECT_EQ(g->Properties().ColorScheme, csRGBA);
  EXPECT_EQ(g->Properties().Compression, ctRLE);
}

TEST(RLA, SixteenBitsStoreTheHighBytePlaneFirst) {
  // One gray pixel of 0x80FF: the high byte plane, then the low one.
  const Bytes f = Rla(RlaHeader(1, 1, 1, 0, 16, "xyz"), 1, {{{0xFE, 0x80, 0xFF}}});
  auto g = Load<TRLAGraphic>(f);
  EXPECT_EQ(Rgb(*g, 0, 0), 0x808080u);
  EXPECT_EQ(g->Properties().BitsPerPixel, 16);
}

TEST(RLA, RejectedFiles) {
  Bytes revision = RlaHeader(1, 1, 3, 0, 8);
  // Byte 27 is the low byte of the revision, which becomes 0xFFFD.
  revision[27] = 0xFD;
  const Bytes good = Rla(RlaHeader(1, 1, 1, 0, 8), 1, {{{0x00, 7}}});
  Bytes badOffset = good;
  // In the 1x1 file the table entry at 740..743 holds 744, the first line. Its low byte set to
  // 0xFF points to 767, past the 748-byte file.
  badOffset[743] = 0xFF;
  // A run of one byte cannot fill a 2-pixel line.
  Bytes shortLine = Rla(RlaHeader(2, 1, 1, 0, 8), 1, {{{0x00, 7}}});
  const Bytes cases[] = {
      revision,
      RlaHeader(1, 1, 3, 0, 8, "abc"),   // channel description
      RlaHeader(1, 1, 2, 0, 8),          // two colour channels
      RlaHeader(1, 1, 3, 0, 8),          // offset table missing
      RlaHeader(60000, 60000, 3, 1, 8),  // far more pixels than the file holds
      badOffset,
      shortLine,
  };
  for (const Bytes& f : cases) EXPECT_EQ(LoadError<TRLAGraphic>(f), "Invalid RLA Image");
  EXPECT_EQ(LoadError<TRLAGraphic>(Rla(RlaHeader(1, 1, 1, 0, 32), 1, {{{0x00, 7}}})),
            "Unsupported RLA Image");
  // A run of two into a 1-pixel line fails inside the decoder.
  EXPECT_THROW(Load<TRLAGraphic>(Rla(RlaHeader(1, 1, 1, 0, 8), 1, {{{0x01, 7}}})),
               EGraphicCompression);
}

TEST(RLADecoder, RunsAndLiterals) {
  TRLADecoder d;
  Bytes out(5, 0);
  // 0x02 repeats 9 three times and 0xFE copies 1, 2, which fills all 5 bytes.
  EXPECT_EQ(d.Decode(Bytes{0x02, 9, 0xFE, 1, 2}, out), 5u);
  EXPECT_EQ(out, (Bytes{9, 9, 9, 1, 2}));
  // 0xFA (-6) asks for six literal bytes, more than both the one byte given and the five-byte
  // target.
  EXPECT_THROW(d.Decode(Bytes{0xFA, 1}, out), EGraphicCompression);
  // A run of six does not fit the five-byte target.
  EXPECT_THROW(d.Decode(Bytes{0x05, 1}, out), EGraphicCompression);
}

// ---- the corpus ----------------------------------------------------------------------------

TEST(RleCorpus, TargaFiles) {
  const CorpusCase cases[] = {
      {"tga/pillow_200x32_p_bl_raw.tga", 0},
      {"tga/pillow_200x32_p_tl_rle.tga", 0},
      {"tga/pillow_200x32_rgb_bl_raw.tga", 0},
      {"tga/pillow_200x32_rgb_tl_rle.tga", 0},
      {"tga/pillow_200x32_rgba_bl_rle.tga", 0},
      {"tga/pillow_200x32_rgba_tl_raw.tga", 0},
      {"tga/pillow_200x32_l_bl_raw.tga", 0},
      {"tga/pillow_200x32_l_tl_rle.tga", 0},
      {"tga/pillow_200x32_la_bl_raw.tga", 0},
      {"tga/pillow_rgba16.tga", 0},
      {"tga/pillow_p_16.tga", 7},
      {"tga/pillow_rgb32rle_top_right.tga", 0},
      {"tga/oiio_UTC16.TGA", 0},
      {"tga/oiio_CCM8.TGA", 7},
      {"tga/pillow_cross_scan_line_truncated.tga", -1},
  };
  // Tolerance 0 demands a match within distance 0. The two files allowed 7 have 16-bit colour
  // entries, and the truncated file must be refused.
  for (const CorpusCase& c : cases) CheckCorpus(c);
}

TEST(RleCorpus, PCXFiles) {
  const CorpusCase cases[] = {
      {"pcx/kimg_bw.pcx", 0},
      {"pcx/gfx_ver3_0_palette_2bpp_10x10_white.pcx", 0},
      {"pcx/kimg_CGA_FSD.pcx", 0},
      {"pcx/kimg_16color.pcx", 0},
      {"pcx/pillow_p_4_planes.pcx", 255},
      {"pcx/kimg_indexed8.pcx", 0},
      {"pcx/kimg_rgb.pcx", 0},
      {"pcx/pillow_pil184.pcx", 0},
  };
  for (const CorpusCase& c : cases) CheckCorpus(c);
  // Index 3 (planes 0 and 1) is red in the header palette; the reference shows black.
  auto g = Load<TPCXGraphic>(test::ReadBytes(kCorpus / "pcx/pillow_p_4_planes.pcx"));
  EXPECT_EQ(Rgb(*g, 0, 0), 0xFF0000u);
}

TEST(RleCorpus, SGIFiles) {
  // The 16-bit RGB file is the only one allowed a distance of 1.
  const CorpusCase cases[] = {
      {"sgi/pillow_hopper.rgb", 0},      {"sgi/pillow_hopper.bw", 0},
      {"sgi/pillow_hopper.sgi", 0},      {"sgi/pillow_hopper16.rgb", 1},
      {"sgi/pillow_transparent.sgi", 0}, {"sgi/kimg_rgb-gimp-2.8.10-rle.rgb", 0},
  };
  for (const CorpusCase& c : cases) CheckCorpus(c);
}

TEST(RleCorpus, RLAFiles) {
  // The second and third files are compared without alpha because their references dropped it.
  const CorpusCase cases[] = {
      {"rla/oiio_ginsu_rgb_nc8.rla", 0},
      {"rla/oiio_ginsu_rgba_nc8.rla", 0, true},
      {"rla/oiio_ginsu_a_nc8.rla", 0, true},
  };
  for (const CorpusCase& c : cases) CheckCorpus(c);
  // The matte is kept: the reference shows every pixel opaque.
  auto g = CreateReaderForFile("rla/oiio_ginsu_rgba_nc8.rla");
  g->LoadFromFile(kCorpus / "rla/oiio_ginsu_rgba_nc8.rla");
  EXPECT_EQ(g->PixelColor(0, 0).rgbReserved, 0);
  int opaque = 0;
  for (int y = 0; y < g->Height(); ++y)
    for (int x = 0; x < g->Width(); ++x) opaque += g->PixelColor(x, y).rgbReserved == 255;
  EXPECT_GT(opaque, 1000);
}

}  // namespace
}  // namespace pixolet
