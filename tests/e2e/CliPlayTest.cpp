// pixolet-cli play over the corpus's MP3, Ogg Vorbis and module files on the "null" device, as
// CI runs it: the back-end, the length, its time text and the final position; a seek; damaged
// files; the message of a machine without the sound device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "support/RunProgram.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

// Turns the tool's "key<TAB>value" lines into a map; lines without a tab are dropped, and a
// repeated key keeps its last value.
std::map<std::string, std::string> Facts(const std::string& out) {
  std::map<std::string, std::string> facts;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) facts[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return facts;
}

TEST(CliPlay, EveryCorpusFilePlaysToItsEnd) {
  for (const char* folder : {"mp3", "ogg", "module"}) {
    for (const auto& entry : fs::directory_iterator(test::CorpusDir() / folder)) {
      const std::string file = entry.path().string();
      SCOPED_TRACE(file);
      const auto run = test::run("pixolet-cli", {"play", file, "--device", "null"});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(run.err, "");
      const auto facts = Facts(run.out);
      // Exactly four keys (backend, length, time, position); any extra tabbed line would change
      // the count.
      ASSERT_EQ(facts.size(), 4u) << run.out;
      EXPECT_EQ(facts.at("backend"), std::string(folder));
      const int length = std::stoi(facts.at("length"));
      const int position = std::stoi(facts.at("position"));
      if (std::string(folder) == "mp3") {
        EXPECT_GT(length, 100);
        // MP3 lengths are in milliseconds, and the end position may be up to 30 ms either side of
        // the length.
        EXPECT_NEAR(position, length, 30);
        // The time text is minutes and seconds from the length: 7300 ms gives "00:07". The fixed
        // "00:0" requires every corpus MP3 to be shorter than 10 seconds.
        EXPECT_EQ(facts.at("time"), "00:0" + std::to_string(length / 1000));
      } else {
        // For Ogg and module files the final position must equal the length exactly.
        EXPECT_EQ(position, length);
      }
    }
  }
}

TEST(CliPlay, KnownLengthsAndTimes) {
  struct Case {
    const char* file;
    const char* length;
    const char* time;
  };
  for (const Case& c : {Case{"ogg/pygame_house_lo.ogg", "7", "00:07"},
                        Case{"ogg/tiny_classical.ogg", "0", "00:00"}}) {
    const auto run = test::run("pixolet-cli",
                               {"play", (test::CorpusDir() / c.file).string(), "--device", "null"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto facts = Facts(run.out);
    EXPECT_EQ(facts.at("backend"), "ogg");
    EXPECT_EQ(facts.at("length"), c.length);
    EXPECT_EQ(facts.at("time"), c.time);
    EXPECT_EQ(facts.at("position"), c.length);
  }
}

// The device comes from PIXOLET_AUDIO_DEVICE too; a seek plays the rest from there.
TEST(CliPlay, SeekAndTheDeviceFromTheEnvironment) {
  const auto run =
      test::run("pixolet-cli",
                {"play", (test::CorpusDir() / "mp3/tiny_vbr22stereo.mp3").string(), "--seek", "8"},
                {{"PIXOLET_AUDIO_DEVICE", "null"}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A seek of 8 seconds must show as a position of at least 8000, the same millisecond unit as the
  // MP3 length.
  EXPECT_GE(std::stoi(Facts(run.out).at("position")), 8000);
}

TEST(CliPlay, DamagedFilesPlayShorterOrNotAtAll) {
  const std::string whole = test::readFile(test::CorpusDir() / "ogg/pygame_house_lo.ogg");
  const fs::path half = test::writeFile("half.ogg", whole.substr(0, whole.size() / 2));
  // The first half of a real Ogg file, and 4000 copies of one byte that do not form a module.
  const fs::path noise = test::writeFile("noise.mod", std::string(4000, '\x33'));
  for (const fs::path& file : {half, noise}) {
    const auto run = test::run("pixolet-cli", {"play", file.string(), "--device", "null"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto facts = Facts(run.out);
    // Either file may stop early or not play at all; the only rule is that the position does not
    // pass the reported length by more than 1.
    EXPECT_LE(std::stoi(facts.at("position")), std::stoi(facts.at("length")) + 1);
  }
}

TEST(CliPlay, WithoutTheDeviceThePartsMessageAndExitOne) {
  const auto run =
      test::run("pixolet-cli", {"play", (test::CorpusDir() / "ogg/tiny_test.ogg").string(),
                                "--device", "pixolet_no_such_device"});
  EXPECT_EQ(run.exitCode, 1);
  // rfind at 0 is a prefix test: the message must begin with this text, whatever system detail
  // follows it.
  EXPECT_EQ(run.err.rfind("pixolet-cli: Unable to open wave device - waveOutOpen: ", 0), 0u)
      << run.err;
  // Even when opening the device fails, stdout must still carry the backend line.
  EXPECT_EQ(Facts(run.out).at("backend"), "ogg");
}

TEST(CliPlay, UsageAndKindsThatCannotPlay) {
  // No file at all, or a seek that is not a number, is a usage error with exit code 2.
  EXPECT_EQ(test::run("pixolet-cli", {"play"}).exitCode, 2);
  EXPECT_EQ(test::run("pixolet-cli", {"play", "a.ogg", "--seek", "x"}).exitCode, 2);
  // An .avi goes to the "mci" backend, which cannot play here: exit code 1, with the backend still
  // reported.
  const auto video = test::run("pixolet-cli", {"play", "clip.avi", "--device", "null"});
  EXPECT_EQ(video.exitCode, 1);
  EXPECT_EQ(Facts(video.out).at("backend"), "mci");
}

}  // namespace
}  // namespace pixolet
