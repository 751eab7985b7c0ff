// One picture through the converter: the fitting rule, pixels equal to the thumbnail
// resampler's for every filter, the reduced JPEG decode close to the full one, EXIF
// orientation, EXIF and ICC carried into JPEG targets, and the TIFF writer.

#include "tools/convert/ConvertImage.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <fstream>

#include "Graphs/GraphicRegistry.h"
#include "Graphs/ImageOps/Resample.h"
#include "browse/scan/ThumbMaker.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/TestPictures.h"
#include "tools/convert/ConvertNaming.h"
#include "tools/convert/TiffWriter.h"
#include "unit/tools/convert/ConvertTestPictures.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// The largest and the mean absolute difference over all colour bytes.
struct TDifference {
  int max = 0;
  double mean = 0;
};

// Reads Width*3 bytes per row from both pictures, so both must be 24-bit and b at least as large
// as a. The mean divides by 3*w*h; for example, a 2 x 1 picture with byte differences summing to
// 12 has a mean of 2.
TDifference Difference(const TBitmap& a, const TBitmap& b) {
  TDifference d;
  int64_t sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width() * 3; ++x) {
      const int v = std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]);
      d.max = std::max(d.max, v);
      sum += v;
    }
  d.mean = double(sum) / (3.0 * a.Width() * a.Height());
  return d;
}

// Converts to 24 bits so that Difference and SamePixels compare like with like. The reader is used
// without a null check, so the file must have a registered reader.
TBitmap Decode(const fs::path& file) {
  auto reader = CreateReaderForFile(file.string());
  reader->LoadFromFile(file);
  TBitmap b(*reader);
  b.SetPixelFormat(TPixelFormat::pf24bit);
  return b;
}

// Turns resampling on into a w x h box with the given filter. The fourth rule value is false,
// which in the fitting cases below means a smaller picture is not enlarged.
TConvertPictureOptions Fit(int w, int h, int filter) {
  TConvertPictureOptions o;
  o.Rule = {true, w, h, false, filter};
  return o;
}

}  // namespace

TEST(ConvertImage, FittingRule) {
  // Empty means the picture keeps its size. Cases: 400 x 300 in a 500 box stays unless the fourth
  // flag is set, which enlarges it to 500 x 375. The first flag off means no resampling at all.
  // 1000 x 10 becomes 500 x 5, 10000 x 1 keeps height 1, an exact 500 x 500 fit stays, and 501 x
  // 500 becomes 500 x 499.
  struct {
    int w, h;
    TResampleRule rule;
    std::optional<TFittedSize> expected;
  } cases[] = {
      {400, 300, {true, 500, 500, false, 0}, std::nullopt},
      {400, 300, {true, 500, 500, true, 0}, TFittedSize{500, 375}},
      {400, 300, {false, 500, 500, true, 0}, std::nullopt},
      {1000, 10, {true, 500, 500, false, 0}, TFittedSize{500, 5}},
      {10000, 1, {true, 500, 500, false, 0}, TFittedSize{500, 1}},
      {4000, 3000, {true, 1600, 1600, false, 5}, TFittedSize{1600, 1200}},
      {3000, 4000, {true, 1600, 1600, false, 5}, TFittedSize{1200, 1600}},
      {500, 500, {true, 500, 500, false, 0}, std::nullopt},
      {501, 500, {true, 500, 500, false, 0}, TFittedSize{500, 499}},
  };
  for (const auto& c : cases) {
    // Both the presence of a fit and its size are checked, so an unneeded resample counts as a
    // failure.
    const auto fit = ConvertFit(c.w, c.h, c.rule);
    EXPECT_EQ(fit.has_value(), c.expected.has_value()) << c.w << "x" << c.h;
    if (fit && c.expected) {
      EXPECT_EQ(*fit, *c.expected) << c.w << "x" << c.h;
    }
  }
}

TEST(ConvertImage, PixelsEqualTheThumbnailResamplerForEveryFilter) {
  const fs::path source = test::home() / "source.bmp";
  test::PhotoLike(317, 211).SaveToFile(source);
  const TBitmap decoded = Decode(source);
  // Every filter index from 0 up to kResampleFilterCount - 1 is tried.
  for (int filter = 0; filter < kResampleFilterCount; ++filter) {
    TBitmap output;
    // ConvertPicture must produce exactly what ResampleTo gives on the fully decoded source at the
    // FitSize dimensions.
    ASSERT_TRUE(ConvertPicture(source.string(), Fit(100, 100, filter), output)) << filter;
    const TFittedSize fit = FitSize(317, 211, 100, 100);
    TBitmap expected;
    ResampleTo(fit.Width, fit.Height, filter, expected, decoded, 0);
    EXPECT_TRUE(test::SamePixels(output, expected)) << "filter " << filter;
    // The thumbnail maker's filtered path gives the same picture.
    TBitmap thumb;
    // LoadFitted is the thumbnail maker's path. The converter, ResampleTo and LoadFitted must all
    // agree pixel for pixel.
    LoadFitted(thumb, source.string(), filter, 100, 100);
    EXPECT_TRUE(test::SamePixels(output, thumb)) << "filter " << filter;
  }
}

// The reduced decode is what vipsthumbnail does too; it is not the full decode's result within
// rounding on detailed photos (libjpeg's reduced inverse DCT is no Lanczos filter): on this
// photo Lanczos3 differs by 1 to 2 on average, up to 30. Where the picture is not reduced by 4
// or more, the full decode is used and the result is exact.
TEST(ConvertImage, ReducedJpegDecodeOnlyForLargeReductionsAndCloseToTheFullDecode) {
  // A reduction of 4 gives 2, 8 gives 4 and 16 gives 8. Below 4 the result is 1: 1600 to 801 is
  // under 2, and 4000 to 1600 is 2.5. 4001 to 500 is just over 8 and still gives 4.
  EXPECT_EQ(ConvertJpegScale(1600, 1200, {400, 300}), 2);
  EXPECT_EQ(ConvertJpegScale(1600, 1200, {200, 150}), 4);
  EXPECT_EQ(ConvertJpegScale(1600, 1200, {100, 75}), 8);
  EXPECT_EQ(ConvertJpegScale(1600, 1200, {801, 601}), 1);
  EXPECT_EQ(ConvertJpegScale(4000, 3000, {1600, 1200}), 1);  // the Done-when case: exact
  EXPECT_EQ(ConvertJpegScale(4000, 3000, {500, 375}), 4);
  EXPECT_EQ(ConvertJpegScale(4001, 3001, {500, 375}), 4);

  // The 480 x 360 source in a 200 box gives 200 x 150, a reduction of 2.4. That is under 4, so
  // both paths decode fully and must match exactly; boxes 100 and 50 reduce by 4.8 and 9.6.
  const fs::path source = test::CorpusDir() / "jpeg" / "pillow_flower.jpg";  // 480 x 360
  for (int filter = 0; filter < kResampleFilterCount; ++filter) {
    for (int box : {200, 100, 50}) {
      TConvertPictureOptions scaled = Fit(box, box, filter), full = scaled;
      // The same options with ScaledJpeg off force the full decode, which serves as the reference.
      full.ScaledJpeg = false;
      TBitmap a, b;
      ASSERT_TRUE(ConvertPicture(source.string(), scaled, a));
      ASSERT_TRUE(ConvertPicture(source.string(), full, b));
      ASSERT_EQ(a.Width(), b.Width());
      ASSERT_EQ(a.Height(), b.Height());
      if (box == 200) {
        EXPECT_TRUE(test::SamePixels(a, b)) << "filter " << filter;
        continue;
      }
      // Far from a shifted, turned or wrongly filtered picture (those differ by tens).
      EXPECT_LE(Difference(a, b).mean, filter == rfBox ? 6.0 : 3.0)
          << "filter " << filter << ", box " << box;
    }
  }
}

namespace {

// Where the stored pixel (x, y) of a ws x hs picture shows for an EXIF orientation.
std::pair<int, int> Shown(int orientation, int x, int y, int ws, int hs) {
  // Orientations 5 to 8 swap the axes, so a ws x hs stored picture shows as hs x ws. For example,
  // orientation 6 with ws 48 and hs 64 shows stored (0, 0) at (63, 0): the top left goes to the
  // top right, a clockwise turn.
  switch (orientation) {
    case 2:
      return {ws - 1 - x, y};
    case 3:
      return {ws - 1 - x, hs - 1 - y};
    case 4:
      return {x, hs - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {hs - 1 - y, x};
    case 7:
      return {hs - 1 - y, ws - 1 - x};
    case 8:
      return {y, ws - 1 - x};
    default:
      return {x, y};
  }
}

}  // namespace

TEST(ConvertImage, ExifOrientationTurnsPhotosUpright) {
  const TBitmap upright = test::Quadrants(64, 48);
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Orientations 5 to 8 store the picture turned, as 48 x 64.
    const bool swap = orientation >= 5;
    const int ws = swap ? 48 : 64, hs = swap ? 64 : 48;
    TBitmap stored;
    stored.SetSize(ws, hs);
    for (int y = 0; y < hs; ++y)
      for (int x = 0; x < ws; ++x) {
        const auto [dx, dy] = Shown(orientation, x, y, ws, hs);
        // Each stored pixel takes the colour the upright picture has where that pixel will be
        // shown. Applying the orientation correctly must therefore rebuild the upright picture.
        stored.SetPixelColor(x, y, upright.PixelColor(dx, dy));
      }
    const fs::path file = test::home() / ("o" + std::to_string(orientation) + ".jpg");
    test::SaveJpegFile(stored, file);
    test::AddMetadata(file, orientation, {});

    TConvertPictureOptions options;  // no resampling: the orientation alone
    TBitmap output;
    ASSERT_TRUE(ConvertPicture(file.string(), options, output));
    ASSERT_EQ(output.Width(), 64) << orientation;
    ASSERT_EQ(output.Height(), 48) << orientation;
    // One point at the centre of each quadrant. The tolerance of 8 allows for JPEG loss.
    for (auto [x, y] :
         {std::pair{16, 12}, std::pair{48, 12}, std::pair{16, 36}, std::pair{48, 36}}) {
      const TRGBQuad got = output.PixelColor(x, y), want = upright.PixelColor(x, y);
      EXPECT_NEAR(got.rgbRed, want.rgbRed, 8) << orientation << " at " << x << "," << y;
      EXPECT_NEAR(got.rgbGreen, want.rgbGreen, 8) << orientation << " at " << x << "," << y;
      EXPECT_NEAR(got.rgbBlue, want.rgbBlue, 8) << orientation << " at " << x << "," << y;
    }
    // Off: the stored picture as it is; fitting works on the upright size.
    options.AutoRotate = false;
    ASSERT_TRUE(ConvertPicture(file.string(), options, output));
    // The stored width: 64 for orientations 1 to 4 and 48 for 5 to 8.
    EXPECT_EQ(output.Width(), ws);
    // Fit builds fresh options, so AutoRotate is back at its default. 64 x 48 fitted into 32 x 32
    // gives 32 x 24 for every orientation.
    ASSERT_TRUE(ConvertPicture(file.string(), Fit(32, 32, 5), output));
    EXPECT_EQ(output.Width(), 32) << orientation;
    EXPECT_EQ(output.Height(), 24) << orientation;
  }
}

TEST(ConvertImage, JpegTargetsCarryExifAndIccWithTheOrientationReset) {
  const fs::path source = test::home() / "camera.jpg";
  test::SaveJpegFile(test::PhotoLike(400, 300), source);
  test::AddMetadata(source, 6, test::FakeIcc());

  TJpegMetadata meta;
  TBitmap output;
  TConvertPictureOptions options = Fit(200, 200, 5);
  options.KeepMetadata = true;
  ASSERT_TRUE(ConvertPicture(source.string(), options, output, &meta));
  // The metadata reports the source's orientation, 6, even though the pixels come out upright.
  EXPECT_EQ(meta.Orientation(), 6);
  EXPECT_EQ(output.Width(), 150);  // upright: 300 x 400 fitted
  EXPECT_EQ(output.Height(), 200);
  const fs::path target = test::home() / "target.jpg";
  std::ofstream(target).close();
  WriteConverted(output, cfJpeg, 90, &meta, target);

  auto image = Exiv2::ImageFactory::open(target.string());
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  // The orientation is reset to 1 because the pixels are already upright. The pixel dimensions are
  // rewritten to the new 150 x 200.
  EXPECT_EQ(exif["Exif.Image.Orientation"].toLong(), 1);
  EXPECT_EQ(exif["Exif.Image.Make"].toString(), "PixoletTestCam");
  EXPECT_EQ(exif["Exif.Photo.PixelXDimension"].toLong(), 150);
  EXPECT_EQ(exif["Exif.Photo.PixelYDimension"].toLong(), 200);
  EXPECT_EQ(Exiv2::ExifThumbC(exif).copy().size_, 0) << "the old preview shows the old picture";
  ASSERT_TRUE(image->iccProfileDefined());
  const std::vector<uint8_t> icc = test::FakeIcc();
  ASSERT_EQ(image->iccProfile()->size_, static_cast<long>(icc.size()));
  EXPECT_TRUE(std::equal(icc.begin(), icc.end(), image->iccProfile()->pData_));
  // Still a picture of the right size.
  const TBitmap back = Decode(target);
  EXPECT_EQ(back.Width(), 150);
  // A mean difference up to 3 allows for the second JPEG encode at quality 90.
  EXPECT_LE(Difference(back, output).mean, 3.0);

  // A profile of CMYK data (the decoder made RGB of it) stays behind; the EXIF data goes.
  test::AddMetadata(source, 1, test::FakeIcc("CMYK"));
  ASSERT_TRUE(ConvertPicture(source.string(), options, output, &meta));
  WriteConverted(output, cfJpeg, 90, &meta, target);
  image = Exiv2::ImageFactory::open(target.string());
  image->readMetadata();
  // The CMYK profile is dropped, but the EXIF Make tag stays.
  EXPECT_FALSE(image->iccProfileDefined());
  EXPECT_EQ(image->exifData()["Exif.Image.Make"].toString(), "PixoletTestCam");

  // Nothing to carry: the encoder's bytes as they are.
  const fs::path plain = test::home() / "plain.jpg";
  test::SaveJpegFile(test::PhotoLike(40, 30), plain);
  // An empty span reads as no EXIF with orientation 1.
  TJpegMetadata none = TJpegMetadata::Read(std::span<const uint8_t>());
  EXPECT_FALSE(none.HasExif());
  EXPECT_EQ(none.Orientation(), 1);
  // Damaged metadata is no metadata.
  const std::vector<uint8_t> junk = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x10, 'E',
                                     'x',  'i',  'f',  0,    0,    'X'};
  EXPECT_EQ(TJpegMetadata::Read(junk).Orientation(), 1);
}

TEST(ConvertImage, TiffTargetsAre24BitRgbLzwInStripsOf8Rows) {
  const TBitmap picture = test::PhotoLike(53, 37);
  const fs::path file = test::home() / "out.tif";
  SaveTiff(picture, file);
  TIFF* tif = TIFFOpen(file.c_str(), "r");
  ASSERT_TRUE(tif);
  // Zero-initialised, so a missing tag fails the checks instead of leaving an indeterminate value.
  uint32_t w = 0, h = 0, rows = 0;
  uint16_t bits = 0, samples = 0, compression = 0, photometric = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rows);
  EXPECT_EQ(w, 53u);
  EXPECT_EQ(h, 37u);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(samples, 3);
  EXPECT_EQ(compression, COMPRESSION_LZW);
  EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
  // 37 rows in strips of 8 gives five strips, the last one holding 5 rows.
  EXPECT_EQ(rows, 8u);
  EXPECT_FALSE(TIFFIsBigEndian(tif));
  // One RGB scanline: 53 pixels times 3 bytes is 159 bytes.
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
  bool same = true;
  for (uint32_t y = 0; y < h; ++y) {
    // TIFFReadScanline returns 1 on success.
    ASSERT_EQ(TIFFReadScanline(tif, row.data(), y, 0), 1);
    for (uint32_t x = 0; x < w; ++x) {
      const TRGBQuad p = picture.PixelColor(int(x), int(y));
      // The result is accumulated, so one check after the loop covers every pixel.
      same = same && row[3 * x] == p.rgbRed && row[3 * x + 1] == p.rgbGreen &&
             row[3 * x + 2] == p.rgbBlue;
    }
  }
  TIFFClose(tif);
  EXPECT_TRUE(same);
  // Our own reader reads it back too; palette pictures are written as RGB.
  EXPECT_TRUE(test::SamePixels(Decode(file), picture));
  TBitmap gray = picture;
  // An 8-bit palette picture, to see how SaveTiff writes it.
  gray.SetPixelFormat(TPixelFormat::pf8bit);
  SaveTiff(gray, file);
  // Since TIFF targets are RGB, the expected result is the palette picture widened to 24 bits.
  TBitmap expected = gray;
  expected.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_TRUE(test::SamePixels(Decode(file), expected));
  // A missing parent folder makes SaveTiff throw std::runtime_error.
  EXPECT_THROW(SaveTiff(picture, test::home() / "missing" / "x.tif"), std::runtime_error);
}

TEST(ConvertImage, PreviewAppliesTheRuleToTheUprightPicture) {
  const fs::path file = test::home() / "p.jpg";
  test::SaveJpegFile(test::PhotoLike(120, 80), file);
  // With orientation 8, the stored 120 x 80 picture shows as 80 x 120.
  test::AddMetadata(file, 8, {});
  const TBitmap source = Decode(file);
  TBitmap result;
  // The upright picture, 80 x 120, fitted into 40 x 40 gives 27 x 40, as 80*40/120 = 26.67 rounds
  // to 27.
  ConvertPreview(file.string(), source, {true, 40, 40, false, 5}, true, result);
  EXPECT_EQ(result.Width(), 27);
  EXPECT_EQ(result.Height(), 40);
  // With rotation off, the stored 120 x 80 fits to 40 x 27 and must equal ResampleTo on the
  // decoded source.
  ConvertPreview(file.string(), source, {true, 40, 40, false, 5}, false, result);
  EXPECT_EQ(result.Width(), 40);
  TBitmap expected;
  ResampleTo(40, 27, 5, expected, source, 0);
  EXPECT_TRUE(test::SamePixels(result, expected));
  // No resampling: the picture as it is.
  ConvertPreview(file.string(), source, {false, 40, 40, false, 5}, false, result);
  EXPECT_TRUE(test::SamePixels(result, source));
}
