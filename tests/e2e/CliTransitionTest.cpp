// pixolet-cli transition as a user runs it: one frame of a slideshow transition.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/graphics/Bitmap.h"
#include "support/RunProgram.h"
#include "support/TestHome.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

// Writes a w x h bitmap filled with one colour into the test home and returns its path.
fs::path Flat(const char* name, int w, int h, TRGBQuad colour) {
  TBitmap b;
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixelColor(x, y, colour);
  const fs::path file = test::home() / name;
  b.SaveToFile(file);
  return file;
}

TEST(CliTransition, DrawsTheFrameWithTheNewPictureFittedToTheOld) {
  const TRGBQuad red{0, 0, 255, 255}, blue{255, 0, 0, 255};
  const fs::path old = Flat("old.bmp", 64, 48, red);
  // The new picture has a different size from the old one, yet every frame must come out at the
  // old picture's 64 x 48.
  const fs::path next = Flat("new.bmp", 32, 24, blue);  // enlarged to 64 x 48
  const fs::path out = test::home() / "frame.bmp";
  struct Case {
    const char* Number;
    const char* Percent;
    TRGBQuad Left, Right;
  };
  // Pixel (2, 24) lies near the left edge and (61, 24) near the right, both at mid height. At 0%
  // both show the old picture and at 100% both show the new. At 50%, transition 5 shows the new
  // picture on the left and 6 shows it on the right. Transition 0 already shows only the new
  // picture at 10%.
  const Case cases[] = {{"5", "0", red, red},       {"5", "100", blue, blue},
                        {"5", "50", blue, red},     {"6", "50", red, blue},
                        {"118", "100", blue, blue}, {"0", "10", blue, blue}};
  for (const Case& c : cases) {
    const auto run = test::run("pixolet-cli", {"transition", c.Number, c.Percent, old.string(),
                                               next.string(), out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    TBitmap frame;
    frame.LoadFromFile(out);
    ASSERT_EQ(frame.Width(), 64);
    ASSERT_EQ(frame.Height(), 48);
    EXPECT_EQ(frame.PixelColor(2, 24), c.Left) << c.Number << " at " << c.Percent;
    EXPECT_EQ(frame.PixelColor(61, 24), c.Right) << c.Number << " at " << c.Percent;
  }
}

TEST(CliTransition, RefusesBadArgumentsAndDamagedPictures) {
  const fs::path old = Flat("old.bmp", 8, 8, {});
  const fs::path damaged = test::writeFile("damaged.png", "\x89PNG\r\n\x1a\n broken");
  const std::string out = (test::home() / "f.bmp").string();
  // The cases are a transition number of 151, a percent of 101, a number that is not numeric, and
  // a missing output file; each must exit with 2 and print usage.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"transition", "151", "50", old.string(), old.string(), out},
        {"transition", "5", "101", old.string(), old.string(), out},
        {"transition", "x", "5", old.string(), old.string(), out},
        {"transition", "5", "50", old.string(), old.string()}}) {
    const auto run = test::run("pixolet-cli", args);
    EXPECT_EQ(run.exitCode, 2) << args[1] << " " << args[2];
    EXPECT_NE(run.err.find("usage"), std::string::npos);
  }
  // The arguments are valid but the new picture is damaged: the run exits with 1, names the
  // damaged file, and writes no frame.
  const auto run =
      test::run("pixolet-cli", {"transition", "5", "50", old.string(), damaged.string(), out});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(damaged.string()), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace pixolet
