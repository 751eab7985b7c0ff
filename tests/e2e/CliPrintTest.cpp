// pixolet-cli print and contact as a script runs them: fourteen photos six to a page on a letter
// page in three pages with their captions, a contact sheet JPEG of a folder, and the usage.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Graphs/GraphicRegistry.h"
#include "support/RunProgram.h"
#include "support/TestHome.h"
#include "unit/tools/convert/ConvertTestPictures.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

// Writes count 640 x 480 JPEGs named from photo10 upwards (count 14 gives photo10 to photo23),
// each from its own index i so no two match, and returns their paths in the order written.
std::vector<std::string> MakePhotos(const fs::path& folder, int count) {
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const fs::path file = folder / ("photo" + std::to_string(10 + i) + ".jpg");
    test::SaveJpegFile(test::PhotoLike(640, 480, i), file, 85);
    files.push_back(file.string());
  }
  return files;
}

// Runs the command through the shell and returns everything it printed on stdout, read in
// 4096-byte chunks until end of file; stderr is not captured, the exit status is dropped, and a
// failed popen gives "".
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

// Fourteen photos at six per page fill pages of 6, 6 and 2, so both the program's own "pages" line
// and pdfinfo must report 3.
TEST(CliPrint, FourteenPhotosSixToALetterPageMakeThreePages) {
  const fs::path pdf = test::home() / "photos.pdf";
  std::vector<std::string> args = {"print", "--pdf",  pdf.string(), "--layout",
                                   "4",     "--page", "letter",     "--landscape",
                                   "--dpi", "150",    "--no-path"};
  for (const std::string& f : MakePhotos(test::home() / "Photos", 14)) args.push_back(f);
  const test::Finished r = test::run("pixolet-cli", args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "pages\t3\n");
  // The match relies on the exact padding pdfinfo puts after "Pages:".
  EXPECT_NE(Output("pdfinfo '" + pdf.string() + "'").find("Pages:           3"), std::string::npos);
  const std::string text = Output("pdftotext '" + pdf.string() + "' -");
  // Each caption from photo10 to photo23 must appear in the PDF's text; with --no-path, no ".jpg"
  // may appear anywhere.
  for (int i = 10; i < 24; ++i)
    EXPECT_NE(text.find("photo" + std::to_string(i)), std::string::npos) << i;
  EXPECT_NE(text.find("640 x 480 pixels"), std::string::npos) << text;
  EXPECT_EQ(text.find(".jpg"), std::string::npos) << "no extensions, no paths: " << text;
}

TEST(CliPrint, ContactSheetOfAFolder) {
  std::vector<std::string> args = {"contact", "--columns", "4", "--size", "100", "--caption", "7"};
  const fs::path sheet = test::home() / "sheet.jpg";
  args.push_back(sheet.string());
  // Nine photos in four columns need 4 + 4 + 1, three rows.
  for (const std::string& f : MakePhotos(test::home() / "Photos", 9)) args.push_back(f);
  const test::Finished r = test::run("pixolet-cli", args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // 4 x 100 + 5 x 10 wide; 3 rows: 3 x 100 + 4 x 10 high.
  EXPECT_EQ(r.out, "sheet\t450x340\n");
  // Reads the written sheet back so its real size is checked, not just the size the program
  // reports.
  auto reader = CreateReaderForFile(sheet.string());
  ASSERT_TRUE(reader);
  reader->LoadFromFile(sheet);
  EXPECT_EQ(reader->Width(), 450);
  EXPECT_EQ(reader->Height(), 340);
}

TEST(CliPrint, Usage) {
  // Each argument list breaks a rule of its subcommand; each must exit with 2 and print the usage
  // line naming that subcommand, args[0].
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"print", "a.jpg"},
        {"print", "--pdf", "x.pdf", "--layout", "9", "a.jpg"},
        {"contact", "out.bmp"},
        {"contact", "--size", "5", "out.bmp", "a.jpg"}}) {
    const test::Finished r = test::run("pixolet-cli", args);
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_NE(r.err.find("usage: pixolet-cli " + args[0]), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace pixolet
