// The transport bar's drag arithmetic and knob placement.

#include <gtest/gtest.h>

#include "media/player/BarGeometry.h"

namespace pixolet {
namespace {

TEST(BarGeometryTest, DragPositionFollowsTheTrackAndIsClamped) {
  struct Case {
    int x, width, max, position;
  };
  // A bar 132 wide has a track of 100 pixels starting at x = 24.
  for (const Case& c :
       {Case{0, 132, 100, 0}, Case{23, 132, 100, 0}, Case{24, 132, 100, 0}, Case{74, 132, 100, 50},
        Case{124, 132, 100, 100}, Case{125, 132, 100, 100}, Case{500, 132, 100, 100},
        Case{-40, 132, 100, 0}, Case{74, 132, 3600, 1800},
        // Halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
        Case{25, 36, 2, 0}, Case{27, 36, 2, 2}, Case{29, 40, 4, 2}, Case{50, 132, 0, 0}})
    EXPECT_EQ(DragPosition(c.x, c.width, c.max), c.position)
        << c.x << " in " << c.width << " of " << c.max;
}

TEST(BarGeometryTest, KnobLeftIsMulDivPlusSixteen) {
  struct Case {
    int position, width, max, left;
  };
  for (const Case& c : {Case{0, 132, 100, 16}, Case{100, 132, 100, 116}, Case{50, 132, 100, 66},
                        // MulDiv rounds halves away from zero; 0 as divisor gives -1.
                        Case{1, 33, 2, 17}, Case{3, 100, 0, 15}})
    EXPECT_EQ(KnobLeft(c.position, c.width, c.max), c.left);
  EXPECT_EQ(MulDiv(-1, 1, 2), -1);
  EXPECT_EQ(MulDiv(2000000000, 3, 4), 1500000000);
}

}  // namespace
}  // namespace pixolet
