/*
 * Checks the pixel model: the display texts of image properties, TColorManager choosing a target
 * bitmap format and converting rows, TBitmap row layout, format changes and stretching, and the
 * registry choosing a reader by extension. A TColorManager is set up through its source setters,
 * then SetTargetFromSource, before ConvertRow turns source planes into bitmap rows in blue-first
 * order. Every test builds its own objects, so none depends on another.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "Graphs/ColorManager.h"
#include "Graphs/GraphicRegistry.h"
#include "Graphs/ImageProperties.h"
#include "platform/graphics/Bitmap.h"

namespace pixolet {
namespace {

TEST(ImageProperties, DisplayTexts) {
  // csBW falls back to the unknown text like the out-of-range 200.
  EXPECT_EQ(ColorSchemeText(csBW), "Unknown Color Scheme");
  EXPECT_EQ(ColorSchemeText(csCMYK), "Cyan Magenta Yellow with Black (CMYK)");
  EXPECT_EQ(ColorSchemeText(200), "Unknown Color Scheme");
  EXPECT_EQ(CompressionText(ctPackedBits), "Macintosh Packed Bits");
  EXPECT_EQ(CompressionText(ctIT8MP), "IT8 MP Compresion");
  // Codes with no name, 1 among them, all give the unknown text.
  for (uint8_t c : {1, 14, 24, 255}) EXPECT_EQ(CompressionText(c), "Unknown Compression");
  EXPECT_EQ(BitsPerPixelText(24), "24 bits");
  EXPECT_EQ(BitsPerPixelText(0), "< Device >");
  // 0 and 255 are special values; 250 is what the metafile reader reports.
  EXPECT_EQ(BitsPerPixelText(250), "< Vector Graphic >");
  EXPECT_EQ(BitsPerPixelText(255), "< Custom Bits >");
  // 15 bits give 2^15 = 32,768 colours; 12 has no entry and shows "~".
  EXPECT_EQ(ColorCountText(15), "32,768 Colors");
  EXPECT_EQ(ColorCountText(12), "~");
  // The flags appear in a fixed order whatever the bit order, and ioZeroIsWhite adds nothing.
  EXPECT_EQ(OptionsText(ioUseGamma | ioTiled | ioZeroIsWhite | ioBigEndian),
            "Tiled, Big Endian Byte Order, Uses Gamma Correction");
  EXPECT_EQ(OptionsText(ioZeroIsWhite), "");
}

TEST(ColorManager, TargetPixelFormats) {
  // Two-bit and four-bit grey share the 4-bit format, 16-bit grey is reduced to 8 bits, and
  // combinations with no matching layout give pfCustom.
  const struct {
    uint8_t bits, samples;
    TPixelFormat pf;
  } cases[] = {
      {1, 1, TPixelFormat::pf1bit},   {2, 1, TPixelFormat::pf4bit},  {4, 1, TPixelFormat::pf4bit},
      {5, 1, TPixelFormat::pfCustom}, {8, 1, TPixelFormat::pf8bit},  {16, 1, TPixelFormat::pf8bit},
      {5, 3, TPixelFormat::pf15bit},  {8, 3, TPixelFormat::pf24bit}, {8, 4, TPixelFormat::pf32bit},
      {4, 4, TPixelFormat::pfCustom}, {8, 2, TPixelFormat::pfCustom}};
  for (const auto& c : cases) {
    TColorManager m;
    m.SetTargetSamplesPerPixel(c.samples);
    m.SetTargetBitsPerSample(c.bits);
    EXPECT_EQ(m.TargetPixelFormat(), c.pf) << int(c.bits) << "x" << int(c.samples);
  }
  TColorManager m;  // 16 bits x 3 from the source gives a 24-bit bitmap
  m.SetSourceBitsPerSample(16);
  m.SetTargetFromSource();
  EXPECT_EQ(m.TargetPixelFormat(), TPixelFormat::pf24bit);
}

TEST(ColorManager, BadDescriptionsAndConversions) {
  TColorManager m;
  // Bits per sample must lie in 1..16 and five samples per pixel are refused; each setter throws
  // on bad input.
  EXPECT_THROW(m.SetSourceBitsPerSample(0), EColorConversionError);
  EXPECT_THROW(m.SetSourceBitsPerSample(17), EColorConversionError);
  EXPECT_THROW(m.SetTargetSamplesPerPixel(5), EColorConversionError);
  try {
    m.SetYCbCrSubsampling(1, 2);
    FAIL();
  } catch (const EColorConversionError& e) {
    // The message comes back with its %s unfilled.
    EXPECT_STREQ(e.what(), "Invalid %s Image");
  }
  m.SetSourceColorScheme(csG);  // gray into a colour target
  const uint8_t row[3] = {};
  const uint8_t* planes[] = {row};
  uint8_t out[4];
  try {
    m.ConvertRow(planes, out, 1);
    FAIL();
  } catch (const EColorConversionError& e) {
    EXPECT_STREQ(e.what(), "Unsupported %s Image");
  }
  m.SetSourceColorScheme(csCMY);  // no converter at all
  EXPECT_THROW(m.ConvertRow(planes, out, 1), EColorConversionError);
}

TEST(ColorManager, ConvertsRowsToTheBitmapLayout) {
  {  // 8-bit RGBA to BGRA
    TColorManager m;
    m.SetSourceSamplesPerPixel(4);
    m.SetSourceColorScheme(csRGBA);
    m.SetTargetFromSource();
    // Two pixels: red and blue trade places and alpha stays, so 10, 20, 30, 40 becomes 30, 20, 10,
    // 40.
    const uint8_t row[] = {10, 20, 30, 40, 50, 60, 70, 80};
    const uint8_t* planes[] = {row};
    uint8_t out[8];
    m.ConvertRow(planes, out, 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 8),
              (std::vector<uint8_t>{30, 20, 10, 40, 70, 60, 50, 80}));
  }
  {  // 16-bit big-endian planar RGB to BGR: v * 255 / 65535
    TColorManager m;
    m.SetSourceBitsPerSample(16);
    // With the byte swap, red 0xFFFF gives 255, green 0x8000 gives 32768 × 255 ÷ 65535 = 127.5,
    // truncated to 127, and blue 0x00FF gives under 1, so 0; the output is blue first.
    m.SetSourceOptions(coNeedByteSwap);
    m.SetTargetFromSource();
    const uint8_t r[] = {0xFF, 0xFF}, g[] = {0x80, 0x00}, b[] = {0x00, 0xFF};
    const uint8_t* planes[] = {r, g, b};
    uint8_t out[3];
    m.ConvertRow(planes, out, 1);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{0, 127, 255}));
  }
  {  // 2-bit gray goes into a 4-bit bitmap with a ramp of four, white first when asked
    TColorManager m;
    m.SetSourceSamplesPerPixel(1);
    m.SetSourceBitsPerSample(2);
    m.SetSourceColorScheme(csG);
    m.SetTargetFromSource();
    EXPECT_EQ(m.TargetPixelFormat(), TPixelFormat::pf4bit);
    // The four 2-bit samples 0, 1, 2, 3 go one to a nibble, high nibble first, giving 0x01 and
    // 0x23; the ramp steps down from white by 85.
    const uint8_t row[] = {0b00011011};
    const uint8_t* planes[] = {row};
    uint8_t out[2] = {};
    m.ConvertRow(planes, out, 4);
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0x23);
    auto ramp = m.CreateGrayscalePalette(true);
    ASSERT_EQ(ramp.size(), 4u);
    EXPECT_EQ(ramp[0].rgbRed, 255);
    EXPECT_EQ(ramp[1].rgbRed, 170);
  }
  {  // CMYK: full black, pure cyan
    TColorManager m;
    m.SetSourceSamplesPerPixel(4);
    m.SetSourceColorScheme(csCMYK);
    m.SetTargetFromSource();
    // Pixel one has K 255 and becomes black; pixel two has C 255, which removes red and keeps
    // green and blue at 255.
    const uint8_t row[] = {0, 0, 0, 255, 255, 0, 0, 0};
    const uint8_t* planes[] = {row};
    uint8_t out[6];
    m.ConvertRow(planes, out, 2);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{0, 0, 0, 255, 255, 0}));
  }
}

TEST(ColorManager, YCbCrTablesAndGamma) {
  TColorManager m;
  m.SetSourceColorScheme(csYCbCr);
  m.SetTargetFromSource();
  // Y 100 with Cr 255: R = 100 + round(1.402 * 127) = 278 -> 255; gray stays gray.
  const uint8_t row[] = {100, 128, 255, 77, 128, 128};
  const uint8_t* planes[] = {row};
  uint8_t out[6];
  m.ConvertRow(planes, out, 2);
  EXPECT_EQ(out[2], 255);
  EXPECT_EQ(out[1], 100 - 91);  // G from Cr: -round(0.299 * 1.402 / 0.587 * 127)
  // Y 77 with Cb and Cr at the midpoint 128 gives 77 in all three channels.
  EXPECT_EQ(std::vector<uint8_t>(out + 3, out + 6), (std::vector<uint8_t>{77, 77, 77}));

  TColorManager g;
  g.SetGamma(1.0f / 2.2f);  // cancels the display gamma
  g.SetSourceOptions(coApplyGamma);
  g.SetTargetFromSource();
  const uint8_t px[] = {10, 128, 250};
  const uint8_t* p[] = {px};
  uint8_t o[3];
  g.ConvertRow(p, o, 1);
  // The channels come back reversed, blue first, with their values unchanged because the set gamma
  // cancels the display gamma.
  EXPECT_EQ(std::vector<uint8_t>(o, o + 3), (std::vector<uint8_t>{250, 128, 10}));
}

TEST(Bitmap, FormatsRowsAndConversion) {
  TBitmap b;
  b.SetPixelFormat(TPixelFormat::pf24bit);
  b.SetSize(3, 2);
  EXPECT_EQ(b.BytesPerLine(), 12);  // padded to 4 bytes
  b.SetPixelColor(2, 1, {1, 2, 3, 255});
  EXPECT_EQ(b.ScanLine(1)[6], 1);  // blue first

  b.SetPixelFormat(TPixelFormat::pf16bit);
  // 3 pixels × 2 bytes = 6, padded to 8.
  EXPECT_EQ(b.BytesPerLine(), 8);
  b.SetPixelColor(0, 0, {255, 0, 255, 255});
  EXPECT_EQ(b.PixelColor(0, 0), (TRGBQuad{255, 0, 255, 255}));
  b.SetPixelFormat(TPixelFormat::pf1bit);
  EXPECT_EQ(b.Palette().size(), 2u);
  EXPECT_EQ(b.PixelColor(0, 0).rgbRed, 255);  // magenta is nearer white than black
  EXPECT_EQ(b.PixelColor(1, 0).rgbRed, 0);
  // 2^15 × 2^14 is 2^29 pixels; SetSize throws rather than allocating them.
  EXPECT_THROW(b.SetSize(1 << 15, 1 << 14), EOutOfResources);
}

TEST(Bitmap, StretchDrawPlainAndSmooth) {
  TBitmap src;
  src.SetSize(2, 1);
  src.SetPixelColor(0, 0, {0, 0, 0, 255});
  src.SetPixelColor(1, 0, {200, 200, 200, 255});
  TBitmap dst;
  dst.SetSize(4, 1);
  src.StretchDraw(dst, {0, 0, 4, 1}, false);
  // The plain stretch copies the nearest source pixel, doubling each one.
  EXPECT_EQ(dst.PixelColor(1, 0).rgbRed, 0);
  EXPECT_EQ(dst.PixelColor(2, 0).rgbRed, 200);
  src.StretchDraw(dst, {0, 0, 4, 1}, true);
  EXPECT_EQ(dst.PixelColor(1, 0).rgbRed, 50);  // bilinear between the two
  TBitmap small;
  small.SetSize(1, 1);
  src.StretchDraw(small, {0, 0, 1, 1}, true);
  EXPECT_EQ(small.PixelColor(0, 0).rgbRed, 100);  // the average
}

}  // namespace
}  // namespace pixolet

namespace pixolet {
namespace {

TEST(GraphicRegistry, ReaderByLastExtension) {
  const struct {
    const char* name;
    const char* ext;  // an extension served by the same reader, or null for none
  } cases[] = {
      {"PHOTO.JPEG", ".jpg"}, {"a.tar.gz", nullptr}, {"noext", nullptr},
      {"scan.fax", ".tif"},   {"setup.exe", ".icl"}, {"lib.DLL", ".icl"},
      {"x.dib", ".bmp"},      {"a.png.gif", ".gif"}, {"dir.png/file", nullptr},
  };
  for (const auto& c : cases) {
    auto reader = CreateReaderForFile(c.name);
    // Only the last extension counts: a.tar.gz is judged by .gz, and dir.png/file has none in its
    // last part, so neither gets a reader.
    if (!c.ext) {
      EXPECT_EQ(reader, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(reader, nullptr) << c.name;
    // The reader keeps the name as given, case included.
    EXPECT_EQ(reader->FileName(), c.name);
    auto same = CreateReaderForFile(std::string("x") + c.ext);
    const auto& readerRef = *reader;
    const auto& sameRef = *same;
    // The same reader class serves the extension in the table, as .fax does .tif and .exe and .dll
    // do .icl.
    EXPECT_EQ(typeid(readerRef), typeid(sameRef)) << c.name;
  }
}

}  // namespace
}  // namespace pixolet
