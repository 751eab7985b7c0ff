// The loader framework's bitmap, the loader list and the file operations around it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Graphs/ImageSource/BMPLoader.h"
#include "Graphs/ImageSource/JPEGLoader.h"
#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/StandardLoaders.h"
#include "platform/paths/Paths.h"
#include "support/ErrorOf.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;
using test::ErrorOf;

// Zero size and 32-bit are both refused. 24-bit rows are width * 3 bytes with no padding: 5 wide
// gives 15 per line and 45 for 3 lines. Only 8-bit carries a palette, and Clear returns to
// pfCustom.
TEST(LinearBitmap, NewChecksSizeAndFormat) {
  TLinearBitmap b;
  EXPECT_EQ(ErrorOf<ELinearBitmap>([&] { b.New(0, 5, TPixelFormat::pf24bit); }),
            "Invalid bitmap size");
  EXPECT_EQ(ErrorOf<ELinearBitmap>([&] { b.New(5, 5, TPixelFormat::pf32bit); }),
            "Unsupported pixel format");
  b.New(5, 3, TPixelFormat::pf24bit);
  EXPECT_EQ(b.BytesPerLine(), 15);
  EXPECT_EQ(b.Size(), 45);
  EXPECT_FALSE(b.HasPalette());
  b.New(5, 3, TPixelFormat::pf8bit);
  EXPECT_EQ(b.BytesPerLine(), 5);
  EXPECT_TRUE(b.HasPalette());
  b.Clear();
  EXPECT_FALSE(b.Present());
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pfCustom);
}

TEST(LinearBitmap, FillColorSwapsRedAndBlueOrTakesTheGrayOf8Bit) {
  TLinearBitmap b;
  b.New(2, 1, TPixelFormat::pf24bit);
  // The low byte is red, but 24-bit pixels store blue first, so byte 0 takes 0x33 and byte 2 takes
  // 0x11.
  b.FillColor(0x00332211);  // red 0x11, green 0x22, blue 0x33
  EXPECT_EQ(b.ScanLine(0)[0], 0x33);
  EXPECT_EQ(b.ScanLine(0)[2], 0x11);
  EXPECT_EQ(b.ScanLine(0)[5], 0x11);
  b.New(2, 1, TPixelFormat::pf8bit);
  b.FillColor(0x00332211);
  // 8-bit takes a 2:3:1 weighted gray with integer division: (34 + 102 + 51) / 6 = 187 / 6 = 31.
  EXPECT_EQ(b.ScanLine(0)[1], (2 * 0x11 + 3 * 0x22 + 0x33) / 6);
}

TEST(LinearBitmap, ResizeCanvasKeepsContentAtTheOffsetOverTheFill) {
  TLinearBitmap b;
  // On an empty bitmap the canvas is created as 8-bit gray and filled, white giving 255.
  b.ResizeCanvas(3, 2, 0x00FFFFFF, 0, 0);  // an empty bitmap becomes 8-bit gray, filled
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_TRUE(b.IsGrayScale());
  EXPECT_EQ(b.ScanLine(1)[2], 255);
  b.ScanLine(0)[0] = 1;
  b.ScanLine(0)[1] = 2;
  b.ScanLine(1)[1] = 3;
  // Old pixel (x, y) moves to (x - 1, y + 1): old (1,0)=2 lands at (0,1), old (1,1)=3 at (0,2),
  // and old (0,0)=1 is cropped. Row 0 and the right-hand column are filled with 0.
  b.ResizeCanvas(3, 3, 0, -1, 1);  // crop one column at the left, move one row down
  EXPECT_EQ(b.ScanLine(0)[0], 0);
  EXPECT_EQ(b.ScanLine(1)[0], 2);
  EXPECT_EQ(b.ScanLine(2)[0], 3);
  EXPECT_EQ(b.ScanLine(1)[2], 0);
  // A zero width clears the bitmap instead of throwing as New does.
  b.ResizeCanvas(0, 3, 0, 0, 0);
  EXPECT_FALSE(b.Present());
}

TEST(LinearBitmap, ImportAndExportPlatformBitmaps) {
  TBitmap source;
  source.SetPixelFormat(TPixelFormat::pf8bit);
  source.SetPalette({{10, 20, 30, 0}, {40, 50, 60, 0}});
  source.SetSize(2, 1);
  source.ScanLine(0)[1] = 1;
  TLinearBitmap b;
  b.AssignFromBitmap(source);
  ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf8bit);
  // Palette bytes are three per entry, so entry 1 starts at byte 3; entry 200 at byte 600 is
  // absent from the source and must be 0.
  EXPECT_EQ(b.Palette()[3], 40);
  EXPECT_EQ(b.Palette()[3 * 200], 0);  // entries the bitmap lacks are black
  TBitmap wide;                        // 24-bit: the palette is applied
  // A default target gets 24-bit with the palette applied, so index 1 becomes entry 1's colour
  // with alpha 255.
  b.AssignToBitmap(wide);
  EXPECT_EQ(wide.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(wide.PixelColor(1, 0), (TRGBQuad{40, 50, 60, 255}));
  TBitmap narrow;
  // A target already set to 8-bit keeps the indices.
  narrow.SetPixelFormat(TPixelFormat::pf8bit);
  b.AssignToBitmap(narrow);
  EXPECT_EQ(narrow.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(narrow.ScanLine(0)[1], 1);

  TBitmap deep;
  deep.SetPixelFormat(TPixelFormat::pf32bit);
  deep.SetSize(2, 2);
  // A 32-bit source is not imported and leaves the bitmap empty.
  b.AssignFromBitmap(deep);
  EXPECT_FALSE(b.Present());
}

TEST(LinearBitmap, IsGrayScale) {
  TLinearBitmap b;
  b.New(2, 1, TPixelFormat::pf24bit);
  b.Fill(9);
  EXPECT_TRUE(b.IsGrayScale());
  // Byte 4 is the second pixel's green; once it differs from the other channels the picture is no
  // longer gray.
  b.ScanLine(0)[4] = 8;
  EXPECT_FALSE(b.IsGrayScale());
}

// A loader with only a filter, as plug-ins have.
class FilterLoader : public TBitmapLoader {
 public:
  explicit FilterLoader(std::string filter, int caps = 3) : filter_(filter), caps_(caps) {}
  std::string LoadFilter() const override { return filter_; }
  int Capabilities() const override { return caps_; }

 private:
  std::string filter_;
  int caps_;
};

TEST(BitmapLoader, FilterTestMatchesPrefixesExactLoadersDoNot) {
  FilterLoader plugin("JPEG 2000 (*.jp2)|*.jp2");
  // Matching against the filter is case-insensitive and accepts any prefix of a listed extension,
  // but not the empty string.
  EXPECT_TRUE(plugin.CanLoad("J"));
  EXPECT_TRUE(plugin.CanLoad("jp2"));
  EXPECT_TRUE(plugin.CanSave("JP"));
  EXPECT_FALSE(plugin.CanLoad(""));
  EXPECT_FALSE(plugin.CanLoad("png"));
  TJPEGLoader jpeg;
  // The JPEG loader matches whole extensions only, and its load and save lists differ: "jpe" loads
  // but is not saved.
  EXPECT_FALSE(jpeg.CanLoad("JP"));
  EXPECT_TRUE(jpeg.CanLoad("jpe"));
  EXPECT_FALSE(jpeg.CanSave("jpe"));
  EXPECT_TRUE(jpeg.CanSave("jpeg"));
}

TEST(BitmapLoader, BaseOperationsAreNotSupported) {
  FilterLoader loader("x (*.x)|*.x");
  TLinearBitmap b;
  TMemoryStream s;
  EXPECT_EQ(ErrorOf<ELinearBitmap>([&] { loader.LoadFromStream(s, "x", b); }),
            "Operation not supported");
  EXPECT_EQ(ErrorOf<ELinearBitmap>([&] { loader.SaveToFile("a.x", "x", b); }),
            "Operation not supported");
}

TEST(BitmapLoaders, FirstMatchWinsAndFileErrorsAreReported) {
  RegisterStandardLoaders();
  FilterLoader fileOnly("Odd (*.odd)|*.odd", kLoadsFile);
  // The loader list keeps this pointer to a local, so it is removed again at the end before
  // fileOnly is destroyed.
  BitmapLoaders().Add(&fileOnly);
  const fs::path dir = paths::ConfigDir();
  fs::create_directories(dir);

  TLinearBitmap b;
  EXPECT_EQ(ErrorOf<ELinearBitmap>([&] { b.LoadFromFile(""); }), "No file name");
  EXPECT_EQ(ErrorOf<EUnsupportedFileFormat>([&] { b.LoadFromFile(dir / "a.none"); }),
            "Unsupported file format");
  // kLoadsFile alone gives no save capability, so the save finds no loader that accepts the
  // extension.
  EXPECT_EQ(ErrorOf<ELinearBitmap>([&] { b.SaveToFile(dir / "a.odd"); }),
            "Unsupported file format");  // the loader can neither save streams nor files
  // Opening a missing file reports the quoted path followed by the system's message.
  EXPECT_EQ(ErrorOf<EInOutError>([&] { b.LoadFromFile(dir / "missing.bmp"); }),
            "Error opening \"" + (dir / "missing.bmp").string() + "\" - No such file or directory");
  BitmapLoaders().Remove(&fileOnly);
}

// BMP and JPEG through files, in both pixel formats.
TEST(BitmapLoaders, BmpAndJpegRoundTrips) {
  RegisterStandardLoaders();
  const fs::path dir = paths::ConfigDir();
  fs::create_directories(dir);
  TLinearBitmap picture;
  picture.New(16, 8, TPixelFormat::pf24bit);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      picture.ScanLine(y)[3 * x] = uint8_t(x * 8);
      picture.ScanLine(y)[3 * x + 1] = uint8_t(y * 16);
      picture.ScanLine(y)[3 * x + 2] = 100;
    }

  picture.SaveToFile(dir / "p.bmp");
  TLinearBitmap back;
  back.LoadFromFile(dir / "p.bmp");
  ASSERT_EQ(back.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_TRUE(std::equal(back.Map(), back.Map() + back.Size(), picture.Map()));

  picture.SaveToFile(dir / "p.JPEG");
  back.LoadFromFile(dir / "p.JPEG");
  ASSERT_EQ(back.Width(), 16);
  // JPEG is lossy, so each byte may differ by up to 12; the upper-case ".JPEG" still selects the
  // JPEG loader.
  for (int64_t i = 0; i < back.Size(); ++i) ASSERT_NEAR(back.Map()[i], picture.Map()[i], 12) << i;

  TLinearBitmap gray;
  // ResizeCanvas on an empty bitmap yields an 8-bit gray picture filled with 0x80.
  gray.ResizeCanvas(8, 8, 0x00808080, 0, 0);
  gray.SaveToFile(dir / "g.jpg");
  back.LoadFromFile(dir / "g.jpg");
  EXPECT_EQ(back.PixelFormat(), TPixelFormat::pf8bit);  // a gray JPEG
  EXPECT_NEAR(back.ScanLine(4)[4], 0x80, 2);
  gray.SaveToFile(dir / "g.bmp");
  back.LoadFromFile(dir / "g.bmp");
  EXPECT_TRUE(back.IsGrayScale());
}

}  // namespace
}  // namespace pixolet
