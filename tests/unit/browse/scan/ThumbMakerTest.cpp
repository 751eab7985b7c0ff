// Making thumbnails: the JPEG scale MakeThumbnail decodes at, LoadFitted's resampling, the batch
// builder (collecting, building, reusing, cancelling) and the decoding pool (its ready limit,
// cancelling on a new folder).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/Formats/JPEGEncoder.h"
#include "Graphs/ImageOps/Resample.h"
#include "browse/scan/MemoryBudget.h"
#include "browse/scan/ThumbMaker.h"
#include "browse/scan/ThumbPrefetcher.h"
#include "browse/store/ThumbDataClient.h"
#include "platform/fs/FileAge.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/paths/Paths.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"

namespace pixolet {
namespace {

namespace fs = std::filesystem;

// A 24-bit picture with detail at every scale, so that two scales never give the same pixels.
TBitmap Pattern(int w, int h) {
  TBitmap b;
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixelColor(x, y,
                      {static_cast<uint8_t>((x * 7) ^ (y * 3)), static_cast<uint8_t>(x * 255 / w),
                       static_cast<uint8_t>((x + y) % 2 ? 30 : 220), 255});
  return b;
}

fs::path WriteJpeg(const std::string& name, int w, int h) {
  const fs::path file = test::home() / name;
  fs::create_directories(file.parent_path());
  TMemoryStream stream;
  SaveJpeg(Pattern(w, h), stream, 95);
  stream.SaveToFile(file);
  return file;
}

fs::path WriteBmp(const std::string& name, int w, int h) {
  const fs::path file = test::home() / name;
  fs::create_directories(file.parent_path());
  Pattern(w, h).SaveToFile(file);
  return file;
}

TBitmap Decoded(const fs::path& file, TJPEGGraphic::TScale scale) {
  TJPEGGraphic jpeg;
  jpeg.SetScale(scale);
  jpeg.LoadFromFile(file);
  TBitmap b;
  b.Assign(jpeg);
  b.SetPixelFormat(TPixelFormat::pf24bit);
  return b;
}

// ---- MakeThumbnail and LoadFitted ----

TEST(JpegScale, SmallestScaleStillExceedingTheBox) {
  using S = TJPEGGraphic::TScale;
  const fs::path file = WriteJpeg("p.jpg", 800, 600);
  const struct {
    int boxW, boxH;
    S scale;
    int w, h;
  } cases[] = {
      {100, 100, S::jsQuarter, 200, 150},  // 1/8 (100 x 75) fits the box
      {99, 100, S::jsEighth, 100, 75},     // 1/8 is already wider
      {100, 74, S::jsEighth, 100, 75},     // ... or taller
      {160, 120, S::jsQuarter, 200, 150},
      {200, 150, S::jsHalf, 400, 300},  // fitting exactly is fitting
      {400, 300, S::jsFullSize, 800, 600},
      {2000, 2000, S::jsFullSize, 800, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boxW << "x" << c.boxH);
    TJPEGGraphic jpeg;
    TMemoryStream stream;
    stream.LoadFromFile(file);
    LoadJpegForBox(jpeg, stream, c.boxW, c.boxH);
    EXPECT_EQ(jpeg.Scale(), c.scale);
    EXPECT_EQ(jpeg.Width(), c.w);
    EXPECT_EQ(jpeg.Height(), c.h);
  }
}

// The thumbnail is the picture decoded at that scale, then reduced by area averaging.
TEST(MakeThumbnail, ReducesTheDecodeAtTheChosenScale) {
  using S = TJPEGGraphic::TScale;
  const fs::path file = WriteJpeg("p.jpg", 800, 600);
  const struct {
    int boxW, boxH;
    S scale;
    int w, h;
  } cases[] = {{100, 100, S::jsQuarter, 100, 75}, {99, 100, S::jsEighth, 99, 74}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boxW << "x" << c.boxH);
    TBitmap thumb;
    MakeThumbnail(thumb, file.string(), c.boxW, c.boxH);
    ASSERT_EQ(thumb.Width(), c.w);
    ASSERT_EQ(thumb.Height(), c.h);
    EXPECT_EQ(thumb.PixelFormat(), TPixelFormat::pf24bit);
    for (S scale : {S::jsEighth, S::jsQuarter, S::jsHalf, S::jsFullSize}) {
      const TBitmap picture = Decoded(file, scale);
      TBitmap reduced;
      reduced.SetSize(c.w, c.h);
      picture.StretchDraw(reduced, {0, 0, c.w, c.h}, true);
      EXPECT_EQ(test::SamePixels(thumb, reduced), scale == c.scale) << static_cast<int>(scale);
    }
  }
}

TEST(MakeThumbnail, FitsOtherFormatsNeverEnlargesAndRefusesDamage) {
  TBitmap thumb;
  MakeThumbnail(thumb, WriteBmp("wide.bmp", 400, 300).string(), 100, 100);
  EXPECT_EQ(thumb.Width(), 100);
  EXPECT_EQ(thumb.Height(), 75);
  MakeThumbnail(thumb, WriteBmp("small.bmp", 40, 30).string(), 100, 100);
  EXPECT_TRUE(test::SamePixels(thumb, Pattern(40, 30)));
  for (const char* bad : {"bad.jpg", "bad.bmp", "none.qqq"}) {
    const fs::path file = test::writeFile(bad, "not a picture");
    EXPECT_THROW(MakeThumbnail(thumb, file.string(), 100, 100), EInvalidGraphic) << bad;
  }
  EXPECT_THROW(MakeThumbnail(thumb, (test::home() / "gone.jpg").string(), 100, 100),
               EInvalidGraphic);
}

// LoadFitted takes the box as (height, width) and resamples the full decode with the filter.
TEST(LoadFitted, ResamplesTheFullPictureWithTheFilter) {
  const fs::path jpeg = WriteJpeg("p.jpg", 400, 300);
  const TBitmap full = Decoded(jpeg, TJPEGGraphic::TScale::jsFullSize);
  for (int filter : {0, 5, 6}) {
    SCOPED_TRACE(filter);
    TBitmap fitted, expected;
    LoadFitted(fitted, jpeg.string(), filter, /*maxHeight*/ 50, /*maxWidth*/ 200);
    ResampleTo(67, 50, filter, expected, full, 0);
    ASSERT_EQ(fitted.Width(), 67);
    ASSERT_EQ(fitted.Height(), 50);
    EXPECT_TRUE(test::SamePixels(fitted, expected));
  }
  TBitmap small;
  LoadFitted(small, WriteBmp("small.bmp", 40, 30).string(), 5, 100, 100);
  EXPECT_TRUE(test::SamePixels(small, Pattern(40, 30)));
  EXPECT_THROW(LoadFitted(small, test::writeFile("bad.jpg", "x").string(), 5, 100, 100),
               EInvalidGraphic);
}

// ---- TThumbnailBuilder ----

struct Tree {
  fs::path root = test::home() / "tree";
  Tree() {
    WriteJpeg("tree/a.jpg", 320, 240);
    WriteBmp("tree/b.bmp", 30, 20);
    WriteJpeg("tree/sub/c.jpg", 100, 300);
    test::writeFile("tree/sub/broken.jpg", "not a jpeg");
    test::writeFile("tree/notes.txt", "text");
  }
};

TEST(ThumbnailBuilder, CollectsBuildsAndReusesTheStore) {
  Tree tree;
  TThumbDataClient store(paths::ThumbStoreDir());
  TThumbnailBuilder builder;
  builder.Store = &store;
  builder.RootFolder = tree.root.string();
  builder.ThumbWidth = 64;
  builder.ThumbHeight = 48;
  builder.CollectFiles();
  EXPECT_EQ(builder.FileCount, 4);
  std::vector<std::string> seen;
  std::vector<std::pair<int, int>> sizes;
  builder.OnThumbnail = [&](TThumbnailBuilder&, const std::string& file, bool&,
                            const TBitmap& bitmap) {
    seen.push_back(fs::path(file).lexically_relative(tree.root).string());
    sizes.emplace_back(bitmap.Width(), bitmap.Height());
  };
  builder.BuildAll();
  // Sorted, so that the files of one folder are together.
  EXPECT_EQ(seen, (std::vector<std::string>{"a.jpg", "b.bmp", "sub/broken.jpg", "sub/c.jpg"}));
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{64, 48}, {30, 20}, {0, 0}, {16, 48}}));
  EXPECT_EQ(builder.Made, 3);
  EXPECT_EQ(builder.Reused, 0);
  EXPECT_EQ(builder.Failed, 1);
  store.OpenFolder((tree.root / "sub").string(), 64, 48);
  EXPECT_TRUE(store.FindThumb("c.jpg", FileAgeOf(tree.root / "sub" / "c.jpg")));
  EXPECT_FALSE(store.HasThumb("broken.jpg", FileAgeOf(tree.root / "sub" / "broken.jpg")));

  // Again: the stored ones are reused (and handed over empty), the broken one is tried again.
  seen.clear();
  sizes.clear();
  builder.BuildAll();
  EXPECT_EQ(builder.Made, 0);
  EXPECT_EQ(builder.Reused, 3);
  EXPECT_EQ(builder.Failed, 1);
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>(4, {0, 0})));
}

TEST(ThumbnailBuilder, CancelStopsTheWalk) {
  Tree tree;
  TThumbDataClient store(paths::ThumbStoreDir());
  TThumbnailBuilder builder;
  builder.Store = &store;
  builder.RootFolder = tree.root.string();
  builder.CollectFiles();
  int calls = 0;
  builder.OnThumbnail = [&](TThumbnailBuilder&, const std::string&, bool& cancel, const TBitmap&) {
    cancel = ++calls == 2;
  };
  builder.BuildAll();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(builder.Made, 2);
  store.OpenFolder((tree.root / "sub").string(), 100, 100);
  EXPECT_FALSE(store.HasThumb("c.jpg", FileAgeOf(tree.root / "sub" / "c.jpg")));
  // Nothing to collect, nothing to do.
  builder.RootFolder = (test::home() / "missing").string();
  builder.CollectFiles();
  EXPECT_EQ(builder.FileCount, 0);
  builder.BuildAll();
  EXPECT_EQ(builder.Made + builder.Reused + builder.Failed, 0);
}

// ---- TThumbPrefetcher ----

std::vector<std::string> SmallFiles(const std::string& folder, int count) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i)
    files.push_back(WriteBmp(folder + "/" + std::to_string(1000 + i) + ".bmp", 8, 6).string());
  return files;
}

// Polls until the result is no longer pending (a bound, not a timed assertion).
TThumbPrefetcher::TResult TakeWhenMade(TThumbPrefetcher& pool, const std::string& file,
                                       TBitmap& bitmap) {
  for (int i = 0; i < 3000; ++i) {
    const auto result = pool.Take(file, bitmap);
    if (result != TThumbPrefetcher::TResult::Pending) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return TThumbPrefetcher::TResult::Pending;
}

TEST(ThumbPrefetcher, MakesWhatWasRequestedOnce) {
  using R = TThumbPrefetcher::TResult;
  const std::vector<std::string> files = SmallFiles("one", 3);
  const std::string bad = test::writeFile("one/bad.jpg", "x").string();
  TThumbPrefetcher pool(2);
  pool.Request({files[0], files[1], files[2], bad, files[0]}, 4, 4);
  TBitmap bitmap;
  EXPECT_EQ(pool.Take(files[2] + "x", bitmap), R::NotRequested);
  ASSERT_TRUE(pool.Wait(files[1]));
  EXPECT_EQ(pool.Take(files[1], bitmap), R::Made);
  EXPECT_EQ(bitmap.Width(), 4);
  EXPECT_EQ(bitmap.Height(), 3);
  EXPECT_EQ(pool.Take(files[1], bitmap), R::NotRequested);  // taken
  ASSERT_TRUE(pool.Wait(bad));
  EXPECT_EQ(pool.Take(bad, bitmap), R::Failed);
  EXPECT_FALSE(pool.Wait("/never/asked.bmp"));
  // Another box drops what was made for the old one.
  ASSERT_TRUE(pool.Wait(files[0]));
  pool.Request({files[2]}, 2, 2);
  EXPECT_EQ(pool.Take(files[0], bitmap), R::NotRequested);
  EXPECT_EQ(TakeWhenMade(pool, files[2], bitmap), R::Made);
  EXPECT_EQ(bitmap.Width(), 2);
}

// Results nobody takes yet (entries further down) stop the pool at kMaxReady; the entry being
// built is made all the same, so its build step never decodes on the user-interface thread.
// Forgetting results (entries removed) frees their places.
TEST(ThumbPrefetcher, TheAwaitedFileIsMadePastTheReadyLimit) {
  using R = TThumbPrefetcher::TResult;
  constexpr int kMax = TThumbPrefetcher::kMaxReady;
  const std::vector<std::string> files = SmallFiles("many", kMax + 4);
  TThumbPrefetcher pool(1);
  pool.Request(files, 16, 16);
  for (int i = 0; i < kMax; ++i) ASSERT_TRUE(pool.Wait(files[i]));
  TBitmap bitmap;
  EXPECT_EQ(pool.Take(files[kMax + 1], bitmap), R::Pending);  // the pool is full
  ASSERT_TRUE(pool.Wait(files[kMax + 1]));
  EXPECT_EQ(pool.Take(files[kMax + 1], bitmap), R::Made);
  // An entry scrolled into view may be made before the ones ahead are taken.
  pool.Prioritise(files[kMax + 3]);
  EXPECT_EQ(TakeWhenMade(pool, files[kMax + 3], bitmap), R::Made);
  for (int i = 0; i < kMax; ++i) pool.Forget(files[i]);
  EXPECT_EQ(pool.Take(files[0], bitmap), R::NotRequested);
  EXPECT_EQ(TakeWhenMade(pool, files[kMax], bitmap), R::Made);
  EXPECT_EQ(TakeWhenMade(pool, files[kMax + 2], bitmap), R::Made);
}

// A new folder cancels the old one's pending decodes; a wait for one of them ends at once.
TEST(ThumbPrefetcher, CancelDropsPendingRequests) {
  using R = TThumbPrefetcher::TResult;
  const std::vector<std::string> old = SmallFiles("old", 40);
  const std::vector<std::string> next = SmallFiles("new", 2);
  TThumbPrefetcher pool(1);
  pool.Request(old, 16, 16);
  std::thread waiter([&] { pool.Wait(old.back()); });  // made first, or cancelled: it returns
  pool.Cancel();
  waiter.join();
  TBitmap bitmap;
  for (const std::string& f : old) EXPECT_EQ(pool.Take(f, bitmap), R::NotRequested);
  EXPECT_FALSE(pool.Wait(old.back()));
  pool.Request(next, 16, 16);
  ASSERT_TRUE(pool.Wait(next[1]));
  EXPECT_EQ(pool.Take(next[1], bitmap), R::Made);
  EXPECT_EQ(TakeWhenMade(pool, next[0], bitmap), R::Made);
}

// Every decode reserves its bytes in the pool's budget: with a budget smaller than any picture
// each decode runs alone, and all are made; nothing stays reserved.
TEST(ThumbPrefetcher, DecodesRunWithinTheMemoryBudget) {
  const std::vector<std::string> files = SmallFiles("budget", 6);
  TMemoryBudget budget(1);
  {
    TThumbPrefetcher pool(2, &budget);
    pool.Request(files, 4, 4);
    TBitmap bitmap;
    for (const std::string& f : files) {
      ASSERT_TRUE(pool.Wait(f));
      EXPECT_EQ(pool.Take(f, bitmap), TThumbPrefetcher::TResult::Made);
    }
  }
  EXPECT_EQ(budget.Used(), 0u);
}

// A decode waiting for memory that someone else holds gives up when its folder is cancelled
// and when the pool ends, instead of holding the pool's owner until the memory comes back.
TEST(ThumbPrefetcher, ADecodeWaitingForMemoryIsCancelled) {
  const std::vector<std::string> files = SmallFiles("waiting", 2);
  TMemoryBudget budget(1);
  auto held = budget.Reserve(1);
  {
    TThumbPrefetcher pool(1, &budget);
    pool.Request({files[0]}, 4, 4);
    while (budget.Waiting() != 1) std::this_thread::yield();
    pool.Cancel();
    while (budget.Waiting() != 0) std::this_thread::yield();
    TBitmap bitmap;
    EXPECT_EQ(pool.Take(files[0], bitmap), TThumbPrefetcher::TResult::NotRequested);
    pool.Request({files[1]}, 4, 4);
    while (budget.Waiting() != 1) std::this_thread::yield();
  }  // the pool ends while its worker waits
  EXPECT_EQ(budget.Waiting(), 0u);
}

}  // namespace
}  // namespace pixolet
