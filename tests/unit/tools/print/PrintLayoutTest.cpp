// The print tool's rules that need no window: the grid, the placement in a cell, the count
// label, the orientation advice, the margin steps, the single-image size and the settings.

#include <gtest/gtest.h>

#include "settings/IniStore.h"
#include "tools/print/PageLayout.h"
#include "tools/print/PrintSettings.h"

namespace pixolet {
namespace {

bool Same(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

TPageLayout Letter150() {
  // A letter page at 150 dots per inch, one-inch margins, 0.2-inch gaps, three by two.
  TPageLayout l;
  l.PageWidth = 1275;
  l.PageHeight = 1650;
  l.MarginLeft = l.MarginRight = l.MarginTop = l.MarginBottom = 150;
  l.Spacing = 30;
  l.Columns = 3;
  l.Rows = 2;
  l.Update();
  return l;
}

TEST(PageLayout, CellsFillThePageRowByRowWithTruncatedSizes) {
  const TPageLayout l = Letter150();
  EXPECT_EQ(l.Count, 6);
  EXPECT_EQ(l.CellWidth, (1275 - 300 - 60) / 3);   // 305
  EXPECT_EQ(l.CellHeight, (1650 - 300 - 30) / 2);  // 660
  EXPECT_TRUE(Same(l.CellRect(0), {150, 150, 455, 810}));
  EXPECT_TRUE(Same(l.CellRect(2), {150 + 2 * 335, 150, 150 + 2 * 335 + 305, 810}));
  EXPECT_TRUE(Same(l.CellRect(4), {150 + 335, 840, 150 + 335 + 305, 1500}));
  EXPECT_TRUE(Same(l.CellRect(6), {}));
  EXPECT_TRUE(Same(l.CellRect(-1), {}));
}

TEST(PageLayout, NegativeSpaceTruncatesTowardZero) {
  TPageLayout l;
  l.PageWidth = 10;
  l.PageHeight = 10;
  l.MarginLeft = 12;
  l.Columns = 2;
  l.Update();
  EXPECT_EQ(l.CellWidth, -1);  // -2 / 2, toward zero
}

TEST(PageLayout, PlacementFollowsTheNineAlignments) {
  // A 100 x 50 picture in a cell of 300 x 220 whose caption takes 20: the box is 300 x 200, the
  // picture is enlarged to 300 x 150.
  const TRect cell{10, 20, 310, 240};
  struct Case {
    int align;
    int left, top;
  } cases[] = {
      {0, 10, 20}, {1, 10, 20}, {2, 10, 20}, {3, 10, 45}, {4, 10, 45},
      {5, 10, 45}, {6, 10, 70}, {7, 10, 70}, {8, 10, 70},
  };
  for (const Case& c : cases) {
    const TCellPlacement p = PlaceInCell(cell, 20, 100, 50, c.align);
    EXPECT_TRUE(Same(p.Box, {10, 20, 310, 220})) << c.align;
    EXPECT_TRUE(Same(p.Image, {c.left, c.top, c.left + 300, c.top + 150})) << c.align;
  }
  // A tall picture moves horizontally.
  struct Tall {
    int align;
    int left;
  } talls[] = {{0, 10}, {4, 10 + (300 - 100) / 2}, {8, 310 - 100}};
  for (const Tall& c : talls) {
    const TCellPlacement p = PlaceInCell(cell, 20, 50, 100, c.align);
    EXPECT_EQ(p.Image.Left, c.left) << c.align;
    EXPECT_EQ(p.Image.Width(), 100) << c.align;
    EXPECT_EQ(p.Image.Height(), 200) << c.align;
  }
  EXPECT_EQ(PlaceInCell(cell, 20, 0, 0, 4).Image.Width(), 0);
}

TEST(PageLayout, CaptionOffsetByHorizontalAlignment) {
  EXPECT_EQ(CaptionOffset(300, 100, 0), 0);
  EXPECT_EQ(CaptionOffset(300, 100, 4), 100);
  EXPECT_EQ(CaptionOffset(300, 100, 8), 200);
  EXPECT_EQ(CaptionOffset(300, 299, 4), 0);  // an offset below 1 starts at the cell's left
  EXPECT_EQ(CaptionOffset(300, 400, 5), 0);
}

TEST(PageLayout, SingleImageAtItsPhysicalSizeOrShrunkToThePage) {
  // 960 x 480 screen pixels at 96 dpi are 10 x 5 inches: 3000 x 1500 at 300 dpi, on a page of
  // 1600 x 3300 shrunk to 1500 wide.
  const TRect r = SingleImageRect(960, 480, 96, 96, 300, 300, 1600, 3300);
  EXPECT_TRUE(Same(r, {50, 1275, 1550, 2025}));
  // A small one keeps its physical size, centred.
  const TRect s = SingleImageRect(96, 48, 96, 96, 300, 300, 2550, 3300);
  EXPECT_TRUE(Same(
      s, {(2550 - 300) / 2, (3300 - 150) / 2, (2550 - 300) / 2 + 300, (3300 - 150) / 2 + 150}));
}

TEST(PrintRules, CountLabel) {
  EXPECT_EQ(PrintCountText(10, 4), "10 Images in 3 Pages");
  EXPECT_EQ(PrintCountText(4, 4), "4 Images in 1 Page");
  EXPECT_EQ(PrintCountText(1, 4), "1 Image in 1 Page");
  EXPECT_EQ(PrintCountText(14, 6), "14 Images in 3 Pages");
}

TEST(PrintRules, LayoutGrids) {
  const int expected[][2] = {{1, 1}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {4, 2}, {7, 5}};
  for (int i = 0; i < 7; ++i) {
    const TGrid g = LayoutGrid(i, 9, 9);
    EXPECT_EQ(g.Columns, expected[i][0]) << i;
    EXPECT_EQ(g.Rows, expected[i][1]) << i;
  }
  EXPECT_EQ(LayoutGrid(kCustomLayout, 3, 4).Columns, 3);
  EXPECT_EQ(LayoutGrid(kCustomLayout, 3, 4).Rows, 4);
}

TEST(PrintRules, OrientationAdvice) {
  struct Case {
    int width, height, layout, columns, rows;
    const char* advice;  // nullptr: no question
  } cases[] = {
      {850, 1100, 1, 1, 1, "landscape"}, {850, 1100, 0, 1, 1, nullptr},
      {850, 1100, 4, 1, 1, "landscape"}, {1100, 850, 4, 1, 1, nullptr},
      {850, 1100, 6, 1, 1, "landscape"}, {850, 1100, 7, 3, 3, nullptr},
      {1100, 850, 7, 3, 3, nullptr},     {850, 1100, 7, 4, 2, "landscape"},
      {1100, 850, 7, 2, 4, "portrait"},  {1100, 850, 7, 4, 2, nullptr},
  };
  for (const Case& c : cases) {
    const auto advice = OrientationAdvice(c.width, c.height, c.layout, c.columns, c.rows);
    if (c.advice)
      EXPECT_EQ(advice.value_or("none"), c.advice) << c.layout << " " << c.width;
    else
      EXPECT_FALSE(advice) << c.layout << " " << c.width;
  }
  EXPECT_EQ(OrientationQuestion("landscape"),
            "It's recommended that you use \"landscape\" oriented page to print using this "
            "layout. You can change page orientation setting by clicking on Preferences button. "
            "Do you wish to continue anyway?");
}

TEST(PrintRules, MarginStepsAndText) {
  EXPECT_EQ(MarginDown(0.05), 0.0);
  EXPECT_EQ(MarginDown(0.0), 0.0);
  EXPECT_EQ(MarginText(MarginDown(MarginDown(MarginDown(0.3)))), "0");
  EXPECT_EQ(MarginText(MarginUp(1.0)), "1.1");
  EXPECT_EQ(MarginText(0.2f), "0.2");
  EXPECT_EQ(MarginText(1.0), "1");
  EXPECT_EQ(MarginText(0.125), "0.13");
}

TEST(PrintRules, SettingsDefaultsAndRoundTrip) {
  EXPECT_EQ(LoadPrintSettings(), TPrintSettings());
  TPrintSettings s;
  s.Layout = 4;
  s.Column = 3;
  s.ShowFrame = true;
  s.HideFileExt = false;
  s.Align = 8;
  s.MarginTop = 0.5f;
  s.MarginBetween = 0.0f;
  SavePrintSettings(s);
  EXPECT_EQ(LoadPrintSettings(), s);
  EXPECT_EQ(IniReadInt("Print", "Layout", -1), 4);
  IniWriteInt("Print", "Layout", 99);
  IniWriteStr("Print", "MarginLeft", "-3");
  const TPrintSettings clamped = LoadPrintSettings();
  EXPECT_EQ(clamped.Layout, 7);
  EXPECT_EQ(clamped.MarginLeft, 0.0f);
}

}  // namespace
}  // namespace pixolet
