// Fitting, area-zoom geometry, the remembered orientation and the 24-bit stretch of the image
// views.

#include <gtest/gtest.h>

#include <random>

#include "Graphs/ImageOps/ImageRotate.h"
#include "Graphs/View/AreaZoom.h"
#include "Graphs/View/ViewFit.h"
#include "Graphs/View/ViewOrientation.h"
#include "platform/graphics/Bitmap.h"
#include "support/TestPictures.h"

namespace pixolet {
namespace {

TBitmap RandomPicture(int width, int height, unsigned seed, TPixelFormat format) {
  TBitmap b;
  b.SetPixelFormat(format);
  b.SetSize(width, height);
  std::mt19937 random(seed);
  const int bytes = BitsPerPixelOf(format) / 8 * width;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < bytes; ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(random());
  return b;
}

TEST(FitToView, FitsOnlyWhatTheSwitchesAsk) {
  struct Case {
    int w, h;
    bool shrink, stretch;
    TViewFit expected;
  } cases[] = {
      {3000, 2000, false, false, {false, 3000, 2000}},
      {3000, 2000, true, false, {true, 796, 531}},     // aw 796, ah 596, 1.5 > 796/596
      {100, 50, false, true, {true, 796, 398}},        // stretched to the width
      {100, 900, false, true, {false, 100, 900}},      // not smaller in both directions
      {796, 596, true, true, {false, 796, 596}},       // exactly the room: natural size
      {797, 596, true, false, {true, 796, 595}},       // 596 x 796 / 797 = 595.25
      {600, 1200, true, false, {true, 298, 596}},      // taller than wide: full height
      {3000, 2000, false, true, {false, 3000, 2000}},  // larger: stretching does not apply
  };
  for (const Case& c : cases) {
    const TViewFit fit = FitToView(c.w, c.h, 800, 600, c.shrink, c.stretch);
    EXPECT_EQ(fit.Fitted, c.expected.Fitted) << c.w << "x" << c.h;
    EXPECT_EQ(fit.Width, c.expected.Width) << c.w << "x" << c.h;
    EXPECT_EQ(fit.Height, c.expected.Height) << c.w << "x" << c.h;
  }
}

TEST(FitToView, RoundsHalvesToEven) {
  // Room 6 x 6: a 4 x 1 picture stretched is 6 x 1.5 -> 2; a 4 x 3 one 6 x 4.5 -> 4.
  EXPECT_EQ(FitToView(4, 1, 10, 10, false, true).Height, 2);
  EXPECT_EQ(FitToView(4, 3, 10, 10, false, true).Height, 4);
  // No room at all: nothing is fitted.
  EXPECT_FALSE(FitToView(100, 100, 3, 3, true, true).Fitted);
}

TEST(ViewGeometry, DragCursorAndCentring) {
  EXPECT_EQ(DragCursorKind(3000, 2000, 800, 600), 101);
  EXPECT_EQ(DragCursorKind(3000, 500, 800, 600), 102);
  EXPECT_EQ(DragCursorKind(500, 2000, 800, 600), 103);
  EXPECT_EQ(DragCursorKind(800, 600, 800, 600), 0);
  EXPECT_EQ(CentredOffset(101, 800), 349);
  EXPECT_EQ(CentredOffset(3000, 800), 0);
}

TEST(ViewOrientation, AnySequenceReducesToAtMostTwoSteps) {
  const TBitmap source = RandomPicture(5, 3, 7, TPixelFormat::pf24bit);
  std::mt19937 random(11);
  for (int trial = 0; trial < 60; ++trial) {
    TBitmap direct = source;
    TViewOrientation orientation;
    const int steps = 1 + trial % 7;
    for (int i = 0; i < steps; ++i) {
      const int code = static_cast<int>(random() % 7);
      RotateFlip(direct, code);
      orientation.Apply(code);
    }
    TBitmap reduced = source;
    const std::vector<int> codes = orientation.Codes();
    EXPECT_LE(codes.size(), 2u);
    for (int code : codes) RotateFlip(reduced, code);
    EXPECT_TRUE(test::SamePixels(direct, reduced)) << "trial " << trial;
  }
}

TEST(AreaZoom, KeepAspectNarrowsTheSourceAboutItsCentre) {
  TRect source{0, 0, 1000, 500};
  // A square target: the source becomes 500 wide, centred.
  EXPECT_TRUE(AdjustZoomSource(source, {0, 0, 400, 400}, 1000, 500, true));
  EXPECT_EQ(source.Left, 250);
  EXPECT_EQ(source.Right, 750);
  EXPECT_EQ(source.Height(), 500);
  // A wide target: the height shrinks instead.
  TRect wide{0, 0, 1000, 500};
  AdjustZoomSource(wide, {0, 0, 800, 200}, 1000, 500, true);
  EXPECT_EQ(wide.Top, 125);
  EXPECT_EQ(wide.Height(), 250);
  // Edges of 0 stand for the picture's sides; without KeepAspect nothing else changes.
  TRect zero{0, 0, 0, 0};
  AdjustZoomSource(zero, {0, 0, 400, 400}, 640, 480, false);
  EXPECT_EQ(zero.Right, 640);
  EXPECT_EQ(zero.Bottom, 480);
  // A source already left of the picture is reported.
  TRect outside{-100, 0, 100, 50};  // narrowed to 50 wide, it still starts at -25
  EXPECT_FALSE(AdjustZoomSource(outside, {0, 0, 100, 100}, 640, 480, true));
}

TEST(AreaZoom, PanningFollowsTheMouseAndStopsAtTheEdges) {
  const TRect target{0, 0, 400, 300};
  // 200 source pixels over 400 target pixels: a 40-pixel drag moves the source by 20.
  const TRect moved = PanZoomSource({100, 100, 300, 250}, target, 40, -30, 1000, 800);
  EXPECT_EQ(moved.Left, 80);
  EXPECT_EQ(moved.Right, 280);
  EXPECT_EQ(moved.Top, 115);
  EXPECT_EQ(moved.Bottom, 265);
  const TRect clamped = PanZoomSource({10, 0, 210, 150}, target, 400, -4000, 1000, 800);
  EXPECT_EQ(clamped.Left, 0);
  EXPECT_EQ(clamped.Right, 200);
  EXPECT_EQ(clamped.Bottom, 800);
  EXPECT_EQ(clamped.Top, 650);
}

TEST(AreaZoom, SelectionBecomesTheNextSource) {
  const TRect target{0, 0, 400, 300};
  const TRect source{100, 50, 300, 200};  // f = 2, g = 2
  // Four pixels wide: nothing changes.
  const TRect narrow = ZoomToSelection(source, target, {10, 10, 14, 100});
  EXPECT_EQ(narrow.Left, 100);
  EXPECT_EQ(narrow.Right, 300);
  const TRect zoomed = ZoomToSelection(source, target, {200, 120, 40, 20});  // dragged backwards
  EXPECT_EQ(zoomed.Left, 120);
  EXPECT_EQ(zoomed.Right, 200);
  EXPECT_EQ(zoomed.Top, 60);
  EXPECT_EQ(zoomed.Bottom, 110);
  // The selection is clamped to the target's right edge.
  const TRect edge = ZoomToSelection(source, target, {300, 0, 500, 100});
  EXPECT_EQ(edge.Width(), 50);
}

TEST(AreaZoom, NavigatorShowsWhereTheSourceLies) {
  // A 407 x 307 control, border 7: sx = 400 / 800, sy = 300 / 600.
  const TZoomNavigator n = ZoomNavigator(407, 307, 7, {200, 100, 600, 300}, 800, 600);
  EXPECT_EQ(n.RightStrip.Left, 400);
  EXPECT_EQ(n.RightStrip.Bottom, 300);
  EXPECT_EQ(n.BottomStrip.Top, 300);
  EXPECT_EQ(n.Corner.Left, 399);
  EXPECT_EQ(n.HorzThumb.Left, 102);
  EXPECT_EQ(n.HorzThumb.Right, 298);
  EXPECT_EQ(n.HorzThumb.Top, 302);
  EXPECT_EQ(n.VertThumb.Top, 52);
  EXPECT_EQ(n.VertThumb.Bottom, 148);
  EXPECT_EQ(n.VertThumb.Left, 402);
}

TEST(Stretch24, SameResultAsThePerPixelPath) {
  // The general path runs for 32-bit pictures; its colour channels must match the 24-bit one.
  const TBitmap source = RandomPicture(37, 23, 3, TPixelFormat::pf24bit);
  TBitmap wide = source;
  wide.SetPixelFormat(TPixelFormat::pf32bit);
  const TRect rects[] = {{0, 0, 37, 23},  {0, 0, 11, 7}, {0, 0, 90, 61},  {-5, -3, 20, 40},
                         {3, 2, 30, 19},  {0, 0, 1, 1},  {10, 4, 200, 9}, {-40, -40, 60, 60},
                         {0, 0, 37, 100}, {0, 0, 5, 23}};
  for (bool smooth : {false, true})
    for (const TRect& r : rects) {
      TBitmap a, b;
      a.SetSize(50, 40);
      b.SetPixelFormat(TPixelFormat::pf32bit);
      b.SetSize(50, 40);
      source.StretchDraw(a, r, smooth);
      wide.StretchDraw(b, r, smooth);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
          const TRGBQuad p = a.PixelColor(x, y), q = b.PixelColor(x, y);
          ASSERT_TRUE(p.rgbRed == q.rgbRed && p.rgbGreen == q.rgbGreen && p.rgbBlue == q.rgbBlue)
              << smooth << " rect " << r.Left << "," << r.Top << " at " << x << "," << y;
        }
    }
}

TEST(TBitmapMove, TakesThePixelsAndLeavesTheSourceEmpty) {
  TBitmap source = RandomPicture(4, 3, 5, TPixelFormat::pf24bit);
  const TBitmap copy = source;
  TBitmap moved = std::move(source);
  EXPECT_TRUE(test::SamePixels(moved, copy));
  EXPECT_TRUE(source.Empty());  // NOLINT(bugprone-use-after-move): the state is specified
  source.SetSize(2, 2);         // and usable again
  EXPECT_EQ(source.PixelColor(1, 1).rgbRed, 0);
}

}  // namespace
}  // namespace pixolet
