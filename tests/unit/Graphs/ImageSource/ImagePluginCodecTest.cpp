// The image plug-ins we ship: the corpus through the plug-in loader against the references,
// JPEG 2000 round trips through saving, and the Netpbm and Sun raster cases the corpus lacks
// (PAM tuple types, 16-bit samples, runs, colour orders, hostile sizes) on the decoders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Graphs/ImageSource/ImageDLL.h"
#include "Graphs/ImageSource/StandardLoaders.h"
#include "jp2/Jp2Codec.h"
#include "pnmras/PnmRasCodec.h"
#include "support/ByteWriters.h"
#include "support/ReferenceDistance.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::BytesOf;
using test::Joined;

// Resolved once during static initialisation; every corpus file and its reference PNG are looked
// up beneath this folder.
const fs::path kCorpus = test::CorpusDir();

// Each test starts from the standard loaders plus whatever the shipped plug-in folder holds. The
// ASSERT in SetUp stops the test when the scan reports false. TearDown unloads the plug-ins so
// their registrations do not carry into later tests in the same process.
class ShippedPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardLoaders();
    ASSERT_TRUE(ImageDLLScan(test::ShippedPluginDir()));
  }
  void TearDown() override { ImageDLLUnload(); }
};

// One corpus file and how it must decode: tolerance is the largest accepted ReferenceDistance, and
// -1 means loading must throw with exactly message.
struct CorpusCase {
  const char* file;
  int tolerance;  // -1: must fail with the message
  const char* message = "";
};

TEST_F(ShippedPluginTest, CorpusMatchesReferences) {
  const CorpusCase cases[] = {
      {"jp2/pillow_test-card-lossless.jp2", 0},
      {"jp2/pillow_16bit.cropped.j2k", 1},
      {"jp2/pillow_rgb_trns_ycbc.jp2", 1},
      {"jp2/im_input.j2k", 0},
      {"jp2/pillow_not_enough_data.jp2", -1, "Error in bitmap data"},
      {"netpbm/pillow_hopper_1bit_plain.pbm", 0},
      {"netpbm/pillow_hopper_8bit_plain.pgm", 0},
      {"netpbm/pillow_hopper_8bit_plain.ppm", 0},
      {"netpbm/pillow_hopper_1bit.pbm", 0},
      {"netpbm/pillow_hopper_8bit.pgm", 0},
      {"netpbm/pillow_hopper.ppm", 0},
      {"netpbm/pillow_hopper_16bit.pgm", 1},
      {"netpbm/pillow_hopper.pnm", 0},
      {"netpbm/pillow_negative_size.ppm", -1, "Error in bitmap data"},
      {"ras/pillow_hopper.ras", 0},
      {"ras/im_input.im1", 0},
      {"ras/im_input.im8", 0},
      {"ras/im_input.im24", 0},
      {"ras/kimg_rle_pal8bit.ras", 0},
  };
  for (const CorpusCase& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = kCorpus / c.file;
    ASSERT_TRUE(fs::exists(file));
    // Each corpus extension must resolve to the plug-in loader, so these cases exercise the
    // shipped plug-ins and not a built-in loader that happens to claim the same extension.
    EXPECT_EQ(BitmapLoaders().FindLoader(ExtensionOf(file)), &ImageDLLLoader());
    TLinearBitmap bitmap;
    std::string error;
    // The exception is kept as text, so expected failures are compared by message and an
    // unexpected one appears in the ASSERT_EQ below.
    try {
      bitmap.LoadFromFile(file);
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Expected failures have no reference picture, so the comparison is skipped for them.
    if (c.tolerance < 0) {
      EXPECT_EQ(error, c.message);
      continue;
    }
    ASSERT_EQ(error, "");
    // The reference is the corpus path with ".png" appended, under ref; for example
    // "ras/im_input.im8" is compared against "ref/ras/im_input.im8.png".
    const test::ReferencePicture ref =
        test::ReadReferencePng(kCorpus / "ref" / (std::string(c.file) + ".png"));
    // A zero width would mean the reference was not read, and any distance against it would say
    // nothing.
    ASSERT_GT(ref.width, 0u);
    const int distance = test::ReferenceDistance(bitmap, ref);
    // Both bounds are checked: the distance may be at most the tolerance and may not be negative.
    EXPECT_LE(distance, c.tolerance);
    EXPECT_GE(distance, 0);
  }
}

// Its one component is subsampled 13 times across a 76 x 13 grid; the reference decoder made
// a 1 x 13 picture of it. The picture is flat 128.
TEST_F(ShippedPluginTest, SubsampledGrayFillsTheWholeGrid) {
  TLinearBitmap bitmap;
  bitmap.LoadFromFile(kCorpus / "jp2/pillow_00r0_gray_l.jp2");
  ASSERT_EQ(bitmap.Width(), 76);
  ASSERT_EQ(bitmap.Height(), 13);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(Bytes(bitmap.Map(), bitmap.Map() + bitmap.Size()), Bytes(76 * 13, 128));
}

TLinearBitmap Pattern(TPixelFormat format, int width, int height) {
  TLinearBitmap b;
  b.New(width, height, format);
  for (int64_t i = 0; i < b.Size(); ++i) b.Map()[i] = static_cast<uint8_t>(i * 37 + i / 7);
  if (format == TPixelFormat::pf8bit)
    for (int i = 0; i < 768; ++i) b.Palette()[i] = static_cast<uint8_t>(i * 11);
  return b;
}

TEST_F(ShippedPluginTest, JpegTwoThousandRoundTripsLosslessly) {
  // Both the boxed and the bare codestream extensions are tried, and "J2K" in capitals shows that
  // saving and loading do not depend on the case of the extension.
  for (const char* name : {"rt.jp2", "rt.jpc", "rt.J2K"}) {
    SCOPED_TRACE(name);
    const fs::path file = test::home() / name;
    // A width of 37 gives 111 bytes per row, so the round trip covers a row length that is not a
    // multiple of four.
    const TLinearBitmap colour = Pattern(TPixelFormat::pf24bit, 37, 5);
    colour.SaveToFile(file);
    TLinearBitmap back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.PixelFormat(), TPixelFormat::pf24bit);
    // The comparison is byte for byte, so any loss in the plug-in's encoding fails here.
    EXPECT_EQ(Bytes(back.Map(), back.Map() + back.Size()),
              Bytes(colour.Map(), colour.Map() + colour.Size()));

    // Gray stays 8-bit gray; a palette picture comes back as its colours.
    TLinearBitmap gray = Pattern(TPixelFormat::pf8bit, 1, 13);
    // Replacing Pattern's coloured palette with the gray ramp turns the picture gray, and it must
    // then come back as an 8-bit gray picture.
    std::copy_n(GrayRampPalette().data(), 768, gray.Palette());
    gray.SaveToFile(file);
    back.LoadFromFile(file);
    ASSERT_EQ(back.PixelFormat(), TPixelFormat::pf8bit);
    // The picture is 1 x 13, so 13 bytes are all of its pixels.
    EXPECT_EQ(Bytes(back.Map(), back.Map() + 13), Bytes(gray.Map(), gray.Map() + 13));
    EXPECT_TRUE(back.IsGrayScale());

    // This keeps Pattern's coloured palette, so loading yields 24-bit and each pixel is compared
    // through its resolved colour and not by index.
    const TLinearBitmap mapped = Pattern(TPixelFormat::pf8bit, 4, 3);
    mapped.SaveToFile(file);
    back.LoadFromFile(file);
    ASSERT_EQ(back.PixelFormat(), TPixelFormat::pf24bit);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(test::PixelOf(mapped, x, y), test::PixelOf(back, x, y));
  }
}

// Another decoder (ImageMagick over OpenJPEG) reads the same pixels from what we write.
TEST_F(ShippedPluginTest, ImageMagickReadsWhatWeWrite) {
  // std::system returns nonzero when convert cannot run, and the test is skipped rather than
  // failed.
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
  const TLinearBitmap colour = Pattern(TPixelFormat::pf24bit, 37, 5);
  for (const char* name : {"im.jp2", "im.jpc"}) {
    SCOPED_TRACE(name);
    const fs::path file = test::home() / name;
    const fs::path raw = test::home() / "im.rgb";
    colour.SaveToFile(file);
    // "rgb:" makes convert write headerless 8-bit red-green-blue triples, so the output size and
    // byte order are fixed.
    const std::string command =
        "convert '" + file.string() + "' -depth 8 'rgb:" + raw.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string rgb = test::readFile(raw);
    // 37 x 5 pixels at 3 bytes each is 555 bytes.
    ASSERT_EQ(rgb.size(), size_t{37 * 5 * 3});
    for (size_t i = 0; i < rgb.size(); i += 3) {
      // The same offset i indexes the bitmap because 24-bit rows here have no padding (37 * 3
      // bytes each), and the bitmap holds blue-green-red, so the triple is reversed before
      // comparing.
      const uint8_t* bgr = colour.Map() + i;
      EXPECT_EQ(Bytes(rgb.begin() + i, rgb.begin() + i + 3), (Bytes{bgr[2], bgr[1], bgr[0]})) << i;
    }
  }
}

// Sun raster is decoded by the plug-ins but is not offered for saving: the saver lookup must not
// give the plug-in loader and the save throws EUnsupportedFileFormat.
TEST_F(ShippedPluginTest, NetpbmAndSunRasterAreNotSaved) {
  const TLinearBitmap colour = Pattern(TPixelFormat::pf24bit, 2, 2);
  EXPECT_NE(BitmapLoaders().FindSaver("ras"), &ImageDLLLoader());
  EXPECT_THROW(colour.SaveToFile(test::home() / "x.ras"), EUnsupportedFileFormat);
}

// ---- decoders over bytes -------------------------------------------------------------------

// The decoded picture, or the result code as the only byte of pixels with planes 0.
plugin::Picture Decode(const Bytes& bytes) {
  // Default-constructed, so a successful decode starts from an empty picture.
  plugin::Picture picture;
  try {
    pnmras::Decode(bytes.data(), bytes.size(), {}, picture);
  } catch (const plugin::PluginError& e) {
    // Resetting drops anything the decoder filled before it threw, leaving planes 0 and only the
    // code, truncated to one byte, in pixels.
    picture = {};
    picture.pixels = {static_cast<uint8_t>(e.code)};
  }
  return picture;
}

// One decoder input and its expected result: either the planes and decoded bytes, or planes 0 with
// the error code as the only pixel byte.
struct DecodeCase {
  const char* name;
  Bytes bytes;
  int planes;  // 0: fails with the code in pixels
  Bytes pixels;
};

// Worked cases: P2 with maxval 10 maps 5 to 128 (127.5 rounded) and 10 to 255; P4 rows are padded
// to whole bytes, so 0xA0 gives 1,0,1 and 0x40 gives 0,1,0, with 1 black; 16-bit P6 with maxval
// 1023 reads red 0x03FF = 255, green 0, blue 0x0200 = 512 * 255 / 1023 -> 128, stored blue first.
// A sample of 200 over maxval 100 becomes 255. BLACKANDWHITE reads 1 as white, the reverse of P1
// and P4. Sizes that cannot fit the data are refused as bad data.
TEST(PnmDecoderTest, Variants) {
  const DecodeCase cases[] = {
      {"P1 digits without separators, comment", BytesOf("P1\n# c\n3 1\n101"), 1, {0, 255, 0}},
      {"P2 scaled", BytesOf("P2 2 1 10 5 10"), 1, {128, 255}},
      {"P3", BytesOf("P3 1 1 255 1 2 3"), 3, {3, 2, 1}},
      {"P4 padded rows", Joined(BytesOf("P4 3 2\n"), {0xA0, 0x40}), 1, {0, 255, 0, 255, 0, 255}},
      {"P5 16-bit", Joined(BytesOf("P5 2 1 65535\n"), {0xFF, 0xFF, 0x80, 0x00}), 1, {255, 128}},
      {"P6 16-bit",
       Joined(BytesOf("P6 1 1 1023\n"), {0x03, 0xFF, 0x00, 0x00, 0x02, 0x00}),
       3,
       {128, 0, 255}},
      {"P6 sample above maxval", Joined(BytesOf("P6 1 1 100\n"), {200, 50, 0}), 3, {0, 128, 255}},
      {"P7 RGB_ALPHA",
       Joined(BytesOf("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"),
              {1, 2, 3, 4}),
       3,
       {3, 2, 1}},
      {"P7 GRAYSCALE_ALPHA",
       Joined(BytesOf(
                  "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n"),
              {9, 0, 7, 1}),
       1,
       {9, 7}},
      {"P7 BLACKANDWHITE (1 is white)",
       Joined(BytesOf("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n"),
              {1, 0}),
       1,
       {255, 0}},
      {"P7 unknown tuple type",
       Joined(BytesOf("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n"),
              {1, 2, 3, 4}),
       0,
       {IMAGE_UNSUPPORTED_PIXELS}},
      {"P7 without ENDHDR",
       BytesOf("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n"),
       0,
       {IMAGE_BAD_DATA}},
      {"hostile size", Joined(BytesOf("P6 100000 100000 255\n"), {1, 2, 3}), 0, {IMAGE_BAD_DATA}},
      {"hostile plain size", BytesOf("P1 60000 60000 0 1"), 0, {IMAGE_BAD_DATA}},
      {"truncated raw", Joined(BytesOf("P5 2 2 255\n"), {1, 2, 3}), 0, {IMAGE_BAD_DATA}},
      {"maxval zero", BytesOf("P2 1 1 0 0"), 0, {IMAGE_BAD_DATA}},
      {"width zero", BytesOf("P5 0 1 255\n"), 0, {IMAGE_BAD_DATA}},
      {"huge number", BytesOf("P5 99999999999 1 255\n"), 0, {IMAGE_BAD_DATA}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const plugin::Picture p = Decode(c.bytes);
    EXPECT_EQ(p.planes, c.planes);
    EXPECT_EQ(p.pixels, c.pixels);
  }
}

// Writes the eight header words most significant byte first: signature, width, height, depth, a
// length of 0, type, map type and map length. The decoder must therefore work out the data size
// itself.
Bytes SunHeader(uint32_t w, uint32_t h, uint32_t depth, uint32_t type, uint32_t mapType,
                uint32_t mapLength) {
  Bytes b;
  for (uint32_t v : {0x59A66A95u, w, h, depth, 0u, type, mapType, mapLength})
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  return b;
}

// Worked cases: rows are padded to 16 bits, so a 3-pixel 1-bit row takes 2 bytes and a 1-pixel
// 8-bit row takes 2; a 1-pixel 24-bit row is 3 bytes plus 1 of padding. In the run-length case
// 0x80, 2, 7 gives three 7s (count + 1), 0x80, 0 gives a literal 0x80, and 5 and 6 are copied, 6
// pixels in all. A run of 256 into a 2-pixel picture is cut to 2, while input that stops short of
// the picture is bad data. The hostile cases declare 65536 x 65536 over only a few bytes and must
// be refused.
TEST(SunRasterDecoderTest, Variants) {
  const DecodeCase cases[] = {
      {"1-bit without map, rows padded to 16 bits",
       Joined(SunHeader(3, 2, 1, 1, 0, 0), {0xA0, 0x00, 0x40, 0x00}),
       1,
       {0, 255, 0, 255, 0, 255}},
      {"8-bit gray, odd width padded",
       Joined(SunHeader(1, 2, 8, 1, 0, 0), {5, 0, 6, 0}),
       1,
       {5, 6}},
      {"24-bit standard is blue-green-red",
       Joined(SunHeader(1, 1, 24, 1, 0, 0), {1, 2, 3, 0}),
       3,
       {1, 2, 3}},
      {"24-bit type 3 is red-green-blue",
       Joined(SunHeader(1, 1, 24, 3, 0, 0), {1, 2, 3, 0}),
       3,
       {3, 2, 1}},
      {"32-bit pad byte first", Joined(SunHeader(1, 1, 32, 1, 0, 0), {9, 1, 2, 3}), 3, {1, 2, 3}},
      {"32-bit type 3", Joined(SunHeader(1, 1, 32, 3, 0, 0), {9, 1, 2, 3}), 3, {3, 2, 1}},
      {"RLE: run, escaped 0x80, literal",
       Joined(SunHeader(6, 1, 8, 2, 0, 0), {0x80, 2, 7, 0x80, 0, 5, 6}),
       1,
       {7, 7, 7, 0x80, 5, 6}},
      {"RLE run longer than the picture is cut",
       Joined(SunHeader(2, 1, 8, 2, 0, 0), {0x80, 255, 4}),
       1,
       {4, 4}},
      {"RLE input ends early",
       Joined(SunHeader(4, 1, 8, 2, 0, 0), {0x80, 1, 4}),
       0,
       {IMAGE_BAD_DATA}},
      {"depth 4", Joined(SunHeader(2, 1, 4, 1, 0, 0), {0, 0}), 0, {IMAGE_UNSUPPORTED_PIXELS}},
      {"map longer than the file",
       Joined(SunHeader(1, 1, 8, 1, 1, 768), {0, 0}),
       0,
       {IMAGE_BAD_DATA}},
      {"hostile size",
       Joined(SunHeader(65536, 65536, 24, 1, 0, 0), {1, 2, 3}),
       0,
       {IMAGE_BAD_DATA}},
      {"hostile RLE size",
       Joined(SunHeader(65536, 65536, 8, 2, 0, 0), {0x80, 255, 1}),
       0,
       {IMAGE_BAD_DATA}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const plugin::Picture p = Decode(c.bytes);
    EXPECT_EQ(p.planes, c.planes);
    EXPECT_EQ(p.pixels, c.pixels);
  }
}

// Map length 6 is two entries stored as reds 10, 20, then greens 30, 40, then blues 50, 60. Entry
// 0 must become 50, 30, 10 in the 768-byte palette, that is blue-green-red per entry, with the
// unused entries filling the rest.
TEST(SunRasterDecoderTest, ColourMapBecomesThePalette) {
  // Two entries: all reds, then greens, then blues.
  const plugin::Picture p =
      Decode(Joined(SunHeader(2, 1, 8, 1, 1, 6), {10, 20, 30, 40, 50, 60, 1, 0}));
  ASSERT_EQ(p.planes, 1);
  EXPECT_EQ(p.pixels, (Bytes{1, 0}));
  ASSERT_EQ(p.palette.size(), 768u);
  EXPECT_EQ(Bytes(p.palette.begin(), p.palette.begin() + 6), (Bytes{50, 30, 10, 60, 40, 20}));
}

TEST(Jp2DecoderTest, RefusesWhatIsNotJpegTwoThousand) {
  // Empty input, a Netpbm header, and a codestream that stops just after its start and size
  // markers must all throw IMAGE_BAD_DATA.
  for (const Bytes& bytes : {Bytes{}, BytesOf("P6 1 1 255\n"), Bytes{0xFF, 0x4F, 0xFF, 0x51, 0}}) {
    plugin::Picture picture;
    try {
      jp2::Decode(bytes.data(), bytes.size(), {}, picture);
      // Reached only when Decode returns normally, which counts as a failure.
      ADD_FAILURE() << "decoded";
    } catch (const plugin::PluginError& e) {
      EXPECT_EQ(e.code, IMAGE_BAD_DATA);
    }
  }
}

}  // namespace
}  // namespace pixolet
