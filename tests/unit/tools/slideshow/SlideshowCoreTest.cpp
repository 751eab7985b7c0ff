// The slideshow without its window: quality levels, the choice of transition and picture, the
// picture's place, the transition surfaces, and decoding ahead.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/graphics/GraphicErrors.h"
#include "support/TestHome.h"
#include "support/TestPictures.h"
#include "tools/slideshow/SlideChoice.h"
#include "tools/slideshow/SlideLoader.h"
#include "tools/slideshow/SlideSurface.h"

using namespace pixolet;

// Tests run against fixed seeds of std::mt19937, so every random choice below repeats from run to
// run. TTransitionChooser and TSlideOrder keep their position between calls, so the order of calls
// inside each test matters. TSlideSurface keeps the last target as the next transition's starting
// picture, which means its assertions depend on the pictures loaded before them. TSlidePrefetcher
// takes the decode function as a callable, which lets the test count where and how often decoding
// happens.
TEST(SlideshowCore, QualityLevelsGiveTheirStepAndScaleAndFrames) {
  struct Case {
    int Quality, Step;
    float Scale;
    std::vector<int> Frames;
  };
  // Frames are percentages from 1 upward in steps of Step, all below 100: step 20 gives 1, 21, 41,
  // 61, 81. Quality 9 lies past the defined levels and is expected to behave as 5.
  const Case cases[] = {
      {1, 20, 0.3f, {1, 21, 41, 61, 81}},
      {2, 10, 0.3f, {1, 11, 21, 31, 41, 51, 61, 71, 81, 91}},
      {3, 10, 0.5f, {1, 11, 21, 31, 41, 51, 61, 71, 81, 91}},
      {4, 20, 1.0f, {1, 21, 41, 61, 81}},
      {5, 10, 1.0f, {1, 11, 21, 31, 41, 51, 61, 71, 81, 91}},
      {9, 10, 1.0f, {1, 11, 21, 31, 41, 51, 61, 71, 81, 91}},  // as 5
  };
  for (const Case& c : cases) {
    const TSlideQuality level = SlideQualityLevel(c.Quality);
    EXPECT_EQ(level.Step, c.Step) << c.Quality;
    EXPECT_EQ(level.Scale, c.Scale) << c.Quality;
    EXPECT_EQ(TransitionProgress(level.Step), c.Frames) << c.Quality;
  }
  // Steps of 100 and of 0 are both expected to give an empty list, not one frame.
  EXPECT_TRUE(TransitionProgress(100).empty());
  EXPECT_TRUE(TransitionProgress(0).empty());
}

TEST(SlideshowCore, TransitionChoiceFollowsTheEffectOption) {
  std::mt19937 engine(1);
  TTransitionChooser chooser;
  // Effect option 0 gives transition 0 whatever the random flag, selection and current number are.
  EXPECT_EQ(chooser.Choose(0, true, {5, 6}, 12, engine), 0);
  // Sequential "all": current + 1, 150 then none, then 1 again.
  EXPECT_EQ(chooser.Choose(2, false, {}, 149, engine), 150);
  // Option 2 counts through all numbers: after 150 comes 0, and after 0 comes 1.
  EXPECT_EQ(chooser.Choose(2, false, {}, 150, engine), 0);
  EXPECT_EQ(chooser.Choose(2, false, {}, 0, engine), 1);
  // Sequential selection: the position advances first, wraps, and is kept between calls.
  const std::vector<int> selection{7, 9, 11};
  // The same chooser object is reused, so its position carries over: the first call gives the
  // second entry, 9, and the third call wraps past 11 to 7.
  EXPECT_EQ(chooser.Choose(1, false, selection, 0, engine), 9);
  EXPECT_EQ(chooser.Choose(1, false, selection, 0, engine), 11);
  EXPECT_EQ(chooser.Choose(1, false, selection, 0, engine), 7);
  EXPECT_EQ(chooser.Choose(1, false, selection, 0, engine), 9);
  // Random picks stay inside their set.
  std::set<int> seen;
  // With seed 1, 200 draws hit every member, and the set comparison also proves nothing outside
  // the selection appears.
  for (int i = 0; i < 200; ++i) seen.insert(chooser.Choose(1, true, selection, 0, engine));
  EXPECT_EQ(seen, (std::set<int>{7, 9, 11}));
  // Random over all may give 0 as well as 1..150, matching the 0 that follows 150 in the
  // sequential cycle.
  for (int i = 0; i < 2000; ++i) {
    const int any = chooser.Choose(2, true, {}, 0, engine);
    ASSERT_GE(any, 0);
    ASSERT_LE(any, 150);
  }
}

TEST(SlideshowCore, AStoredEmptySelectionChoosesFromAll) {
  // An empty selection is saved as "0": the show must not take it as "no transition".
  std::mt19937 engine(2);
  TTransitionChooser chooser;
  EXPECT_TRUE(UsableTransitions({0}).empty());
  // Zero and out-of-range numbers (-1, 151) are dropped, and the valid ones keep their given
  // order.
  EXPECT_EQ(UsableTransitions({0, 3, 151, 150, -1}), (std::vector<int>{3, 150}));
  // The selection {0} has nothing usable, so option 1 counts through all numbers instead: 41
  // becomes 42.
  EXPECT_EQ(chooser.Choose(1, false, {0}, 41, engine), 42);
}

TEST(SlideshowCore, OrderWrapsBothWaysAndDrawsTheRandomNextAhead) {
  std::mt19937 engine(3);
  TSlideOrder order;
  // Reset takes the picture count and the random flag; no picture is current until the first Next.
  order.Reset(3, false);
  EXPECT_EQ(order.Index(), -1);
  EXPECT_EQ(order.Next(engine), 0);
  EXPECT_EQ(order.Next(engine), 1);
  EXPECT_EQ(order.Next(engine), 2);
  EXPECT_EQ(order.Next(engine), 0);
  // Previous wraps from 0 back to 2, and PeekNext reports 0 without moving the index.
  EXPECT_EQ(order.Previous(engine), 2);
  EXPECT_EQ(order.PeekNext(engine), 0);

  order.Reset(5, true);
  bool repeated = false;
  int last = -1;
  for (int i = 0; i < 100; ++i) {
    // In random order the next index is drawn once by PeekNext, repeated peeks return the same
    // value, and Next then hands over that value.
    const int peeked = order.PeekNext(engine);
    EXPECT_EQ(order.PeekNext(engine), peeked);
    const int index = order.Next(engine);
    EXPECT_EQ(index, peeked);
    repeated = repeated || index == last;
    last = index;
  }
  EXPECT_TRUE(repeated);  // the same picture may come twice in a row
  order.Reset(0, true);
  // With no pictures, Next gives -1.
  EXPECT_EQ(order.Next(engine), -1);
}

TEST(SlideshowCore, PicturePlaceByTheShrinkAndStretchOptions) {
  struct Case {
    int w, h;
    bool shrink, stretch;
    TRect expected;
  };
  // The screen is 1920x1080. Own size is centred: (1920-400)/2 = 760, (1080-300)/2 = 390.
  // Stretching 400x300 by 1080/300 = 3.6 gives 1440x1080, at left 240. Unshrunk 4000x3000 hangs
  // over every edge: (1920-4000)/2 = -1040. Shrinking 2000x500 by 1920/2000 gives a height of 480,
  // at top 300.
  const Case cases[] = {
      {400, 300, true, false, {760, 390, 1160, 690}},        // smaller, own size, centred
      {400, 300, true, true, {240, 0, 1680, 1080}},          // smaller, stretched
      {4000, 3000, true, false, {240, 0, 1680, 1080}},       // larger, shrunk
      {4000, 3000, false, true, {-1040, -960, 2960, 2040}},  // larger, not shrunk
      {2000, 500, true, false, {0, 300, 1920, 780}},         // wider only
  };
  for (const Case& c : cases) {
    const TRect r = SlidePictureRect(c.w, c.h, 1920, 1080, c.shrink, c.stretch);
    EXPECT_EQ(r.Left, c.expected.Left) << c.w << "x" << c.h;
    EXPECT_EQ(r.Top, c.expected.Top) << c.w << "x" << c.h;
    EXPECT_EQ(r.Right, c.expected.Right) << c.w << "x" << c.h;
    EXPECT_EQ(r.Bottom, c.expected.Bottom) << c.w << "x" << c.h;
  }
}

TEST(SlideshowCore, SurfacesStartFromThePreviousPictureAtTransitionSize) {
  TSlideSurface surface;
  EXPECT_EQ(surface.Style, 0);
  // Quality 2 is step 10 and scale 0.3, per the first test.
  EXPECT_EQ(surface.Quality(), 2);
  surface.StretchIfSmaller = true;
  // TRGBQuad is ordered blue, green, red, reserved, so {0, 0, 255, 0} is red; the reserved byte
  // reads back as 255.
  surface.LoadPicture(test::FlatPicture(40, 30, {0, 0, 255, 0}), 200, 100);
  // 200 x 0.3 and 100 x 0.3.
  EXPECT_EQ(surface.TransitionRect().Right, 60);
  EXPECT_EQ(surface.TransitionRect().Bottom, 30);
  // The first picture comes from black; its target is the red picture, fitted.
  EXPECT_EQ(surface.Work().PixelColor(30, 15), (TRGBQuad{0, 0, 0, 255}));
  EXPECT_EQ(surface.Target().PixelColor(30, 15), (TRGBQuad{0, 0, 255, 255}));
  // The 40x30 picture fitted into 60x30 stays 40x30 at left 10, so x = 2 is in the black border.
  EXPECT_EQ(surface.Target().PixelColor(2, 15), (TRGBQuad{0, 0, 0, 255}));
  EXPECT_TRUE(surface.Frames().empty());  // style 0: no transition

  // Style 118 is one of the 32-bit transitions. Its working surface starts from the previous
  // target, red, and quality 2 gives ten frames.
  surface.Style = 118;
  surface.LoadPicture(test::FlatPicture(40, 30, {255, 0, 0, 0}), 200, 100);
  EXPECT_EQ(surface.Work().PixelColor(30, 15), (TRGBQuad{0, 0, 255, 255}));
  EXPECT_EQ(surface.Frames().size(), 10u);
  surface.BeginTransition();
  EXPECT_EQ(surface.Work().PixelFormat(), TPixelFormat::pf32bit);
  surface.DrawFrame(51);
  const TRGBQuad mid = surface.Work().PixelColor(30, 15);
  // At 51 percent both the old red and the new blue channel stay above 100.
  EXPECT_GT(mid.rgbBlue, 100);
  EXPECT_GT(mid.rgbRed, 100);

  // After a 32-bit transition the next one starts from its target again, in 24 bits.
  surface.Style = 5;
  surface.LoadPicture(test::FlatPicture(40, 30, {0, 255, 0, 0}), 200, 100);
  EXPECT_EQ(surface.Work().PixelFormat(), TPixelFormat::pf24bit);
  // The working surface is the previous target, blue ({255, 0, 0}).
  EXPECT_EQ(surface.Work().PixelColor(30, 15), (TRGBQuad{255, 0, 0, 255}));
  surface.BeginTransition();
  surface.DrawFrame(91);
  // At 91 percent x = 5 lies outside the fitted picture, which spans 10..50.
  EXPECT_EQ(surface.Work().PixelColor(5, 15), (TRGBQuad{0, 0, 0, 255}));  // the black border
  EXPECT_EQ(surface.Work().PixelColor(30, 15), (TRGBQuad{0, 255, 0, 255}));

  surface.Clear();
  EXPECT_TRUE(surface.Picture().Empty());
  EXPECT_EQ(surface.PictureRect().Width(), 0);
  surface.LoadPicture(test::FlatPicture(40, 30, {0, 255, 0, 0}), 200, 100);
  // After Clear the next picture starts from black again, as the first one did.
  EXPECT_EQ(surface.Work().PixelColor(30, 15), (TRGBQuad{0, 0, 0, 255}));
}

TEST(SlideshowCore, ResizePlacesThePictureByTheSameRule) {
  TSlideSurface surface;  // shrink on, stretch off
  surface.LoadPicture(test::FlatPicture(40, 30, {1, 2, 3, 0}), 200, 100);
  surface.Resize(400, 300);
  EXPECT_EQ(surface.PictureRect().Width(), 40);  // a small picture is not enlarged
  // Width 40 centred in 400 gives (400-40)/2 = 180.
  EXPECT_EQ(surface.PictureRect().Left, 180);
  surface.Resize(20, 30);
  // Shrinking to width 20 keeps the 4:3 aspect, so the height becomes 15.
  EXPECT_EQ(surface.PictureRect().Width(), 20);
  EXPECT_EQ(surface.PictureRect().Height(), 15);
}

TEST(SlideshowCore, LoadsShrunkOrWholeAndRefusesDamagedFiles) {
  const auto file = test::home() / "big.bmp";
  test::FlatPicture(300, 200, {9, 8, 7, 0}).SaveToFile(file);
  // Request fields are file, width, height and shrink flag. 300x200 shrunk into 150x150 keeps its
  // aspect: 150x100.
  const TBitmap shrunk = LoadSlidePicture({file.string(), 150, 150, true});
  EXPECT_EQ(shrunk.Width(), 150);
  EXPECT_EQ(shrunk.Height(), 100);
  const TBitmap whole = LoadSlidePicture({file.string(), 150, 150, false});
  EXPECT_EQ(whole.Width(), 300);
  EXPECT_EQ(whole.PixelFormat(), TPixelFormat::pf24bit);
  // The file starts with JPEG marker bytes but holds text. With shrinking the error is
  // EInvalidGraphic; without it, and for a missing file, only some std::exception is required.
  const auto damaged = test::writeFile("damaged.jpg", "\xFF\xD8\xFF\xE0 not a picture");
  EXPECT_THROW(LoadSlidePicture({damaged.string(), 150, 150, true}), EInvalidGraphic);
  EXPECT_THROW(LoadSlidePicture({damaged.string(), 150, 150, false}), std::exception);
  EXPECT_THROW(LoadSlidePicture({(test::home() / "none.png").string(), 9, 9, true}),
               std::exception);
}

TEST(SlideshowCore, PrefetchedPicturesAreDecodedOnTheWorker) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> onCaller{0}, decodes{0};
  // The decoder counts every call, notes any call made on the test's own thread, and throws for
  // the file named "bad".
  TSlidePrefetcher prefetcher([&](const TSlideRequest& r) {
    ++decodes;
    if (std::this_thread::get_id() == caller) ++onCaller;
    if (r.File == "bad") throw std::runtime_error("Invalid image");
    return test::FlatPicture(r.Width, r.Height, {});
  });
  const TSlideRequest a{"a", 4, 3, true}, b{"b", 5, 3, true}, bad{"bad", 1, 1, true};
  prefetcher.Prefetch(a);
  EXPECT_EQ(prefetcher.Take(a).Width(), 4);
  // A zero count proves the prefetched picture was decoded on the worker.
  EXPECT_EQ(onCaller, 0);
  // A request replaced before it is taken: the newer one is the one decoded ahead.
  prefetcher.Prefetch(a);
  prefetcher.Prefetch(b);
  EXPECT_EQ(prefetcher.Take(b).Width(), 5);
  EXPECT_EQ(onCaller, 0);
  // A failure reaches the taker.
  prefetcher.Prefetch(bad);
  // The worker's exception is rethrown from Take.
  EXPECT_THROW(prefetcher.Take(bad), std::runtime_error);
  // Not asked for ahead: decoded at once on the caller.
  EXPECT_EQ(prefetcher.Take(a).Height(), 3);
  EXPECT_EQ(onCaller, 1);
}
