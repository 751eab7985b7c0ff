// Whole conversion runs: targets in list order whatever the number of workers, the progress
// reports, skipped files, the target folder, cancel and failures that leave nothing
// half-written and never lose an existing file, and the dialog's settings in the INI file.

#include "tools/convert/BatchConvert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "Graphs/GraphicRegistry.h"
#include "Graphs/ImageOps/Resample.h"
#include "platform/paths/Paths.h"
#include "settings/IniStore.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/convert/ConvertNaming.h"
#include "tools/convert/ConvertSettings.h"
#include "unit/tools/convert/ConvertTestPictures.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Records the reports; cancels when asked to after a number of steps.
class TRecordingProgress : public TToolProgress {
 public:
  // -1 means never cancel; otherwise Cancelled turns true once Step has been called at least this
  // many times. For example, 4 cancels right after the fourth Step.
  int cancelAfter = -1;
  // One entry per Begin, Step and End, in call order. The tests compare these strings exactly, so
  // the formats built below must stay as they are.
  std::vector<std::string> log;
  int steps = 0;
  int ends = 0;

  // Records "Begin <title> <maximum>", plus " cancel" when the cancel button is shown. With 12
  // files and a cancel button the test expects "Begin Converting ... 12 cancel".
  void Begin(const std::string& title, int maximum, bool showCancel) override {
    log.push_back("Begin " + title + " " + std::to_string(maximum) + (showCancel ? " cancel" : ""));
  }
  // Records the text and the position joined by " @". The first file of a list gives "Processing:
  // src0.bmp @0".
  void Step(const std::string& text, int position) override {
    log.push_back(text + " @" + std::to_string(position));
    ++steps;
  }
  void End() override {
    log.push_back("End");
    ++ends;
  }
  // Depends only on the count of reported steps, not on time. A cancel therefore always falls
  // after a known number of files, even with several workers.
  bool Cancelled() override { return cancelAfter >= 0 && steps >= cancelAfter; }
};

// Picture i is (90+i) x (60 + i%7), so every source has its own size; for example, i = 8 gives 98
// x 61. It is saved as JPEG only when ext is exactly ".jpg", and through SaveToFile otherwise.
std::vector<std::string> MakeSources(const fs::path& folder, int count, const char* ext = ".bmp") {
  fs::create_directories(folder);
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    const fs::path file = folder / ("src" + std::to_string(i) + ext);
    const TBitmap picture = test::PhotoLike(90 + i, 60 + (i % 7), i);
    if (std::string(ext) == ".jpg")
      test::SaveJpegFile(picture, file);
    else
      picture.SaveToFile(file);
    files.push_back(file.string());
  }
  return files;
}

// Maps each file name to its bytes, for regular files directly in the folder. Subfolders are
// neither entered nor listed, so a folder standing where a target would go is not counted.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) out[e.path().filename().string()] = test::readFile(e.path());
  return out;
}

// Hidden temporary files of the converter anywhere below the folder.
int Temporaries(const fs::path& folder) {
  int n = 0;
  // The search is recursive, so temporaries inside nested target folders such as out/deeper are
  // counted as well.
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().string().find(".pixolet-") != std::string::npos) ++n;
  return n;
}

// Returns false when no reader matches the name, when loading throws, or when the size differs.
// One call therefore checks both that the file is whole and that its dimensions are right.
bool Decodes(const fs::path& file, int width, int height) {
  auto reader = CreateReaderForFile(file.string());
  if (!reader) return false;
  try {
    reader->LoadFromFile(file);
  } catch (const std::exception&) {
    return false;
  }
  return reader->Width() == width && reader->Height() == height;
}

// The baseline job used by most tests: targets go into the given folder rather than beside the
// sources, as JPEG, named img001, img002 and so on, fitted into 40 x 40 with filter 5. Tests
// override single fields after the call.
TBatchConvert Job(std::vector<std::string> files, const fs::path& target) {
  TBatchConvert job;
  job.Files = std::move(files);
  job.OriginalPath = false;
  job.TargetDir = target.string();
  job.Format = cfJpeg;
  job.FileNaming = cnAutoNumbered;
  job.Prefix = "img";
  job.Resample = true;
  job.MaxWidth = job.MaxHeight = 40;
  job.Filter = 5;
  return job;
}

}  // namespace

TEST(BatchConvert, WritesEveryFileInListOrderAndReportsEachStep) {
  const auto files = MakeSources(test::home() / "in", 12);
  // The trailing "" ends the path with a separator. Neither out nor deeper exists before the run,
  // so Run has to create both.
  TBatchConvert job = Job(files, test::home() / "out" / "deeper" / "");
  TRecordingProgress progress;
  ASSERT_TRUE(job.Run(progress));
  // 14 entries: one Begin, 12 Steps and one End.
  ASSERT_EQ(progress.log.size(), 14u);
  EXPECT_EQ(progress.log.front(), "Begin Converting ... 12 cancel");
  // Steps arrive with positions 0 to 11 in list order, whatever order the conversions finish in.
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(progress.log[size_t(i) + 1],
              "Processing: src" + std::to_string(i) + ".bmp @" + std::to_string(i));
  EXPECT_EQ(progress.log.back(), "End");
  ASSERT_EQ(job.Written.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    char name[16];
    // Numbers are 1-based and padded to three digits, so index 0 becomes img001.jpg.
    std::snprintf(name, sizeof name, "img%03d.jpg", i + 1);
    const fs::path target = test::home() / "out" / "deeper" / name;
    EXPECT_EQ(job.Written[size_t(i)], target.string());
    // Each picture fitted into 40 x 40 from its own source (their sizes differ).
    const auto fit = FitSize(90 + i, 60 + (i % 7), 40, 40);
    EXPECT_TRUE(Decodes(target, fit.Width, fit.Height)) << name;
  }
  // A successful run leaves no hidden temporary file anywhere under the test home.
  EXPECT_EQ(Temporaries(test::home()), 0);
}

TEST(BatchConvert, TheResultDoesNotDependOnTheNumberOfWorkers) {
  const auto files = MakeSources(test::home() / "in", 9, ".jpg");
  // Index 0 holds the single-worker results and index 1 the four-worker results.
  std::map<std::string, std::string> results[2];
  for (int threads : {1, 4}) {
    const fs::path out = test::home() / ("out" + std::to_string(threads));
    // All three formats go into one folder per worker count. Each format has its own extension, so
    // nothing collides: 9 sources times 3 formats gives 27 files.
    for (int format : {cfBitmap, cfJpeg, cfTiff}) {
      TBatchConvert job = Job(files, out);
      job.Threads = threads;
      job.Format = format;
      TSilentProgress progress;
      ASSERT_TRUE(job.Run(progress));
    }
    results[threads == 1 ? 0 : 1] = Contents(out);
  }
  EXPECT_EQ(results[0].size(), 27u);
  // Every target must be byte for byte identical between one worker and four.
  EXPECT_TRUE(results[0] == results[1]);
}

TEST(BatchConvert, BesideTheSourcesWithEachNamingRule) {
  const fs::path in = test::home() / "in";
  const auto files = MakeSources(in, 2, ".jpg");
  TBatchConvert job;
  job.Files = files;
  job.Format = cfBitmap;
  TSilentProgress progress;
  ASSERT_TRUE(job.Run(progress));  // defaults: same folder, replace the extension, no resampling
  // The earlier outputs stay in the folder. This rule turns src0.jpg into src0.jpg.bmp.
  job.FileNaming = cnAppendExtension;
  ASSERT_TRUE(job.Run(progress));
  job.FileNaming = cnAutoNumbered;
  // With Digits 1 and suffix "-x", index 0 becomes "1-x.bmp" and index 1 becomes "2-x.bmp".
  job.Digits = 1;
  job.Suffix = "-x";
  ASSERT_TRUE(job.Run(progress));
  std::vector<std::string> names;
  // Map iteration is sorted by name, which is why the expected list is in sorted order.
  for (const auto& [name, bytes] : Contents(in)) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"1-x.bmp", "2-x.bmp", "src0.bmp", "src0.jpg", "src0.jpg.bmp",
                                      "src1.bmp", "src1.jpg", "src1.jpg.bmp"}));
  // Source 1 is 91 x 61, and with no resampling the BMP keeps that size.
  EXPECT_TRUE(Decodes(in / "src1.bmp", 91, 61));
}

TEST(BatchConvert, FilesThatDoNotLoadAreSkippedSilently) {
  const fs::path in = test::home() / "in";
  auto files = MakeSources(in, 2);
  test::writeFile("in/notes.txt", "text");
  test::writeFile("in/broken.jpg", "\xFF\xD8\xFF\xE0 not a picture");
  // The list is now src0, notes.txt, broken.jpg, src1, and then missing.png.
  files.insert(files.begin() + 1, (in / "notes.txt").string());
  files.insert(files.begin() + 2, (in / "broken.jpg").string());
  files.push_back((in / "missing.png").string());
  TBatchConvert job = Job(files, test::home() / "out");
  TRecordingProgress progress;
  ASSERT_TRUE(job.Run(progress));
  // All five list entries get a Step, including the three that are skipped.
  EXPECT_EQ(progress.steps, 5);
  EXPECT_EQ(job.Skipped, 3);
  // The numbers stay those of the list: the second picture is the fourth file.
  EXPECT_EQ((Contents(test::home() / "out").size()), 2u);
  EXPECT_TRUE(fs::exists(test::home() / "out" / "img001.jpg"));
  // src1 sits at index 3 of the list, so it is numbered 004.
  EXPECT_TRUE(fs::exists(test::home() / "out" / "img004.jpg"));
}

TEST(BatchConvert, CancelStopsBetweenFilesAndLeavesNothingHalfWritten) {
  const auto files = MakeSources(test::home() / "in", 20, ".jpg");
  const fs::path out = test::home() / "out";
  fs::create_directories(out);
  // Targets there before the run: three of them in the way of the files converted.
  std::map<std::string, std::string> before = {
      {"img002.jpg", "two"}, {"img003.jpg", "three"}, {"img003.jpg.bak", "old three"}};
  // Each policy runs in a fresh folder holding the same three files from before.
  for (int policy : {ccOverwrite, ccAutoRename, ccBackup, ccSkip}) {
    fs::remove_all(out);
    fs::create_directories(out);
    for (const auto& [name, text] : before) std::ofstream(out / name) << text;
    TBatchConvert job = Job(files, out);
    job.Collision = policy;
    // Two workers may start files ahead of the reported steps. The checks below require that none
    // of that extra work reaches the folder.
    job.Threads = 2;
    TRecordingProgress progress;
    // Cancelled turns true after the fourth Step, so files 1 to 4 finish and img005.jpg must not
    // exist.
    progress.cancelAfter = 4;
    // A cancelled run returns false instead of throwing.
    EXPECT_FALSE(job.Run(progress)) << policy;
    EXPECT_EQ(progress.steps, 4) << policy;
    // End is still reported exactly once after a cancel.
    EXPECT_EQ(progress.ends, 1);
    EXPECT_EQ(Temporaries(test::home()), 0) << policy;
    const auto after = Contents(out);
    // Files 5 to 20 were not converted; every target there is whole.
    for (const auto& [name, bytes] : after) {
      // The old contents are left out of this check. Every other file must decode as a whole
      // 40-wide picture, proving no target was half-written.
      if (bytes == "two" || bytes == "three" || bytes == "old three") continue;
      EXPECT_TRUE(Decodes(out / name, 40, 27) || Decodes(out / name, 40, 26)) << name;
    }
    EXPECT_FALSE(after.contains("img005.jpg")) << policy;
    switch (policy) {
      case ccOverwrite:
        // img001 to img004 and the untouched img003.jpg.bak make 5 files.
        EXPECT_EQ(after.size(), 5u);
        break;
      // The old files keep their names and the new ones take the first free " (2)" names.
      case ccAutoRename:
        EXPECT_EQ(after.at("img002.jpg"), "two");
        EXPECT_EQ(after.at("img003.jpg"), "three");
        EXPECT_TRUE(after.contains("img002 (2).jpg"));
        EXPECT_TRUE(after.contains("img003 (2).jpg"));
        break;
      // The old img002 and img003 move to .bak; for img003 this replaces the earlier
      // img003.jpg.bak.
      case ccBackup:
        EXPECT_EQ(after.at("img002.jpg.bak"), "two");
        EXPECT_EQ(after.at("img003.jpg.bak"), "three");
        break;
      // img002 and img003 are not written at all, so the folder holds img001, img004 and the three
      // old files.
      case ccSkip:
        EXPECT_EQ(after.at("img002.jpg"), "two");
        EXPECT_EQ(after.at("img003.jpg"), "three");
        EXPECT_EQ(after.at("img003.jpg.bak"), "old three");
        EXPECT_EQ(after.size(), 5u);
        EXPECT_EQ(job.Skipped, 2);
        break;
    }
  }
}

TEST(BatchConvert, AWriteFailureEndsTheRunWithTheErrorAndNothingHalfWritten) {
  const auto files = MakeSources(test::home() / "in", 6);
  const fs::path out = test::home() / "out";
  // A folder where the fourth target goes: it cannot be replaced.
  fs::create_directories(out / "img004.jpg" / "inside");
  TBatchConvert job = Job(files, out);
  job.Collision = ccOverwrite;
  TRecordingProgress progress;
  // The write failure reaches the caller as std::system_error.
  EXPECT_THROW(job.Run(progress), std::system_error);
  // Only three Steps are recorded and three targets written before the run ends.
  EXPECT_EQ(progress.steps, 3);
  EXPECT_EQ(progress.ends, 1);
  EXPECT_EQ(job.Written.size(), 3u);
  EXPECT_EQ(Temporaries(test::home()), 0);
  // img001 to img003. The img004.jpg folder is not a regular file, so Contents leaves it out.
  EXPECT_EQ(Contents(out).size(), 3u);

  // A target folder that cannot be made: nothing is converted.
  test::writeFile("file", "x");
  // The target folder would have to be made under the regular file "file", so creating it fails.
  TBatchConvert blocked = Job(files, test::home() / "file" / "sub");
  // This failure is a filesystem_error, raised before any file is converted.
  EXPECT_THROW(blocked.Run(progress), fs::filesystem_error);
  // End is reported again, so every Begin is paired with an End even on this failure.
  EXPECT_EQ(progress.ends, 2);
}

TEST(BatchConvert, ASourceWrittenByAnEarlierFileIsReadAfterIt) {
  // a.bmp becomes a.jpg, replacing the a.jpg that comes next in the list: converting in order
  // reads the new a.jpg, whatever the workers did meanwhile.
  const fs::path in = test::home() / "in";
  fs::create_directories(in);
  const TBitmap bmp = test::Quadrants(64, 48);
  bmp.SaveToFile(in / "a.bmp");
  // a.jpg starts all black. Reading this old a.jpg would give a red value near 0 at (5, 5).
  test::SaveJpegFile(test::FlatPicture(64, 48, {0, 0, 0, 0}), in / "a.jpg");
  // Other files first, so that the workers are well ahead when a.bmp's turn comes.
  std::vector<std::string> files = MakeSources(in / "more", 6);
  files.push_back((in / "a.bmp").string());
  files.push_back((in / "a.jpg").string());
  // Five rounds, since an ordering fault with four workers need not show on every run.
  for (int round = 0; round < 5; ++round) {
    TBatchConvert job;
    job.Files = files;
    job.Format = cfJpeg;
    job.Collision = ccOverwrite;
    job.Threads = 4;
    TSilentProgress progress;
    ASSERT_TRUE(job.Run(progress));
    // The reader is chosen from the bare name "a.jpg" and then loaded from the real path.
    auto reader = CreateReaderForFile("a.jpg");
    reader->LoadFromFile(in / "a.jpg");
    EXPECT_GT(reader->PixelColor(5, 5).rgbRed, 200) << "round " << round;  // the quadrants
    // Restores the black a.jpg so that every round starts from the same files.
    test::SaveJpegFile(test::FlatPicture(64, 48, {0, 0, 0, 0}), in / "a.jpg");
  }
}

TEST(ConvertSettings, DefaultsRoundTripAndTheKeysAsStored) {
  // Before anything is saved, loading gives the default-constructed settings.
  EXPECT_EQ(LoadConvertSettings(), TConvertSettings());
  TConvertSettings s;
  s.Format = 1;
  s.Resample = true;
  s.MaxWidth = 1600;
  s.MaxHeight = 1200;
  s.Stretch = true;
  s.Quality = 75;
  s.Filter = 5;
  s.OriginalPath = false;
  s.LastDir = "/photos/small";
  s.FileNaming = 2;
  s.Prefix = "img";
  s.Suffix = "_s";
  s.Digit = 4;
  s.Colission = 3;
  s.AutoRotate = false;
  SaveConvertSettings(s);
  EXPECT_EQ(LoadConvertSettings(), s);
  // Each field is stored as Key=value under [Convert], with booleans written as 0 or 1.
  const std::string ini = test::readFile(paths::IniFile());
  EXPECT_NE(ini.find("[Convert]"), std::string::npos);
  for (const char* line :
       {"Format=1", "Resample=1", "MaxWidth=1600", "MaxHeight=1200", "Stretch=1", "Quality=75",
        "Filter=5", "OriginalPath=0", "LastDir=/photos/small", "FileNaming=2", "Prefix=img",
        "Suffix=_s", "Digit=4", "Colission=3", "AutoRotate=0"})
    EXPECT_NE(ini.find(line), std::string::npos) << line;

  // A hand-edited file: values are brought into their ranges.
  for (const auto& [key, value] :
       {std::pair{"Format", 7}, std::pair{"Quality", 300}, std::pair{"Filter", -2},
        std::pair{"Digit", 99}, std::pair{"Colission", 9}, std::pair{"FileNaming", 5},
        std::pair{"MaxWidth", 0}})
    IniWriteInt("Convert", key, value);
  // Each out-of-range value moves to the nearest end of its range: Format 7 becomes 2, Quality 300
  // becomes 100, Filter -2 becomes 0, Digit 99 becomes 20, Colission 9 becomes 3, FileNaming 5
  // becomes 2 and MaxWidth 0 becomes 1.
  const TConvertSettings clamped = LoadConvertSettings();
  EXPECT_EQ(clamped.Format, 2);
  EXPECT_EQ(clamped.Quality, 100);
  EXPECT_EQ(clamped.Filter, 0);
  EXPECT_EQ(clamped.Digit, 20);
  EXPECT_EQ(clamped.Colission, 3);
  EXPECT_EQ(clamped.FileNaming, 2);
  EXPECT_EQ(clamped.MaxWidth, 1);
}
