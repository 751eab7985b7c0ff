// Every corpus file that its reader loads converts, to each target format, with and without
// resampling; each target reads back at the size the rule gives.

#include <gtest/gtest.h>

#include <filesystem>

#include "Graphs/GraphicRegistry.h"
#include "support/CorpusManifest.h"
#include "support/TestHome.h"
#include "tools/convert/BatchConvert.h"
#include "tools/convert/ConvertImage.h"
#include "tools/convert/ConvertNaming.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// The picture's size when the reader loads it; nothing when it does not.
std::optional<TFittedSize> Loaded(const fs::path& file) {
  auto reader = CreateReaderForFile(file.string());
  if (!reader) return std::nullopt;
  try {
    reader->LoadFromFile(file);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (reader->Empty()) return std::nullopt;
  return TFittedSize{reader->Width(), reader->Height()};
}

}  // namespace

TEST(ConvertCorpus, EveryReadableFileConverts) {
  std::vector<std::string> files;
  std::vector<TFittedSize> sizes;
  for (const test::CorpusEntry& e : test::CorpusManifest()) {
    const fs::path file = test::CorpusDir() / e.file;
    if (const auto size = Loaded(file)) {
      files.push_back(file.string());
      sizes.push_back(*size);
    }
  }
  ASSERT_GT(files.size(), 100u);
  for (int format : {cfBitmap, cfJpeg, cfTiff})
    for (bool resample : {false, true}) {
      const fs::path out = test::home() / ("out" + std::to_string(format) + (resample ? "r" : ""));
      TBatchConvert job;
      job.Files = files;
      job.Format = format;
      job.Resample = resample;
      job.MaxWidth = job.MaxHeight = 64;
      job.Filter = rfLanczos3;
      job.OriginalPath = false;
      job.TargetDir = out.string();
      job.FileNaming = cnAutoNumbered;
      job.Digits = 4;
      job.AutoRotate = false;  // the sizes as the reader gives them
      TSilentProgress progress;
      ASSERT_TRUE(job.Run(progress));
      ASSERT_EQ(job.Skipped, 0) << format << (resample ? " resampled" : "");
      ASSERT_EQ(job.Written.size(), files.size());
      for (size_t i = 0; i < files.size(); ++i) {
        const auto fit =
            ConvertFit(sizes[i].Width, sizes[i].Height, {resample, 64, 64, false, rfLanczos3});
        const TFittedSize expected = fit ? *fit : sizes[i];
        EXPECT_EQ(Loaded(job.Written[i]).value_or(TFittedSize{}), expected)
            << files[i] << " as " << job.Written[i];
      }
    }
}
