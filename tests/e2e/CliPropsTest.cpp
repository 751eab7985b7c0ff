// pixolet-cli props and extract as a user runs them: a camera photo's properties with its EXIF
// groups and colour count, every icon of a library in each output kind, and the usage errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/IconBuilders.h"
#include "support/RunProgram.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

TEST(CliProps, CameraPhoto) {
  const fs::path photo = test::CorpusDir() / "jpeg/pillow_flower.jpg";
  const auto run = test::run("pixolet-cli", {"props", photo.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* line : {"File Name\tpillow_flower.jpg\n", "Dimension\t480 x 360 Pixels\n",
                           "Generic EXIF\n", "Vendor Specific\n", "   Model\tCanon PowerShot S40\n",
                           "   Exposure Time\t1/500 s\n", "Unique Colors = "})
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
}

TEST(CliExtract, EveryIconInEachKind) {
  const fs::path library = test::home() / "tools.dll";
  const test::Bytes bytes = test::makeNeLibrary(3);
  test::writeFile("tools.dll", std::string(bytes.begin(), bytes.end()));
  for (const char* kind : {"bmp", "jpg", "gif", "ico"}) {
    const fs::path out = test::home() / kind;
    fs::create_directories(out);
    const auto run =
        test::run("pixolet-cli", {"extract", library.string(), out.string(), "--as", kind});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "extracted 3\n");
    EXPECT_TRUE(fs::exists(out / ("tools - 0002." + std::string(kind))));
    // ImageMagick, as another program, reads what we wrote.
    const auto identify =
        test::run("/usr/bin/identify", {(out / ("tools - 0000." + std::string(kind))).string()});
    EXPECT_EQ(identify.exitCode, 0) << identify.err;
  }
  EXPECT_EQ(test::run("pixolet-cli", {"extract", library.string()}).exitCode, 2);
  EXPECT_EQ(test::run("pixolet-cli", {"extract", library.string(), "x", "--as", "png"}).exitCode,
            2);
  EXPECT_EQ(test::run("pixolet-cli", {"props"}).exitCode, 2);
  EXPECT_EQ(test::run("pixolet-cli", {"props", "/nonexistent.jpg"}).exitCode, 1);
}

}  // namespace
}  // namespace pixolet
