// pixolet-cli convert as a script runs it: photos fitted into a new folder under numbered
// names, EXIF orientation and metadata, auto rename on a second run, Ctrl+C half-way leaving
// nothing half-written, and the usage.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Graphs/GraphicRegistry.h"
#include "support/RunProgram.h"
#include "support/TestHome.h"
#include "unit/tools/convert/ConvertTestPictures.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> MakePhotos(const fs::path& folder, int count) {
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const fs::path file = folder / ("photo" + std::to_string(i) + ".jpg");
    test::SaveJpegFile(test::PhotoLike(400, 300, i), file, 90);
    files.push_back(file.string());
  }
  return files;
}

std::pair<int, int> SizeOf(const fs::path& file) {
  auto reader = CreateReaderForFile(file.string());
  reader->LoadFromFile(file);
  return {reader->Width(), reader->Height()};
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ConvertArgs(const fs::path& out, const std::vector<std::string>& files) {
  std::vector<std::string> args = {"convert",    "--format", "jpg",         "--fit",    "160x160",
                                   "--filter",   "5",        "--quality",   "85",       "--to",
                                   out.string(), "--naming", "2",           "--prefix", "img",
                                   "--digits",   "3",        "--collision", "1"};
  args.insert(args.end(), files.begin(), files.end());
  return args;
}

TEST(CliConvert, FitsPhotosIntoANewFolderAndRenamesOnTheSecondRun) {
  auto files = MakePhotos(test::home() / "in", 5);
  // One taken upright on its side, with a colour profile.
  const fs::path side = test::home() / "in" / "side.jpg";
  test::SaveJpegFile(test::PhotoLike(400, 300, 9), side);
  test::AddMetadata(side, 6, test::FakeIcc());
  files.push_back(side.string());
  const fs::path out = test::home() / "out" / "new";

  auto run = test::run("pixolet-cli", ConvertArgs(out, files));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "converted\t6\nskipped\t0\n");
  EXPECT_EQ(run.err, "");  // no progress line outside a terminal
  EXPECT_EQ(Names(out), (std::vector<std::string>{"img001.jpg", "img002.jpg", "img003.jpg",
                                                  "img004.jpg", "img005.jpg", "img006.jpg"}));
  EXPECT_EQ(SizeOf(out / "img001.jpg"), (std::pair{160, 120}));
  EXPECT_EQ(SizeOf(out / "img006.jpg"), (std::pair{120, 160}));  // turned upright
  auto image = Exiv2::ImageFactory::open((out / "img006.jpg").string());
  image->readMetadata();
  EXPECT_EQ(image->exifData()["Exif.Image.Orientation"].toLong(), 1);
  EXPECT_EQ(image->exifData()["Exif.Image.Make"].toString(), "PixoletTestCam");
  EXPECT_TRUE(image->iccProfileDefined());

  run = test::run("pixolet-cli", ConvertArgs(out, files));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Names(out).size(), 12u);
  EXPECT_TRUE(fs::exists(out / "img001 (2).jpg"));
  EXPECT_TRUE(fs::exists(out / "img006 (2).jpg"));
}

TEST(CliConvert, CtrlCStopsBetweenFilesAndLeavesNothingHalfWritten) {
  auto files = MakePhotos(test::home() / "in", 8);
  // The fifth file is a pipe: reading it waits until the test lets it go, so the run is
  // certainly in the middle when Ctrl+C comes.
  const fs::path pipe = test::home() / "in" / "pipe.jpg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  files.insert(files.begin() + 4, pipe.string());
  const fs::path out = test::home() / "out";
  auto args = ConvertArgs(out, files);
  args.insert(args.begin() + 1, {"--threads", "1"});
  const test::Started started = test::start("pixolet-cli", args);

  // The four files before the pipe are in place; then Ctrl+C.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(out / "img004.jpg") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(out / "img004.jpg"));
  ::kill(started.pid, SIGINT);
  // Let the reader of the pipe go (an empty file: it fails to load).
  while (std::chrono::steady_clock::now() < deadline) {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      ::close(fd);
      break;
    }
    if (::kill(started.pid, 0) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const test::Finished finished = test::wait(started, std::chrono::seconds(60));
  EXPECT_EQ(finished.exitCode, 130) << finished.err;
  // The pipe counts as skipped when its empty read ended before the cancel was seen.
  EXPECT_TRUE(finished.out == "converted\t4\nskipped\t0\n" ||
              finished.out == "converted\t4\nskipped\t1\n")
      << finished.out;
  EXPECT_EQ(finished.err, "pixolet-cli: convert cancelled\n");
  EXPECT_EQ(Names(out), (std::vector<std::string>{"img001.jpg", "img002.jpg", "img003.jpg",
                                                  "img004.jpg"}));  // no temporary file either
  for (const std::string& name : Names(out)) EXPECT_EQ(SizeOf(out / name), (std::pair{160, 120}));
}

TEST(CliConvert, UsageAndFailures) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"convert"},
                                             {"convert", "--format", "gif", "a.jpg"},
                                             {"convert", "--fit", "100", "a.jpg"},
                                             {"convert", "--filter", "7", "a.jpg"},
                                             {"convert", "--collision", "4", "a.jpg"},
                                             {"convert", "--digits", "0", "a.jpg"},
                                             {"convert", "--wrong", "a.jpg"},
                                             {"convert", "a.jpg", "--to"}}) {
    const auto run = test::run("pixolet-cli", args);
    EXPECT_EQ(run.exitCode, 2) << args.back();
    EXPECT_NE(run.err.find("usage: pixolet-cli convert"), std::string::npos);
  }
  // A target folder that cannot be made ends the run with the message.
  const auto files = MakePhotos(test::home() / "in", 1);
  test::writeFile("blocker", "x");
  const auto run = test::run(
      "pixolet-cli", {"convert", "--to", (test::home() / "blocker" / "sub").string(), files[0]});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("pixolet-cli: "), std::string::npos) << run.err;
  // Files that do not load are skipped.
  test::writeFile("in/broken.png", "not a picture");
  const auto skipped = test::run(
      "pixolet-cli",
      {"convert", "--format", "tif", (test::home() / "in" / "broken.png").string(), files[0]});
  EXPECT_EQ(skipped.exitCode, 0) << skipped.err;
  EXPECT_EQ(skipped.out, "converted\t1\nskipped\t1\n");
  EXPECT_TRUE(fs::exists(test::home() / "in" / "photo0.tif"));
}

}  // namespace
}  // namespace pixolet
