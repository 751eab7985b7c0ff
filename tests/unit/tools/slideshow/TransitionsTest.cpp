// The gallery of the 150 transitions: each drawn at 0, 1, 50, 99 and 100 percent from one
// picture to another, on 24-bit and on 32-bit surfaces, and the names the picker shows.

#include "tools/slideshow/transitions/Transitions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>

#include "tools/slideshow/transitions/TransitionNames.h"

using namespace pixolet;

namespace {

// Two pictures that differ at every pixel: a diagonal ramp and a checkerboard of other colours.
TBitmap Picture(int w, int h, TPixelFormat format, bool second) {
  TBitmap b;
  b.SetPixelFormat(format);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The ramp stays within 0..99. The second picture's first byte is 150 or 210 in 5-pixel
      // squares and its green is 200, against 20 in the first, so the two pictures differ at every
      // pixel.
      const uint8_t ramp = static_cast<uint8_t>((x * 2 + y) % 100);
      const TRGBQuad c =
          second ? TRGBQuad{static_cast<uint8_t>(150 + ((x / 5 + y / 5) % 2) * 60), 200, ramp, 255}
                 : TRGBQuad{ramp, 20, 90, 255};
      b.SetPixelColor(x, y, c);
    }
  return b;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  // Only width x bytes-per-pixel bytes of each row are compared, with the size taken from a's
  // format, so any bytes past the row's pixels do not count.
  const size_t bytes =
      static_cast<size_t>(a.Width()) * (a.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3);
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), bytes) != 0) return false;
  return true;
}

// Sum of the absolute differences of the colour bytes.
int64_t Distance(const TBitmap& a, const TBitmap& b) {
  // 64-bit, because the sum can reach up to 765 per pixel.
  int64_t sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TRGBQuad p = a.PixelColor(x, y), q = b.PixelColor(x, y);
      sum += std::abs(p.rgbRed - q.rgbRed) + std::abs(p.rgbGreen - q.rgbGreen) +
             std::abs(p.rgbBlue - q.rgbBlue);
    }
  return sum;
}

struct TGalleryCase {
  int Width, Height;
  TPixelFormat Format;
};

}  // namespace

TEST(Transitions, EveryTransitionGoesFromTheOldPictureToTheNewOne) {
  // An odd size too: halves and bands that do not divide evenly.
  const TGalleryCase cases[] = {{96, 54, TPixelFormat::pf24bit},
                                {97, 61, TPixelFormat::pf24bit},
                                {96, 54, TPixelFormat::pf32bit}};
  for (const TGalleryCase& c : cases) {
    const TBitmap from = Picture(c.Width, c.Height, c.Format, false);
    const TBitmap to = Picture(c.Width, c.Height, c.Format, true);
    for (int number = 1; number <= kTransitionCount; ++number) {
      SCOPED_TRACE("transition " + std::to_string(number) + " at " + std::to_string(c.Width) + "x" +
                   std::to_string(c.Height) + (c.Format == TPixelFormat::pf32bit ? " 32" : " 24"));
      TBitmap out;
      // At 0 percent the output must be byte-identical to the source picture, and at 100 percent
      // to the target picture.
      RenderTransition(number, from, to, out, 0);
      EXPECT_TRUE(SamePixels(out, from));
      RenderTransition(number, from, to, out, 100);
      EXPECT_TRUE(SamePixels(out, to));
      // Halfway, the frame must keep the input format and match neither picture.
      RenderTransition(number, from, to, out, 50);
      EXPECT_EQ(out.PixelFormat(), c.Format);
      EXPECT_FALSE(SamePixels(out, from));
      EXPECT_FALSE(SamePixels(out, to));
      // Near the ends a frame is nearer the picture of that end: no transition runs backwards.
      RenderTransition(number, from, to, out, 1);
      EXPECT_LT(Distance(out, from), Distance(out, to));
      RenderTransition(number, from, to, out, 99);
      EXPECT_LT(Distance(out, to), Distance(out, from));
    }
  }
}

TEST(Transitions, FramesDependOnlyOnTheNumberAndThePercentage) {
  const TBitmap from = Picture(64, 48, TPixelFormat::pf24bit, false);
  const TBitmap to = Picture(64, 48, TPixelFormat::pf24bit, true);
  for (int number : {1, 14, 65, 118, 119, 127, 150}) {
    TBitmap first, again, other;
    RenderTransition(number, from, to, first, 40);
    // The number in between ranges over 99..148 (for example 14 gives 113), so any state left
    // behind by that call must not change the repeated frame.
    RenderTransition(99 + number % 50, from, to, other, 70);  // another transition in between
    RenderTransition(number, from, to, again, 40);
    EXPECT_TRUE(SamePixels(first, again)) << number;
  }
}

TEST(Transitions, RefusesUnknownNumbersAndMismatchedPictures) {
  const TBitmap a = Picture(8, 8, TPixelFormat::pf24bit, false);
  const TBitmap b = Picture(9, 8, TPixelFormat::pf24bit, true);
  const TBitmap c = Picture(8, 8, TPixelFormat::pf32bit, true);
  TBitmap out;
  // Numbers 0 and 151 lie outside 1..150; the other two cases mismatch in width (9 against 8) and
  // in pixel format.
  EXPECT_THROW(RenderTransition(0, a, a, out, 50), std::invalid_argument);
  EXPECT_THROW(RenderTransition(151, a, a, out, 50), std::invalid_argument);
  EXPECT_THROW(RenderTransition(5, a, b, out, 50), std::invalid_argument);
  EXPECT_THROW(RenderTransition(5, a, c, out, 50), std::invalid_argument);
}

TEST(Transitions, NamesAreTheUsersListInNumberOrder) {
  EXPECT_EQ(TransitionName(1), "Expand from right");
  EXPECT_EQ(TransitionName(118), "Fade");
  EXPECT_EQ(TransitionName(134), "Push and sqeeze down");
  EXPECT_EQ(TransitionName(150), "Rotational star");
  // Names outside 1..150 come back as empty strings.
  EXPECT_EQ(TransitionName(0), "");
  EXPECT_EQ(TransitionName(151), "");
  for (int number = 1; number <= kTransitionCount; ++number)
    EXPECT_FALSE(TransitionName(number).empty()) << number;
  // 118 and 122 are the ends of the 32-bit range; 117 and 123, just outside it, are not.
  EXPECT_TRUE(TransitionNeeds32Bits(118));
  EXPECT_TRUE(TransitionNeeds32Bits(122));
  EXPECT_FALSE(TransitionNeeds32Bits(117));
  EXPECT_FALSE(TransitionNeeds32Bits(123));
}

TEST(Transitions, StretchFrameCoversTheScreen) {
  TBitmap frame = Picture(4, 2, TPixelFormat::pf24bit, false);
  TBitmap screen;
  // A 4x2 24-bit frame is drawn onto a 10x5 32-bit screen.
  screen.SetPixelFormat(TPixelFormat::pf32bit);
  screen.SetSize(10, 5);
  StretchFrame(frame, screen);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x) {
      // Nearest source pixel by integer division: x = 7 maps to 7*4/10 = 2, and y = 3 to 3*2/5 =
      // 1. The screen's reserved byte is always 255.
      TRGBQuad expected = frame.PixelColor(x * 4 / 10, y * 2 / 5);
      expected.rgbReserved = 255;
      EXPECT_EQ(screen.PixelColor(x, y), expected) << x << "," << y;
    }
}
