// The print job on a PDF file, checked as a reader of the printout would: the page count
// (pdfinfo), where ink lands on each page (pdftoppm renders the pages, at the resolution the job
// printed at, so device pixels are picture pixels) and the caption texts (pdftotext).

#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/GuiEnvironment.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/print/ImagePrint.h"
#include "tools/print/PdfTarget.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

const auto* const kGui = ::testing::AddGlobalTestEnvironment(new test::GuiEnvironment);

constexpr int kDpi = 72;
// 8 x 10 inches at 72 dpi: 576 x 720 device pixels.
const QPageSize kPage(QSizeF(8, 10), QPageSize::Inch, "Test", QPageSize::ExactMatch);

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    pclose(pipe);
  }
  return text;
}

int PageCount(const fs::path& pdf) {
  std::istringstream info(Output("pdfinfo '" + pdf.string() + "' 2>/dev/null"));
  for (std::string line; std::getline(info, line);)
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  return 0;
}

QImage RenderPage(const fs::path& pdf, int page) {
  const fs::path prefix = pdf.parent_path() / ("page" + std::to_string(page));
  Output("pdftoppm -r " + std::to_string(kDpi) + " -f " + std::to_string(page) + " -l " +
         std::to_string(page) + " -singlefile -png '" + pdf.string() + "' '" + prefix.string() +
         "'");
  return QImage(QString::fromStdString(prefix.string() + ".png"));
}

// The bounding box of the pixels in area that are not near white.
QRect InkIn(const QImage& page, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() + c.green() + c.blue() < 600) box = box.united(QRect(x, y, 1, 1));
    }
  return box;
}

// Within a pixel of the expected edges (anti-aliasing at the borders).
void ExpectNear(const QRect& actual, const QRect& expected, const std::string& what) {
  EXPECT_NEAR(actual.left(), expected.left(), 1) << what;
  EXPECT_NEAR(actual.top(), expected.top(), 1) << what;
  EXPECT_NEAR(actual.right(), expected.right(), 1) << what;
  EXPECT_NEAR(actual.bottom(), expected.bottom(), 1) << what;
}

std::vector<std::string> Pictures(int count, int width, int height) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const fs::path file = test::home() / ("photo" + std::to_string(100 + i) + ".bmp");
    test::FlatPicture(width, height, {40, 60, 200, 0}).SaveToFile(file);
    files.push_back(file.string());
  }
  return files;
}

TImagePrint Job(std::vector<std::string> files, int layout) {
  TPrintSettings s;
  s.Layout = layout;
  TImagePrint job = TImagePrint::FromSettings(s, std::move(files));
  job.Captions = {false, false, false, false, false, false, false, false};
  return job;
}

class CancelAfter : public TSilentProgress {
 public:
  explicit CancelAfter(int steps) : left_(steps) {}
  void Step(const std::string& text, int) override {
    steps.push_back(text);
    --left_;
  }
  bool Cancelled() override { return left_ <= 0; }
  std::vector<std::string> steps;
  std::string title;
  void Begin(const std::string& t, int, bool) override { title = t; }

 private:
  int left_;
};

TEST(ImagePrint, FourteenPicturesSixToAPageGiveThreePagesWithCellsInPlace) {
  const fs::path pdf = test::home() / "out.pdf";
  TImagePrint job = Job(Pictures(14, 200, 100), 4);
  {
    TPdfTarget target(pdf.string(), kDpi, kPage, true);  // landscape: 720 x 576
    CancelAfter progress(1000);
    ASSERT_TRUE(job.Run(target, progress));
    EXPECT_EQ(progress.title, "Printing ...");
    ASSERT_EQ(progress.steps.size(), 14u);
    EXPECT_EQ(progress.steps[0], "Sending: photo100.bmp");
  }
  EXPECT_EQ(job.Pages, 3);
  ASSERT_EQ(PageCount(pdf), 3);
  // Margins of 72, gaps of 14 (0.2 inch): cells of (720 - 144 - 28) / 3 = 182 by
  // (576 - 144 - 14) / 2 = 209; each 2:1 picture is 182 x 91, centred in its cell.
  const QImage third = RenderPage(pdf, 3);
  ASSERT_EQ(third.size(), QSize(720, 576));
  for (int cell = 0; cell < 6; ++cell) {
    const int left = 72 + (cell % 3) * (182 + 14), top = 72 + (cell / 3) * (209 + 14);
    const QRect ink = InkIn(third, QRect(left - 5, top - 5, 182 + 10, 209 + 10));
    if (cell < 2) {
      ExpectNear(ink, QRect(left, top + (209 - 91) / 2, 182, 91), "cell " + std::to_string(cell));
    } else {
      EXPECT_TRUE(ink.isNull()) << "cell " << cell << " of the last page is empty";
    }
  }
  const QImage first = RenderPage(pdf, 1);
  EXPECT_FALSE(InkIn(first, QRect(72 + 2 * 196, 72 + 223, 182, 209)).isNull());
}

TEST(ImagePrint, AlignmentAndFramePlaceTheSmallPictureEnlarged) {
  struct Case {
    int align;
    bool frame;
    QRect expected;  // on a portrait 576 x 720 page, one picture a page
  } cases[] = {
      // A 40 x 20 picture enlarged to the 432 x 576 box: 432 x 216.
      {0, false, QRect(72, 72, 432, 216)},
      {4, false, QRect(72, 72 + (576 - 216) / 2, 432, 216)},
      {8, false, QRect(72, 72 + 576 - 216, 432, 216)},
      // Centred and framed: the frame surrounds the whole box.
      {4, true, QRect(72, 72, 432, 576)},
      {6, true, QRect(72, 72 + 576 - 216, 432, 216)},
  };
  const std::vector<std::string> files = Pictures(1, 40, 20);
  for (const Case& c : cases) {
    const fs::path pdf = test::home() / ("align" + std::to_string(c.align) + ".pdf");
    TImagePrint job = Job(files, 0);
    job.Align = c.align;
    job.ShowFrame = c.frame;
    TPdfTarget target(pdf.string(), kDpi, kPage, false);
    TSilentProgress progress;
    ASSERT_TRUE(job.Run(target, progress));
    const QImage page = RenderPage(pdf, 1);
    ExpectNear(InkIn(page, page.rect()), c.expected, "align " + std::to_string(c.align));
  }
}

TEST(ImagePrint, CaptionsCarryNameSizeAndPixels) {
  const fs::path pdf = test::home() / "captions.pdf";
  std::vector<std::string> files = Pictures(2, 64, 48);
  files.push_back((test::home() / "gone.bmp").string());  // printed empty, without captions
  TPrintSettings s;
  s.Layout = 1;
  s.ShowFilePath = false;
  s.ShowFileDate = false;
  s.ShowFileTime = false;
  TImagePrint job = TImagePrint::FromSettings(s, files);
  TPdfTarget target(pdf.string(), kDpi, kPage, true);
  TSilentProgress progress;
  ASSERT_TRUE(job.Run(target, progress));
  EXPECT_EQ(PageCount(pdf), 2);
  const std::string text = Output("pdftotext -layout '" + pdf.string() + "' -");
  EXPECT_NE(text.find("photo100"), std::string::npos) << text;
  EXPECT_NE(text.find("photo101"), std::string::npos) << text;
  EXPECT_EQ(text.find("photo100.bmp"), std::string::npos) << "extension hidden: " << text;
  EXPECT_NE(text.find("64 x 48 pixels"), std::string::npos) << text;
  EXPECT_EQ(text.find("gone"), std::string::npos) << text;
  // The details line: size text, then pixel size, then type, joined by ", ".
  const std::string size = std::to_string(fs::file_size(files[0]) / 1024) + " KB, 64 x 48 pixels, ";
  EXPECT_NE(text.find(size), std::string::npos) << text;
}

TEST(ImagePrint, CancelAbortsTheDocument) {
  const fs::path pdf = test::home() / "cancelled.pdf";
  TImagePrint job = Job(Pictures(3, 20, 20), 0);
  {
    TPdfTarget target(pdf.string(), kDpi, kPage, false);
    CancelAfter progress(1);
    EXPECT_FALSE(job.Run(target, progress));
    EXPECT_EQ(progress.steps.size(), 1u);
  }
  EXPECT_FALSE(fs::exists(pdf));
}

}  // namespace
}  // namespace pixolet
