// The image-properties engine: the size and date texts, the preview size, the "General" texts
// of a JPEG and of an icon container, the histogram planes and the distinct colour count, the
// metadata groups (with damaged EXIF), and EXIF values against exiftool's on the corpus.

#include <gtest/gtest.h>
#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "Graphs/Formats/JPEGEncoder.h"
#include "support/IconBuilders.h"
#include "support/TestPaths.h"
#include "support/TestPictures.h"
#include "tools/properties/BitmapProp.h"
#include "tools/properties/Histogram.h"
#include "tools/properties/ImageMetadata.h"
#include "tools/properties/ImagePropReport.h"
#include "tools/properties/PropertyTexts.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

// A scratch folder created on construction and deleted, with everything written into it, when the
// object leaves scope, so each test's files disappear at the end of that test.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the six X characters in place, so the template must be a writable array
    // rather than a literal; the resulting name is copied into path_ before the array goes out of
    // scope.
    char name[] = "/tmp/pixolet-props-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Writes raw bytes to a file through a memory stream, for inputs no encoder produces, such as the
// icon library and the file with an unknown extension.
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  TMemoryStream stream(bytes);
  stream.SaveToFile(file);
}

TEST(PropertyTexts, SizesDatesAndAttributes) {
  // The cases pin each unit boundary. Exactly 1024 bytes shows bytes only, exactly 1 MiB still
  // shows KB (1,024 KB), and exactly 1 GiB still shows MB. Each larger unit takes over only above
  // its boundary, and zero reads "None".
  const std::pair<uint64_t, const char*> sizes[] = {
      {0, "None"},
      {1000, "1,000 Bytes"},
      {1024, "1,024 Bytes"},
      {1536, "1,536 Bytes (2 KB)"},
      {1048576, "1,048,576 Bytes (1,024 KB)"},
      {1572864, "1,572,864 Bytes (1.50 MB)"},
      {1073741824, "1,073,741,824 Bytes (1,024.00 MB)"},
      {3221225472, "3,221,225,472 Bytes (3.00 GB)"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(FileSizeText(bytes, ".", ","), text) << bytes;
  // The first separator argument is the decimal mark and the second groups thousands, as the MB
  // cases above show; swapping them turns 1536 into "1.536".
  EXPECT_EQ(FileSizeText(1536, ",", "."), "1.536 Bytes (2 KB)");

  // On the 12-hour clock, hour 0 prints as 12 AM and noon prints as 12 PM, never as 0 or 00.
  EXPECT_EQ(CreationDateText(0), "Jan 1, 1970");
  EXPECT_EQ(CreationTimeText(0), "12:00:00 AM");
  EXPECT_EQ(CreationDateText(1709845503), "Mar 7, 2024");  // 21:05:03 UTC
  EXPECT_EQ(CreationTimeText(1709845503), "09:05:03 PM");
  EXPECT_EQ(CreationTimeText(1709812800), "12:00:00 PM");  // noon

  TBitmap b;
  b.SetPixelFormat(TPixelFormat::pf8bit);
  b.SetSize(64, 48);
  EXPECT_EQ(BitmapAttributesText(b), "64 by 48 pixels by 8 bit color");
}

// Each case must fit a 120 box while keeping the aspect ratio and must never be enlarged. For
// example, 4000 x 3000 scaled by 120/4000 gives 120 x 90, and 50 x 400 scaled by 0.3 gives 15 x
// 120. For 121 x 1 the scaled height of 0.99 must still come out as 1.
TEST(BitmapProp, PreviewSizes) {
  struct Case {
    int w, h, pw, ph;
  } cases[] = {{4000, 3000, 120, 90}, {100, 50, 100, 50}, {50, 400, 15, 120}, {121, 1, 120, 1}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    PreviewSize(c.w, c.h, 120, w, h);
    EXPECT_EQ(w, c.pw) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.ph) << c.w << "x" << c.h;
  }
}

TEST(BitmapProp, JpegIconContainerAndUnknownFiles) {
  TempFolder dir;
  // A JPEG's dimension is the file's although the preview is decoded at a reduced scale.
  const fs::path jpeg = dir.path() / "photo.jpg";
  TMemoryStream s;
  SaveJpeg(test::FlatPicture(1000, 800, {40, 80, 120, 255}), s, 90);
  s.SaveToFile(jpeg);
  // The 120 x 96 preview is 1000 x 800 scaled by 0.12, yet Dimension reports the full size of the
  // file.
  const TBitmapProp photo(jpeg);
  EXPECT_EQ(photo.Dimension, "1000 x 800 Pixels");
  EXPECT_EQ(photo.Width(), 120);
  EXPECT_EQ(photo.Height(), 96);
  EXPECT_EQ(photo.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_FALSE(photo.ColorSchemeText.empty());
  EXPECT_EQ(photo.BitsPerPixelText, "24 bits");

  const fs::path exe = dir.path() / "tool.exe";
  WriteBytes(exe, test::makeNeLibrary(12));
  const TBitmapProp tool(exe);
  EXPECT_EQ(tool.OtherInfo, "12 icons in file");
  EXPECT_EQ(tool.Dimension, "16 x 16, 32 x 32 pixels");
  EXPECT_EQ(tool.CompressionText, "Executable Program");
  // The same bytes under an .icl name give a different compression text, so that text depends on
  // the file's extension rather than its content.
  fs::copy_file(exe, dir.path() / "lib.icl");
  EXPECT_EQ(TBitmapProp(dir.path() / "lib.icl").CompressionText, "Icon Library");

  WriteBytes(dir.path() / "a.unknownext", {1, 2, 3});
  const TBitmapProp none(dir.path() / "a.unknownext");
  EXPECT_TRUE(none.Empty());
  EXPECT_TRUE(none.Dimension.empty() && none.OtherInfo.empty());
}

TEST(Histogram, PlanesCountsAndDrawing) {
  struct Case {
    // TRGBQuad stores blue, green, red in that order, so {0, 0, 255, 0} is pure red; the call
    // below passes the channels as red, green, blue.
    TRGBQuad colour;  // blue, green, red
    int plane;
    int value;
  } cases[] = {
      {{0, 0, 255, 0}, 0, 85},    {{0, 0, 255, 0}, 1, 255}, {{0, 0, 255, 0}, 3, 0},
      {{0, 255, 0, 0}, 4, 85},    {{0, 0, 255, 0}, 5, 255}, {{10, 20, 200, 0}, 6, 200},
      {{255, 0, 0, 0}, 7, 170},   {{0, 0, 255, 0}, 8, 127}, {{0, 0, 255, 0}, 9, 255},
      {{128, 128, 128, 0}, 9, 0}, {{0, 0, 255, 0}, 10, 0},  {{0, 0, 255, 0}, 11, 255},
      {{0, 0, 255, 0}, 12, 255},  {{0, 0, 0, 0}, 13, 255},  {{0, 0, 128, 0}, 13, 127},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaneValue(c.plane, c.colour.rgbRed, c.colour.rgbGreen, c.colour.rgbBlue), c.value)
        << "plane " << c.plane;

  // 90 pixels stay pure red, and the top row of 10 gets red 100, so plane 1 must count 90 in bin
  // 255 and 10 in bin 100.
  TBitmap picture = test::FlatPicture(10, 10, {0, 0, 255, 255});
  for (int x = 0; x < 10; ++x) picture.SetPixelColor(x, 0, {0, 0, 100, 255});
  const THistogramCounts red = ComputeHistogram(picture, 1);
  EXPECT_EQ(red[255], 90u);
  EXPECT_EQ(red[100], 10u);
  EXPECT_EQ(ComputeHistogram(picture, kNoPlane)[0], 0u);
  // 0xC0 is the silver background. Column 255 holds the tallest bar and column 100 a bar of 10/90,
  // a ninth as tall, so row 100 of that column is still background while row 139, at the bar's
  // foot, is not.
  const TBitmap drawn = DrawHistogram(red, 1);
  ASSERT_EQ(drawn.Width(), kHistogramWidth);
  ASSERT_EQ(drawn.Height(), kHistogramHeight);
  EXPECT_NE(drawn.PixelColor(255, 0).rgbRed, 0xC0);      // the tallest bar reaches the top
  EXPECT_EQ(drawn.PixelColor(100, 100).rgbGreen, 0xC0);  // a bar of a ninth stays low
  EXPECT_NE(drawn.PixelColor(100, 139).rgbRed, 0xC0);
  EXPECT_EQ(drawn.PixelColor(50, 139).rgbGreen, 0xC0);  // an empty bin is silver
}

TEST(Histogram, DistinctColours) {
  EXPECT_EQ(CountUniqueColors(test::FlatPicture(7, 3, {1, 2, 3, 255})), 1u);
  TBitmap all;
  all.SetSize(4096, 4096);
  for (int y = 0; y < 4096; ++y) {
    uint8_t* p = all.ScanLine(y);
    // Byte 0 is x's low 8 bits, byte 1 is y's low 8 bits, and byte 2 packs the top 4 bits of x and
    // of y. All 4096 x 4096 = 16777216 pixels are therefore distinct 24-bit colours.
    for (int x = 0; x < 4096; ++x, p += 3)
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x >> 8 | (y >> 8) << 4);
  }
  EXPECT_EQ(CountUniqueColors(all), 16777216u);
  TBitmap indexed;
  indexed.SetPixelFormat(TPixelFormat::pf8bit);
  indexed.SetSize(4, 1);
  // Colours are counted by palette value, not by index, so indices 0 and 2 count once.
  indexed.SetPalette({{1, 1, 1, 0}, {2, 2, 2, 0}, {1, 1, 1, 0}});
  indexed.ScanLine(0)[1] = 1, indexed.ScanLine(0)[2] = 2;
  EXPECT_EQ(CountUniqueColors(indexed), 2u);  // entries 0 and 2 are one colour
}

// A JPEG with EXIF (camera, exposure), IPTC and a comment, written with exiv2.
fs::path TaggedJpeg(const fs::path& dir) {
  const fs::path file = dir / "tagged.jpg";
  TMemoryStream s;
  SaveJpeg(test::FlatPicture(40, 30, {9, 9, 9, 255}), s, 90);
  s.SaveToFile(file);
  // The file is reopened with exiv2 after the JPEG is written, so the tags are added to an
  // existing image.
  auto image = Exiv2::ImageFactory::open(file.string());
  image->readMetadata();
  image->exifData()["Exif.Image.Make"] = std::string("PixoletCam");
  image->exifData()["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 60);
  image->iptcData()["Iptc.Application2.Caption"] = std::string("A caption");
  image->setComment("Hello = world");
  image->writeMetadata();
  return file;
}

TEST(ImageMetadata, GroupsCommentAndPages) {
  TempFolder dir;
  const TImageMetadata m = ReadImageMetadataFile(TaggedJpeg(dir.path()));
  ASSERT_TRUE(m.HasExif() && m.HasIptc() && m.HasComment());
  const TMetaEntry* make = m.Find("Exif.Image.Make");
  ASSERT_NE(make, nullptr);
  EXPECT_EQ(make->Label, "Manufacturer");
  EXPECT_EQ(make->Value, "PixoletCam");
  const TMetaEntry* exposure = m.Find("Exif.Photo.ExposureTime");
  ASSERT_NE(exposure, nullptr);
  // Value is the formatted text shown to the user, here a rational with a unit. The exiftool test
  // further down compares Raw instead.
  EXPECT_EQ(exposure->Value, "1/60 s");
  EXPECT_TRUE(m.VendorExif.empty());
  const TMetaEntry* caption = m.Find("Iptc.Application2.Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Value, "A caption");
  EXPECT_EQ(m.Comment, "Hello = world");

  std::ostringstream out;
  // Expected output: the heading, then each entry indented three spaces as label, tab, value. An
  // empty group prints nothing at all, not even its heading.
  PrintMetadataGroup(out, "Generic EXIF", {{"k", "Make", "Canon", "Canon"}});
  PrintMetadataGroup(out, "Vendor Specific", {});
  EXPECT_EQ(out.str(), "Generic EXIF\n   Make\tCanon\n");

  // Matching is by extension, without regard to case, and a bare "jpg" with no dot does not count.
  for (const char* name : {"a.jpg", "a.JPEG", "a.jfif", "a.tif", "a.Tiff", "a.png", "a.webp"})
    EXPECT_TRUE(HasMetadataPages(name)) << name;
  for (const char* name : {"a.bmp", "a.gif", "a.exe", "jpg"}) EXPECT_FALSE(HasMetadataPages(name));

  // The maker notes of a camera are the vendor group.
  const TImageMetadata canon = ReadImageMetadataFile(test::CorpusDir() / "jpeg/pillow_flower.jpg");
  EXPECT_FALSE(canon.GenericExif.empty());
  EXPECT_FALSE(canon.VendorExif.empty());
}

// Damaged EXIF never throws and never hangs: cut at every length, and with every directory
// count and offset bent.
TEST(ImageMetadata, DamagedExif) {
  TempFolder dir;
  TFileStream stream(TaggedJpeg(dir.path()));
  const std::vector<uint8_t> good(stream.Bytes().begin(), stream.Bytes().end());
  // Every third prefix length up to 400 bytes is read; the test passes as long as no call throws
  // or hangs.
  for (size_t cut = 0; cut < std::min<size_t>(good.size(), 400); cut += 3)
    ReadImageMetadata(std::span(good).first(cut));
  // Bytes 20 to 199 are each set to four extreme values in turn, so directory counts and offsets
  // point anywhere. The size bound catches an entry list that grows without limit.
  for (size_t at = 20; at < std::min<size_t>(good.size(), 200); ++at)
    for (uint8_t v : {0x00, 0x08, 0x7F, 0xFF}) {
      std::vector<uint8_t> bent = good;
      bent[at] = v;
      const TImageMetadata m = ReadImageMetadata(bent);
      EXPECT_LE(m.GenericExif.size(), 4096u);
    }
}

TEST(ImagePropReport, WholeReportAsText) {
  TempFolder dir;
  const TImagePropReport r = BuildImagePropReport(TaggedJpeg(dir.path()));
  EXPECT_EQ(r.FileName, "tagged.jpg");
  EXPECT_EQ(r.Dimension, "40 x 30 Pixels");
  EXPECT_TRUE(r.MetadataPages);
  EXPECT_EQ(r.UniqueColors, 1u);
  EXPECT_EQ(r.Attributes, "40 by 30 pixels by 24 bit color");
  EXPECT_FALSE(r.CreatedDate.empty());
  std::ostringstream out;
  PrintImagePropReport(out, r);
  const std::string text = out.str();
  for (const char* line : {"File Name\ttagged.jpg\n", "Dimension\t40 x 30 Pixels\n",
                           "Generic EXIF\n", "   Manufacturer\tPixoletCam\n", "IPTC Info\n",
                           "Comment\tHello = world\n", "Unique Colors = 1\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// exiftool's numbers for the EXIF group, by file and tag, from one run over a folder (exiftool
// starts slowly); nothing when exiftool is not installed.
std::map<std::string, std::map<std::string, std::string>> ExiftoolValues(const fs::path& dir) {
  std::map<std::string, std::map<std::string, std::string>> values;
  // -n prints numbers instead of formatted text, and -S prints "Tag: value" lines. For a folder, a
  // "======== path" line precedes the tags of each file.
  const std::string command =
      "exiftool -n -S -EXIF:ExposureTime -EXIF:FNumber -EXIF:ISO -EXIF:DateTimeOriginal "
      "-EXIF:Make -EXIF:Model -EXIF:Orientation -ext jpg '" +
      dir.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return values;
  char line[512];
  std::string file;
  while (std::fgets(line, sizeof line, pipe)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.starts_with("======== ")) {
      file = fs::path(text.substr(9)).filename().string();
      continue;
    }
    const size_t colon = text.find(": ");
    // Lines that come before any file header are dropped, as are lines without ": ".
    if (colon != std::string::npos && !file.empty())
      values[file][text.substr(0, colon)] = text.substr(colon + 2);
  }
  pclose(pipe);
  return values;
}

// Turns a raw rational into a number, for example "1/60" into 0.016667; text without a slash is
// read directly by atof.
double Number(const std::string& raw) {
  const size_t slash = raw.find('/');
  if (slash == std::string::npos) return std::atof(raw.c_str());
  return std::atof(raw.substr(0, slash).c_str()) / std::atof(raw.substr(slash + 1).c_str());
}

TEST(ImageMetadata, AgreesWithExiftoolOnTheCorpus) {
  // A nonzero status from system means exiftool could not be run, so the test is skipped instead
  // of failing.
  if (std::system("exiftool -ver >/dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool missing";
  const std::map<std::string, std::string> keys = {
      {"ExposureTime", "Exif.Photo.ExposureTime"},
      {"FNumber", "Exif.Photo.FNumber"},
      {"ISO", "Exif.Photo.ISOSpeedRatings"},
      {"DateTimeOriginal", "Exif.Photo.DateTimeOriginal"},
      {"Make", "Exif.Image.Make"},
      {"Model", "Exif.Image.Model"},
      {"Orientation", "Exif.Image.Orientation"}};
  int compared = 0;
  const fs::path dir = test::CorpusDir() / "jpeg";
  for (const auto& [file, tags] : ExiftoolValues(dir)) {
    const TImageMetadata ours = ReadImageMetadataFile(dir / file);
    for (const auto& [tag, value] : tags) {
      // keys.at cannot miss, because the command asks exiftool only for these seven tags.
      const TMetaEntry* e = ours.Find(keys.at(tag));
      ASSERT_NE(e, nullptr) << file << " " << tag;
      // exiftool -n prints rationals as decimals, so these two tags are compared numerically
      // within 1e-6; the other tags must match the raw text exactly.
      if (tag == "ExposureTime" || tag == "FNumber")
        EXPECT_NEAR(Number(e->Raw), std::atof(value.c_str()), 1e-6) << file << " " << tag;
      else
        EXPECT_EQ(e->Raw, value) << file << " " << tag;
      ++compared;
    }
  }
  // At least seven comparisons ensure that the corpus actually supplied EXIF data, rather than
  // passing with nothing compared.
  EXPECT_GE(compared, 7);
}

}  // namespace
}  // namespace pixolet
