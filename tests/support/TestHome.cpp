// Gives every GoogleTest test its own fresh home (see TestHome.h).

#include <gtest/gtest.h>

#include "support/TestHome.h"

namespace pixolet::test {
namespace {

class FreshHome : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { makeFreshHome(); }
  void OnTestEnd(const ::testing::TestInfo&) override { removeFreshHome(); }
};

struct Install {
  Install() { ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHome); }
} install;

}  // namespace
}  // namespace pixolet::test
