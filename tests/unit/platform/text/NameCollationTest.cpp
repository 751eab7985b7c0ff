// The order of names: the locale's collation, numbers as numbers, and the C locale's rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/NameCollation.h"

namespace pixolet {
namespace {

std::vector<std::string> Sorted(const TNameCollator& collator, std::vector<std::string> names) {
  std::sort(names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return collator.Compare(a, b) < 0; });
  return names;
}

// Each case lists names in the expected order; sorting any rotation of it gives it back, the
// comparison agrees with the keys, and no two different names compare equal.
struct OrderCase {
  const char* what;
  std::vector<std::string> order;
};

void ExpectOrders(const TNameCollator& collator, const std::vector<OrderCase>& cases) {
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> shuffled = c.order;
    std::reverse(shuffled.begin(), shuffled.end());
    std::rotate(shuffled.begin(), shuffled.begin() + 1, shuffled.end());
    EXPECT_EQ(Sorted(collator, shuffled), c.order);
    for (size_t i = 0; i + 1 < c.order.size(); ++i) {
      const std::string &a = c.order[i], &b = c.order[i + 1];
      EXPECT_LT(collator.Compare(a, b), 0) << a << " < " << b;
      EXPECT_GT(collator.Compare(b, a), 0) << b << " > " << a;
      EXPECT_LT(collator.SortKey(a), collator.SortKey(b)) << a << " < " << b;
    }
    for (const std::string& a : c.order) EXPECT_EQ(collator.Compare(a, a), 0) << a;
  }
}

// What holds in every locale: numbers are compared as numbers.
const std::vector<OrderCase> kEveryLocale = {
    {"numbers as numbers", {"img1.jpg", "img2.jpg", "img10.jpg", "img100.jpg"}},
    {"leading zeros first among equals", {"img002", "img02", "img2", "img3"}},
    {"numbers before letters", {"2", "10", "a"}},
    {"longer numbers than 64 bits", {"x99999999999999999999", "x100000000000000000000"}},
    {"number inside", {"a1b2", "a1b10", "a2b1"}},
    {"prefix first", {"photo", "photo1", "photo1a"}},
};

TEST(NameCollation, CLocaleFoldsAsciiCaseAndComparesNumbers) {
  const TNameCollator c("C");
  EXPECT_FALSE(c.Collates());
  ExpectOrders(c, kEveryLocale);
  ExpectOrders(c, {
                      {"ASCII case folded, then bytes", {"Alpha", "alpha", "beta", "Zed"}},
                      {"other bytes as they are",
                       {"Zermatt",
                        "\xC3\x89"
                        "crins"}},
                      {"not UTF-8", {"a\xFF", "b\xFE"}},
                  });
  EXPECT_FALSE(TNameCollator("C.UTF-8").Collates());
  EXPECT_FALSE(TNameCollator("POSIX").Collates());
  EXPECT_FALSE(TNameCollator("xx_NOWHERE.UTF-8").Collates());  // missing: as C
}

// A locale with a collation (scripts/install-deps.sh makes en_US.UTF-8; the test says so when
// the system has none).
TEST(NameCollation, LocaleCollationPutsAccentsWithTheirLetters) {
  const TNameCollator c("en_US.UTF-8");
  if (!c.Collates()) GTEST_SKIP() << "the locale en_US.UTF-8 is not installed";
  ExpectOrders(c, kEveryLocale);
  ExpectOrders(
      c, {
             {"accents",
              {"Aiguille",
               "\xC3\x89"
               "crins",
               "Eiger", "Zermatt"}},
             {"case after letters", {"alpha", "Alpha", "beta", "Zed"}},
             {"case after numbers", {"Img2", "img10", "Img10", "img11"}},
             {"numbers and accents", {"\xC3\xA9t\xC3\xA9 2", "\xC3\xA9t\xC3\xA9 10", "hiver"}},
             {"not UTF-8 still ordered", {"a", "a\xFF", "b"}},
         });
}

TEST(NameCollation, ProcessCollatorFollowsTheEnvironment) {
  // Made once from LC_ALL, LC_COLLATE and LANG; numbers are numbers in any of them.
  EXPECT_LT(CompareNames("img2", "img10"), 0);
  EXPECT_EQ(CompareNames("a", "a"), 0);
  EXPECT_EQ(NameSortKey("x1"), NameCollator().SortKey("x1"));
}

}  // namespace
}  // namespace pixolet
