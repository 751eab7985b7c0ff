// Animated GIFs: the frames of a file, their composition with disposal and transparency, and
// the animator's hand-over of steps to the user-interface thread.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

#include "Graphs/Gif/GifAnimation.h"
#include "Graphs/Gif/GifAnimator.h"
#include "support/ByteWriters.h"
#include "support/PngGifBuilders.h"
#include "support/TestPaths.h"

namespace pixolet {
namespace {

using test::Bytes;
using test::PutU16LE;
namespace fs = std::filesystem;

// ---- A small animated GIF writer --------------------------------------------------------------

struct FrameSpec {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  Bytes pixels = {};  // in file order
  bool interlaced = false;
  Bytes localTable = {};  // 3 bytes per entry, a power of two of entries
  bool control = true;
  int delay = 0, disposal = 0, transparent = -1;
  Bytes lzw = {};  // when not empty, used instead of encoding pixels
};

// 4 entries: black, red, green, blue.
const Bytes kRGB = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};

unsigned BitsFor(const Bytes& table) {
  unsigned bits = 1;
  while ((3u << bits) < table.size()) ++bits;
  return bits;
}

Bytes MakeAnimation(int width, int height, const std::vector<FrameSpec>& frames,
                    const Bytes& global = kRGB) {
  Bytes f = {'G', 'I', 'F', '8', '9', 'a'};
  PutU16LE(f, width);
  PutU16LE(f, height);
  f.push_back(static_cast<uint8_t>(global.empty() ? 0 : 0x80 | (BitsFor(global) - 1)));
  f.insert(f.end(), {0, 0});
  f.insert(f.end(), global.begin(), global.end());
  for (const FrameSpec& s : frames) {
    if (s.control) {
      const int flags = s.disposal << 2 | (s.transparent >= 0 ? 1 : 0);
      f.insert(f.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(flags)});
      PutU16LE(f, s.delay);
      f.insert(f.end(), {static_cast<uint8_t>(s.transparent >= 0 ? s.transparent : 0), 0});
    }
    f.push_back(0x2C);
    PutU16LE(f, s.left);
    PutU16LE(f, s.top);
    PutU16LE(f, s.width);
    PutU16LE(f, s.height);
    const unsigned localBits = s.localTable.empty() ? 0 : BitsFor(s.localTable);
    f.push_back(
        static_cast<uint8_t>((localBits ? 0x80 | (localBits - 1) : 0) | (s.interlaced ? 0x40 : 0)));
    f.insert(f.end(), s.localTable.begin(), s.localTable.end());
    const unsigned codeSize = 4;
    f.push_back(codeSize);
    const Bytes data = test::SubBlocks(s.lzw.empty() ? test::LzwEncode(s.pixels, codeSize) : s.lzw);
    f.insert(f.end(), data.begin(), data.end());
  }
  f.push_back(0x3B);
  return f;
}

TGifImage Load(const Bytes& file) {
  TGifImage gif;
  TMemoryStream stream(file);
  gif.LoadFromStream(stream);
  return gif;
}

// ---- Frames -----------------------------------------------------------------------------------

// Screen 4x5. Frame 0: whole screen, no graphic control. Frame 1: 2x2 at (1,1) with a delay,
// disposal 2, transparency and a local table. Frame 2: interlaced, 2x5 at (3,0), clipped to
// one column; its graphic control says disposal 5 (undefined).
std::vector<FrameSpec> ThreeFrames() {
  FrameSpec f0{.width = 4, .height = 5, .pixels = Bytes(20, 1), .control = false};
  FrameSpec f1{.left = 1, .top = 1, .width = 2, .height = 2, .pixels = {0, 1, 1, 0}};
  f1.localTable = {10, 20, 30, 40, 50, 60};
  f1.delay = 7;
  f1.disposal = 2;
  f1.transparent = 1;
  FrameSpec f2{.left = 3, .width = 2, .height = 5, .interlaced = true, .disposal = 5};
  for (uint8_t n = 0; n < 5; ++n) f2.pixels.insert(f2.pixels.end(), {n, 9});
  return {f0, f1, f2};
}

TEST(GifImage, FramesRectsControlsPalettesAndInterlace) {
  const TGifImage gif = Load(MakeAnimation(4, 5, ThreeFrames()));
  ASSERT_EQ(gif.FrameCount(), 3);
  EXPECT_EQ(gif.Width(), 4);
  EXPECT_EQ(gif.Height(), 5);

  const TGifFrame& f0 = gif.Frame(0);
  EXPECT_FALSE(f0.HasGraphicControl);
  EXPECT_EQ(f0.Delay, 0);
  EXPECT_EQ(f0.TransparentIndex, -1);
  EXPECT_EQ(f0.Palette.size(), 256u);
  EXPECT_EQ(f0.Palette[1], (TRGBQuad{0, 0, 255, 0}));  // global red
  EXPECT_EQ(f0.Palette[4], TRGBQuad{});                // past the table: black
  EXPECT_EQ(f0.Indices, Bytes(20, 1));

  const TGifFrame& f1 = gif.Frame(1);
  EXPECT_EQ((std::array{f1.Rect.Left, f1.Rect.Top, f1.Rect.Right, f1.Rect.Bottom}),
            (std::array{1, 1, 3, 3}));
  EXPECT_TRUE(f1.HasGraphicControl);
  EXPECT_EQ(f1.Delay, 7);
  EXPECT_EQ(f1.Disposal, 2);
  EXPECT_EQ(f1.TransparentIndex, 1);
  EXPECT_EQ(f1.Palette[1], (TRGBQuad{60, 50, 40, 0}));  // local
  EXPECT_EQ(f1.Indices, (Bytes{0, 1, 1, 0}));

  const TGifFrame& f2 = gif.Frame(2);
  EXPECT_EQ((std::array{f2.Rect.Left, f2.Rect.Top, f2.Rect.Right, f2.Rect.Bottom}),
            (std::array{3, 0, 4, 5}));
  EXPECT_EQ(f2.Disposal, 0);  // 5 is undefined
  EXPECT_EQ(f2.TransparentIndex, -1);
  EXPECT_EQ(f2.Indices, (Bytes{0, 3, 2, 4, 1}));  // file rows 0,4,2,1,3 go to rows 0,1,2,3,4
  EXPECT_THROW(gif.Frame(3), std::out_of_range);
}

TEST(GifImage, ZeroScreenSideTakesTheFirstFrameAndNoTableGivesGray) {
  FrameSpec f{.left = 0, .width = 3, .height = 2, .pixels = {0, 1, 2, 3, 4, 5}};
  const TGifImage gif = Load(MakeAnimation(0, 2, {f}, {}));
  EXPECT_EQ(gif.Width(), 3);
  EXPECT_EQ(gif.Height(), 2);
  EXPECT_EQ(gif.Frame(0).Palette[200], (TRGBQuad{200, 200, 200, 0}));
}

// The outcome of a load: the frame count, or the error message.
std::string Outcome(const Bytes& file, int64_t budget = kMaxAnimationBytes) {
  try {
    TGifImage gif;
    gif.SetMaxFrameBytes(budget);
    TMemoryStream stream(file);
    gif.LoadFromStream(stream);
    return std::to_string(gif.FrameCount()) + " frames";
  } catch (const std::exception& e) {
    return e.what();
  }
}

TEST(GifImage, DamagedDataKeepsTheFramesBeforeIt) {
  const Bytes good = MakeAnimation(4, 5, ThreeFrames());
  const size_t trailer = good.size() - 1;
  std::vector<FrameSpec> two = ThreeFrames();
  two.pop_back();
  const size_t third = MakeAnimation(4, 5, two).size() - 1;  // where frame 2's blocks begin
  auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + long(size)); };
  auto with = [](std::vector<FrameSpec> frames, int index, Bytes lzw) {
    frames[size_t(index)].lzw = std::move(lzw);
    return MakeAnimation(4, 5, frames);
  };
  const Bytes badCode = {0x30, 0x78};  // clear, literal 1, then 30 while the next free is 18
  Bytes garbage = good;
  garbage.back() = 0x99;
  garbage.insert(garbage.end(), {1, 2, 3});
  Bytes badSignature = good;
  badSignature[2] = 'X';
  const Bytes noImage = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x3B};
  FrameSpec empty{.pixels = {0}};  // 0 x 0
  struct Case {
    const char* name;
    Bytes file;
    int64_t budget;
    std::string outcome;
  } cases[] = {
      {"whole", good, kMaxAnimationBytes, "3 frames"},
      {"no trailer", cut(trailer), kMaxAnimationBytes, "3 frames"},
      {"garbage after the frames", garbage, kMaxAnimationBytes, "3 frames"},
      {"cut inside the last image data", cut(trailer - 4), kMaxAnimationBytes, "3 frames"},
      {"cut inside the last graphic control", cut(third + 5), kMaxAnimationBytes, "2 frames"},
      {"cut inside the last descriptor", cut(third + 8 + 5), kMaxAnimationBytes, "2 frames"},
      {"corrupt last frame", with(ThreeFrames(), 2, badCode), kMaxAnimationBytes, "2 frames"},
      {"corrupt first frame", with(ThreeFrames(), 0, badCode), kMaxAnimationBytes,
       "GIF LZW: code not in the table"},
      {"budget for one frame", good, 20 + 1024, "1 frames"},
      {"budget short of the first", good, 1000, "Invalid GIF Image"},
      {"bad signature", badSignature, kMaxAnimationBytes, "Invalid GIF Image"},
      {"no image", noImage, kMaxAnimationBytes, "Invalid GIF Image"},
      {"cut in the header", cut(9), kMaxAnimationBytes, "Invalid GIF Image"},
      {"zero screen and frame", MakeAnimation(0, 0, {empty}), kMaxAnimationBytes,
       "Invalid GIF Image"},
  };
  for (const Case& c : cases) EXPECT_EQ(Outcome(c.file, c.budget), c.outcome) << c.name;
}

TEST(GifImage, FrameCutInsideItsDataKeepsTheRowsDecoded) {
  FrameSpec f{.width = 8, .height = 4};
  for (int i = 0; i < 32; ++i) f.pixels.push_back(uint8_t(i % 15 + 1));
  f.lzw = test::LzwEncode(f.pixels, 4);
  f.lzw.resize(f.lzw.size() / 2);
  const TGifImage gif = Load(MakeAnimation(8, 4, {f}));
  const Bytes& got = gif.Frame(0).Indices;
  ASSERT_EQ(got.size(), 32u);
  const size_t decoded = size_t(std::find(got.begin(), got.end(), 0) - got.begin());
  EXPECT_GT(decoded, 0u);
  EXPECT_LT(decoded, 32u);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + long(decoded), f.pixels.begin()));
  EXPECT_TRUE(std::all_of(got.begin() + long(decoded), got.end(), [](uint8_t v) { return !v; }));
}

// ---- Composition ------------------------------------------------------------------------------

// The canvas as rows of letters: R, G, B, W (white), K (black), ? (anything else).
std::string Picture(const TBitmap& b) {
  std::string s;
  for (int y = 0; y < b.Height(); ++y) {
    if (y) s += '/';
    for (int x = 0; x < b.Width(); ++x) {
      const TRGBQuad c = b.PixelColor(x, y);
      const int rgb = c.rgbRed << 16 | c.rgbGreen << 8 | c.rgbBlue;
      s += rgb == 0xFF0000   ? 'R'
           : rgb == 0x00FF00 ? 'G'
           : rgb == 0x0000FF ? 'B'
           : rgb == 0xFFFFFF ? 'W'
           : rgb == 0        ? 'K'
                             : '?';
    }
  }
  return s;
}

// Screen 4x2. Frame 0: red over 3x2 (the last column stays white). Frame 1: green 2x2 at (1,0)
// with a transparent pixel at (2,0), the disposal under test. Frame 2: blue at (2,1) and a
// transparent pixel at (3,1).
std::vector<FrameSpec> DisposalFrames(int disposal) {
  FrameSpec f0{.width = 3, .height = 2, .pixels = Bytes(6, 1), .disposal = 1};
  FrameSpec f1{.left = 1, .width = 2, .height = 2, .pixels = {2, 3, 2, 2}};
  f1.disposal = disposal;
  f1.transparent = 3;
  FrameSpec f2{.left = 2, .top = 1, .width = 2, .height = 1, .pixels = {3, 0}};
  f2.transparent = 0;
  return {f0, f1, f2};
}

TEST(GifCanvas, DisposalOfThePreviousFrameAndTransparency) {
  const struct {
    int disposal;
    const char* third;
  } cases[] = {
      {0, "RGRW/RGBW"},  // unspecified: left in place
      {1, "RGRW/RGBW"},  // left in place
      {2, "RWWW/RWBW"},  // its rectangle back to the white background
      {3, "RRRW/RRBW"},  // back to the canvas before it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.disposal);
    const TGifImage gif = Load(MakeAnimation(4, 2, DisposalFrames(c.disposal)));
    TGifCanvas canvas;
    EXPECT_EQ(Picture(canvas.Show(gif, 0)), "RRRW/RRRW");
    EXPECT_EQ(Picture(canvas.Show(gif, 1)), "RGRW/RGGW");  // its own disposal comes later
    EXPECT_EQ(Picture(canvas.Show(gif, 2)), c.third);
    EXPECT_EQ(Picture(canvas.Show(gif, 0)), "RRRW/RRRW");  // index 0 starts over

    TGifCanvas jump;  // a frame shown out of order is composed from the start
    EXPECT_EQ(Picture(jump.Show(gif, 2)), c.third);
    EXPECT_EQ(canvas.Bitmap().PixelFormat(), TPixelFormat::pf24bit);
  }
}

TEST(GifCanvas, FirstFrameRestoringToPreviousGoesBackToWhite) {
  std::vector<FrameSpec> frames = DisposalFrames(0);
  frames[0].disposal = 3;
  const TGifImage gif = Load(MakeAnimation(4, 2, frames));
  TGifCanvas canvas;
  canvas.Show(gif, 0);
  EXPECT_EQ(Picture(canvas.Show(gif, 1)), "WGWW/WGGW");
  EXPECT_THROW(canvas.Show(gif, 3), std::out_of_range);
}

TEST(GifCanvas, AnotherLoadOfTheSameObjectStartsOver) {
  TGifImage gif = Load(MakeAnimation(4, 2, DisposalFrames(0)));
  TGifCanvas canvas;
  canvas.Show(gif, 0);
  std::vector<FrameSpec> frames = DisposalFrames(0);
  frames[0].pixels = Bytes(6, 2);  // green first frame
  TMemoryStream stream(MakeAnimation(4, 2, frames));
  gif.LoadFromStream(stream);
  EXPECT_EQ(Picture(canvas.Show(gif, 1)), "GGGW/GGGW");
}

// ---- Animator ---------------------------------------------------------------------------------

// Stands in for the user-interface thread's queue: the worker posts, the test runs the steps.
class StepQueue {
 public:
  TUiPost Post() {
    return [this](std::function<void()> step) {
      std::lock_guard lock(mutex_);
      steps_.push_back(std::move(step));
      posted_.notify_all();
    };
  }
  // The next posted step; an empty one when none comes within a generous time.
  std::function<void()> Take() {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, std::chrono::seconds(30), [this] { return !steps_.empty(); }))
      return {};
    auto step = std::move(steps_.front());
    steps_.pop_front();
    return step;
  }
  size_t Size() {
    std::lock_guard lock(mutex_);
    return steps_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> steps_;
};

// Three whole-screen frames: red (delay 1), green (delay 0), blue (no graphic control).
TGifImage ColourFrames() {
  FrameSpec red{.width = 2, .height = 1, .pixels = {1, 1}, .delay = 1};
  FrameSpec green{.width = 2, .height = 1, .pixels = {2, 2}};
  FrameSpec blue{.width = 2, .height = 1, .pixels = {3, 3}, .control = false};
  return Load(MakeAnimation(2, 1, {red, green, blue}));
}

struct Recorder {
  std::string shown;  // one letter per frame callback
  TGifAnimator::TFrameCallback Callback() {
    return [this](const TBitmap& frame) { shown += Picture(frame)[0]; };
  }
};

TEST(GifAnimator, ShowsFramesInOrderAndWrapsWithTheirDelays) {
  const TGifImage gif = ColourFrames();
  StepQueue queue;
  Recorder rec;
  TGifAnimator animator(queue.Post(), rec.Callback());
  animator.Start(gif);
  EXPECT_TRUE(animator.Running());
  std::vector<std::pair<int, int>> states = {{animator.FrameIndex(), animator.CurrentDelay()}};
  for (int i = 0; i < 3; ++i) {
    auto step = queue.Take();
    ASSERT_TRUE(step);
    step();
    states.emplace_back(animator.FrameIndex(), animator.CurrentDelay());
  }
  EXPECT_EQ(rec.shown, "RGBR");
  // Next index, delay in ms: 1 -> 10; 0 and none -> 100.
  EXPECT_EQ(states, (std::vector<std::pair<int, int>>{{1, 10}, {2, 100}, {3, 100}, {1, 10}}));
}

TEST(GifAnimator, StepsPostedBeforeStopOrRestartDoNothing) {
  const TGifImage gif = ColourFrames();
  StepQueue queue;
  Recorder rec;
  TGifAnimator animator(queue.Post(), rec.Callback());
  animator.Start(gif);
  auto stale = queue.Take();
  ASSERT_TRUE(stale);
  animator.Stop();
  stale();
  EXPECT_EQ(rec.shown, "R");
  EXPECT_FALSE(animator.Running());

  animator.Start(gif);
  stale = queue.Take();
  ASSERT_TRUE(stale);
  animator.Start(gif);  // a restart makes the pending step stale too
  stale();
  EXPECT_EQ(rec.shown, "RRR");
  auto fresh = queue.Take();
  ASSERT_TRUE(fresh);
  fresh();
  EXPECT_EQ(rec.shown, "RRRG");
}

TEST(GifAnimator, DestroyedWithAStepPendingIsSafe) {
  const TGifImage gif = ColourFrames();
  StepQueue queue;
  Recorder rec;
  auto animator = std::make_unique<TGifAnimator>(queue.Post(), rec.Callback());
  animator->Start(gif);
  auto step = queue.Take();
  ASSERT_TRUE(step);
  animator.reset();
  step();  // must not touch the destroyed animator
  EXPECT_EQ(rec.shown, "R");
}

TEST(GifAnimator, AdvancesOnItsThreadAndAnimatorsDoNotWakeEachOther) {
  const TGifImage fast = ColourFrames();
  FrameSpec still{.width = 1, .height = 1, .pixels = {1}, .delay = 65535};  // about 11 minutes
  const TGifImage slow = Load(MakeAnimation(1, 1, {still, still}));
  StepQueue fastQueue, slowQueue;
  Recorder fastRec, slowRec;
  auto slowAnimator = std::make_unique<TGifAnimator>(slowQueue.Post(), slowRec.Callback());
  slowAnimator->Start(slow);
  TGifAnimator animator(fastQueue.Post(), fastRec.Callback());
  animator.Start(fast);
  while (fastRec.shown.size() < 7) {
    auto step = fastQueue.Take();
    ASSERT_TRUE(step) << "the animation stopped after " << fastRec.shown;
    step();
  }
  EXPECT_EQ(fastRec.shown, "RGBRGBR");
  EXPECT_EQ(slowQueue.Size(), 0u);
  slowAnimator.reset();  // ends the long wait at once (a hang here fails by the test timeout)
  EXPECT_EQ(slowRec.shown, "R");
}

TEST(GifAnimator, NoFramesShowNothing) {
  StepQueue queue;
  Recorder rec;
  TGifAnimator animator(queue.Post(), rec.Callback());
  const TGifImage empty;
  animator.Start(empty);
  EXPECT_FALSE(animator.Running());
  EXPECT_EQ(rec.shown, "");
}

// ---- Corpus -----------------------------------------------------------------------------------

const fs::path kCorpus = test::CorpusDir() / "gif";

TEST(GifImage, CorpusFrameCountsAndComposition) {
  if (!fs::exists(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  // Frame counts as ImageMagick's identify reports them.
  const struct {
    const char* file;
    int frames;
  } cases[] = {
      {"pillow_chi.gif", 31},         {"pillow_dispose_bgnd.gif", 5},
      {"pillow_dispose_prev.gif", 5}, {"pillow_hopper.gif", 1},
      {"pillow_transparent.gif", 1},  {"oiio_gif_diagonal_interlaced.gif", 1},
      {"pillow_zero_width.gif", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The block walk agrees without decoding.
    EXPECT_EQ(IsGifAnimation(kCorpus / c.file), c.frames > 1);
    TGifImage gif;
    if (c.frames == 0) {
      EXPECT_THROW(gif.LoadFromFile(kCorpus / c.file), EInvalidGraphic);
      continue;
    }
    ASSERT_NO_THROW(gif.LoadFromFile(kCorpus / c.file));
    EXPECT_EQ(gif.FrameCount(), c.frames);
    TGifCanvas canvas;
    for (int i = 0; i < gif.FrameCount(); ++i) EXPECT_NO_THROW(canvas.Show(gif, i));
  }
}

}  // namespace
}  // namespace pixolet
