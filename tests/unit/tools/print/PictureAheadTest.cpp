// Decoding ahead of a print run or a contact sheet: every picture comes back once, in order,
// never more than the window ahead of the run, and a load that throws gives an empty picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "tools/print/PictureAhead.h"

namespace pixolet {
namespace {

TEST(PictureAhead, EveryPictureInOrderWithinTheWindow) {
  for (int threads : {1, 2, 4}) {
    std::atomic<int> taken{0}, furthest{0};
    TPictureAhead ahead(
        40,
        [&](int index, TBoxPicture& result) {
          const int lead = index - taken.load();
          int seen = furthest.load();
          while (lead > seen && !furthest.compare_exchange_weak(seen, lead)) {
          }
          if (index == 7) throw std::runtime_error("unreadable");
          result.Width = index + 1;
        },
        threads, 3);
    for (int i = 0; i < 40; ++i) {
      while (!ahead.Wait(i, std::chrono::milliseconds(10))) {
      }
      const TBoxPicture picture = ahead.Take(i);
      EXPECT_EQ(picture.Width, i == 7 ? 0 : i + 1) << threads << " threads, picture " << i;
      taken = i + 1;
    }
    EXPECT_LE(furthest.load(), std::max(3, threads)) << threads << " threads";
  }
}

TEST(PictureAhead, StopsWithPicturesLeft) {
  std::atomic<int> loads{0};
  {
    TPictureAhead ahead(
        1000, [&](int, TBoxPicture&) { ++loads; }, 2, 2);
    ASSERT_TRUE(ahead.Wait(0, std::chrono::seconds(10)));
    ahead.Take(0);
  }
  EXPECT_LT(loads.load(), 10);
}

}  // namespace
}  // namespace pixolet
