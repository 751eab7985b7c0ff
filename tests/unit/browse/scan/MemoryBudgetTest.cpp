// The memory budget of the decoding pools: what fits goes at once, the rest waits in order for
// the bytes given back, a request larger than the budget runs alone, and a cancelled wait gives
// up without holding the ones behind it.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "browse/scan/MemoryBudget.h"

namespace pixolet {
namespace {

using TLease = TMemoryBudget::TLease;

// Spins until n requests wait in the budget (their threads are blocked in Reserve).
void UntilWaiting(const TMemoryBudget& budget, size_t n) {
  while (budget.Waiting() != n) std::this_thread::yield();
}

// A thread reserving bytes that keeps its lease until told to give it back.
class Holder {
 public:
  Holder(TMemoryBudget& budget, uint64_t bytes, std::function<bool()> cancelled = {})
      : thread_([this, &budget, bytes, cancelled] {
          std::optional<TLease> lease = budget.Reserve(bytes, cancelled);
          got_ = lease.has_value();
          done_ = true;
          while (!release_) std::this_thread::yield();
        }) {}
  ~Holder() {
    Release();
    thread_.join();
  }
  bool Done() const { return done_; }
  bool Got() const { return got_; }
  void Release() { release_ = true; }
  void WaitDone() const {
    while (!done_) std::this_thread::yield();
  }

 private:
  std::atomic<bool> done_{false}, got_{false}, release_{false};
  std::thread thread_;
};

TEST(MemoryBudget, WhatFitsGoesAtOnceAndLeasesGiveTheBytesBack) {
  TMemoryBudget budget(100);
  {
    auto a = budget.Reserve(60);
    auto b = budget.Reserve(40);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(budget.Used(), 100u);
    TLease moved = std::move(*a);
    EXPECT_EQ(moved.Bytes(), 60u);
    EXPECT_EQ(budget.Used(), 100u);  // moving a lease keeps its bytes reserved
  }
  EXPECT_EQ(budget.Used(), 0u);
  EXPECT_EQ(budget.Waiting(), 0u);
}

TEST(MemoryBudget, ARequestThatDoesNotFitWaitsForTheBytesGivenBack) {
  TMemoryBudget budget(100);
  auto first = budget.Reserve(70);
  Holder second(budget, 50);
  UntilWaiting(budget, 1);
  EXPECT_FALSE(second.Done());
  first.reset();
  second.WaitDone();
  EXPECT_TRUE(second.Got());
  EXPECT_EQ(budget.Used(), 50u);
}

TEST(MemoryBudget, ARequestLargerThanTheBudgetRunsAlone) {
  TMemoryBudget budget(100);
  auto small = budget.Reserve(10);
  Holder huge(budget, 1000);
  UntilWaiting(budget, 1);
  EXPECT_FALSE(huge.Done());  // not beside another decode
  small.reset();
  huge.WaitDone();
  EXPECT_TRUE(huge.Got());
  Holder next(budget, 1);
  UntilWaiting(budget, 1);  // nothing beside it either
  EXPECT_FALSE(next.Done());
  huge.Release();
  next.WaitDone();
  EXPECT_TRUE(next.Got());
}

// Requests are served in order: a small one that would fit does not overtake a large one that
// waits, so the large one cannot starve.
TEST(MemoryBudget, RequestsAreServedInTheirOrder) {
  TMemoryBudget budget(100);
  auto first = budget.Reserve(60);
  Holder large(budget, 80);
  UntilWaiting(budget, 1);
  Holder small(budget, 10);
  UntilWaiting(budget, 2);
  EXPECT_FALSE(small.Done());
  first.reset();
  large.WaitDone();
  small.WaitDone();  // 80 + 10 fit together
  EXPECT_TRUE(large.Got() && small.Got());
  EXPECT_EQ(budget.Used(), 90u);
}

TEST(MemoryBudget, ACancelledWaitGivesUpAndLetsTheNextOneGo) {
  TMemoryBudget budget(100);
  auto first = budget.Reserve(100);
  std::atomic<bool> cancel{false};
  Holder cancelled(budget, 50, [&] { return cancel.load(); });
  UntilWaiting(budget, 1);
  Holder next(budget, 50);
  UntilWaiting(budget, 2);
  cancel = true;
  budget.Wake();
  cancelled.WaitDone();
  EXPECT_FALSE(cancelled.Got());
  EXPECT_EQ(budget.Waiting(), 1u);
  first.reset();
  next.WaitDone();
  EXPECT_TRUE(next.Got());
  EXPECT_EQ(budget.Used(), 50u);
}

TEST(MemoryBudget, ThePoolsShareAtMost512MiB) {
  TMemoryBudget& shared = TMemoryBudget::Thumbnails();
  EXPECT_EQ(&shared, &TMemoryBudget::Thumbnails());
  EXPECT_GT(shared.Limit(), 0u);
  EXPECT_LE(shared.Limit(), uint64_t{512} << 20);
}

}  // namespace
}  // namespace pixolet
