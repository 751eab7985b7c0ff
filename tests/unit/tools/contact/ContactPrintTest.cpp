// The contact sheet: its size, where each thumbnail and outline lands, the captions' texts, a
// cancelled run, and the three file types read back.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "Graphs/GraphicRegistry.h"
#include "support/GuiEnvironment.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/contact/ContactPrint.h"
#include "tools/print/PrintCaptions.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

// Registered during static initialisation, so the GUI environment is set up before any test here
// runs.
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new test::GuiEnvironment);

std::vector<std::string> Pictures(int count, int width, int height) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const fs::path file = test::home() / ("pic" + std::to_string(10 + i) + ".bmp");
    // The colour {200, 40, 40, 0} reads back later as blue 200 and red 40.
    test::FlatPicture(width, height, {200, 40, 40, 0}).SaveToFile(file);
    files.push_back(file.string());
  }
  return files;
}

TBitmap Load(const fs::path& file) {
  auto reader = CreateReaderForFile(file.string());
  EXPECT_TRUE(reader);
  // Converting to 24 bits lets the pixel checks compare the same way whichever file type the sheet
  // was saved as.
  TFileStream stream(file.string());
  reader->LoadFromStream(stream);
  TBitmap b;
  b.Assign(*reader);
  b.SetPixelFormat(TPixelFormat::pf24bit);
  return b;
}

bool White(const TRGBQuad& c) {
  return c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255;
}

class Cancelling : public TSilentProgress {
 public:
  // Cancelled is true from the very first check, so the run never gets past its start.
  bool Cancelled() override { return true; }
};

TEST(ContactSheet, GeometryOfTheSheet) {
  // Six columns of 120-pixel cells with 10-pixel spacing give 6 * 120 + 7 * 10 = 790 wide. 13
  // files need ceil(13 / 6) = 3 rows, so the height is 3 * 120 + 4 * 10 = 400; 12 files fill
  // exactly 2 rows, giving 270.
  const TSheetGeometry thirteen = ContactSheetGeometry(13, 6, 120, 10);
  EXPECT_EQ(thirteen.Rows, 3);
  EXPECT_EQ(thirteen.Width, 790);
  EXPECT_EQ(thirteen.Height, 400);
  const TSheetGeometry twelve = ContactSheetGeometry(12, 6, 120, 10);
  EXPECT_EQ(twelve.Rows, 2);
  EXPECT_EQ(twelve.Height, 270);
}

TEST(ContactSheet, CaptionTexts) {
  const fs::path file = test::home() / "holiday.photo.jpg";
  test::writeFile("holiday.photo.jpg", std::string(3000, 'x'));
  EXPECT_EQ(ContactCaptionText(ckNone, file.string(), 0), "");
  EXPECT_EQ(ContactCaptionText(ckFileName, file.string(), 0), "holiday.photo.jpg");
  EXPECT_EQ(ContactCaptionText(ckFileNameNoExt, file.string(), 0), "holiday.photo");
  // A number caption is the index plus one, padded to three digits, so 9 gives "010", while 1233
  // gives "1234" with nothing cut off.
  EXPECT_EQ(ContactCaptionText(ckNumber, file.string(), 9), "010");
  EXPECT_EQ(ContactCaptionText(ckNumber, file.string(), 1233), "1234");
  EXPECT_EQ(ContactCaptionText(ckFileSize, file.string(), 0), "3 KB");
  EXPECT_EQ(ContactCaptionText(ckFileDate, file.string(), 0).size(), 10u);      // mm/dd/yyyy
  EXPECT_EQ(ContactCaptionText(ckFileTime, file.string(), 0).size(), 11u);      // hh:nn:ss AM
  EXPECT_EQ(ContactCaptionText(ckFileDateTime, file.string(), 0).size(), 19u);  // both, hh:nn
  // For a missing file, the size caption is empty, but the name caption still comes from the path.
  EXPECT_EQ(ContactCaptionText(ckFileSize, (test::home() / "gone.jpg").string(), 0), "");
  EXPECT_EQ(ContactCaptionText(ckFileName, (test::home() / "gone.jpg").string(), 0), "gone.jpg");
  // Hour 0 is shown as 12 AM, and hour 13 as 01 PM.
  EXPECT_EQ(UtcDateTimeText(0), "01/01/1970 12:00 AM");
  EXPECT_EQ(UtcTimeSecondsText(13 * 3600 + 5 * 60 + 7), "01:05:07 PM");
}

TEST(ContactSheet, ThumbnailsCentredAndOutlinedInTheirCells) {
  // Without captions the image area is the whole cell: a 400 x 200 picture becomes 120 x 60.
  std::vector<std::string> files = Pictures(7, 400, 200);
  files[3] = (test::home() / "broken.bmp").string();
  test::writeFile("broken.bmp", "BM not a bitmap");
  const fs::path target = test::home() / "sheet.bmp";
  TContactSettings s;
  s.Caption = ckNone;
  TContactPrint job = TContactPrint::FromSettings(s, target.string(), files);
  TSilentProgress progress;
  // The broken file at index 3 does not fail the run; its cell is only outlined and stays empty.
  ASSERT_TRUE(job.Run(progress));
  const TBitmap sheet = Load(target);
  ASSERT_EQ(sheet.Width(), 790);
  ASSERT_EQ(sheet.Height(), 270);
  for (int i = 0; i < 7; ++i) {
    // Cell origins step by 120 + 10 = 130, so cell 6 starts a second row at (10, 140).
    const int x = 10 + (i % 6) * 130, y = 10 + (i / 6) * 130;
    const std::string cell = "cell " + std::to_string(i);
    // The grey outline at the cell's corners.
    EXPECT_FALSE(White(sheet.PixelColor(x, y))) << cell;
    EXPECT_FALSE(White(sheet.PixelColor(x + 119, y + 119))) << cell;
    // Inside: the picture in the middle rows, white above it (or everywhere when it failed).
    const TRGBQuad middle = sheet.PixelColor(x + 60, y + 60);
    const TRGBQuad above = sheet.PixelColor(x + 60, y + 20);
    EXPECT_TRUE(White(above)) << cell;
    if (i == 3) {
      EXPECT_TRUE(White(middle)) << cell << " (failed: empty)";
    } else {
      EXPECT_NEAR(middle.rgbBlue, 200, 2) << cell;
      EXPECT_NEAR(middle.rgbRed, 40, 2) << cell;
      // The 120 x 60 thumbnail is centred vertically: (120 - 60) / 2 = 30, so row 30 is picture
      // and row 28 is still white.
      EXPECT_FALSE(White(sheet.PixelColor(x + 60, y + 30))) << cell << " picture starts at 30";
      EXPECT_TRUE(White(sheet.PixelColor(x + 60, y + 28))) << cell;
    }
  }
  // Spacing around the grid stays white.
  EXPECT_TRUE(White(sheet.PixelColor(5, 5)));
  // The last cell ends at 10 + 5 * 130 + 120 = 780 across and 260 down, so (785, 265) lies in the
  // outer spacing.
  EXPECT_TRUE(White(sheet.PixelColor(785, 265)));
}

TEST(ContactSheet, CaptionsShrinkTheImageArea) {
  const fs::path target = test::home() / "captioned.bmp";
  TContactSettings s;
  s.Caption = ckNumber;
  s.Column = 2;
  TContactPrint job = TContactPrint::FromSettings(s, target.string(), Pictures(2, 100, 400));
  TSilentProgress progress;
  ASSERT_TRUE(job.Run(progress));
  const TBitmap sheet = Load(target);
  // Two pictures in one row: 120 + 2 * 10 = 140 high.
  ASSERT_EQ(sheet.Height(), 140);
  // A tall picture fills the image area's height, which ends above the caption: the bottom of
  // the cell holds dark caption text, not picture colour.
  bool text = false;
  // Rows 100 to 129 of the first cell are the bottom of the cell, below the shrunken image area,
  // so dark pixels there can only be caption text.
  for (int y = 100; y < 130; ++y)
    for (int x = 10; x < 130; ++x) {
      const TRGBQuad c = sheet.PixelColor(x, y);
      if (c.rgbRed < 100 && c.rgbGreen < 100 && c.rgbBlue < 100) text = true;
    }
  EXPECT_TRUE(text);
}

TEST(ContactSheet, FileTypesAndCancel) {
  const std::vector<std::string> files = Pictures(3, 50, 50);
  for (int type = 0; type < 3; ++type) {
    const fs::path target = test::home() / ("sheet" + std::string(type == 0   ? ".bmp"
                                                                  : type == 1 ? ".jpg"
                                                                              : ".tif"));
    TContactSettings s;
    // File types 0, 1 and 2 are written as BMP, JPEG and TIFF, matching the extensions picked
    // above; three 50 x 50 pictures fill one default row of 790 x 140.
    s.FileType = type;
    TContactPrint job = TContactPrint::FromSettings(s, target.string(), files);
    TSilentProgress progress;
    ASSERT_TRUE(job.Run(progress)) << type;
    const TBitmap sheet = Load(target);
    EXPECT_EQ(sheet.Width(), 790) << type;
    EXPECT_EQ(sheet.Height(), 140) << type;
  }
  const fs::path cancelled = test::home() / "cancelled.bmp";
  TContactPrint job = TContactPrint::FromSettings(TContactSettings(), cancelled.string(), files);
  Cancelling progress;
  EXPECT_FALSE(job.Run(progress));
  // A cancelled run leaves neither the target nor any temporary ".pixolet-" file in the home
  // folder.
  EXPECT_FALSE(fs::exists(cancelled));
  for (const auto& entry : fs::directory_iterator(test::home()))
    EXPECT_EQ(entry.path().filename().string().find(".pixolet-"), std::string::npos);
}

}  // namespace
}  // namespace pixolet
