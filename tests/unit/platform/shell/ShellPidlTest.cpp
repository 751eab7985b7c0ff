/*
 * Tests the item lists: counting, sizing, parent checks, copying and combining through
 * PidlManager, and the '#'-separated text form with its error messages. The PidlTest fixture
 * records PidlManager's live block count before each test and checks it is unchanged afterwards,
 * so a list a test leaves unfreed fails that test.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/shell/ItemIdList.h"
#include "platform/shell/PidlManager.h"
#include "platform/shell/PidlText.h"

using namespace pixolet;

namespace {

// Home / "a" / "b".
Pidl threeItems() {
  // The home item carries the 7-byte path used in the size check below.
  Pidl p = MakeItemPidl('H', "/home/u");
  p = ILCombine(p.get(), MakeItemPidl('F', "a").get());
  return ILCombine(p.get(), MakeItemPidl('F', "b").get());
}

class PidlTest : public ::testing::Test {
 protected:
  void SetUp() override { liveBefore_ = PidlManager().LiveBlocks(); }
  // Every list made in a test went back to the manager.
  void TearDown() override { EXPECT_EQ(PidlManager().LiveBlocks(), liveBefore_); }
  long liveBefore_ = 0;
};

}  // namespace

TEST_F(PidlTest, ListOperations) {
  Pidl p = threeItems();
  EXPECT_EQ(ILCount(p.get()), 3);
  // Worked size: each item is a 2-byte count, a kind byte and its payload, so home is 2+1+7=10,
  // each one-letter folder 4, and the 2-byte terminator brings the total to 20.
  EXPECT_EQ(ILGetSize(p.get()), (2 + 1 + 7) + (2 + 1 + 1) * 2 + 2u);
  EXPECT_EQ(FirstItemBytes(ILFindLastID(p.get())), "Fb");

  Pidl parent = ILCloneParent(p.get());
  EXPECT_EQ(ILCount(parent.get()), 2);
  // With the last argument true only the direct parent counts; with false any ancestor does, the
  // list itself included, but never a descendant.
  EXPECT_TRUE(ILIsParent(parent.get(), p.get(), true));
  EXPECT_TRUE(ILIsParent(parent.get(), p.get(), false));
  EXPECT_TRUE(ILIsParent(p.get(), p.get(), false));
  EXPECT_FALSE(ILIsParent(p.get(), p.get(), true));
  EXPECT_FALSE(ILIsParent(p.get(), parent.get(), false));
  Pidl first = PidlManager().CopyFirstId(p.get());
  EXPECT_TRUE(ILIsParent(first.get(), p.get(), false));
  EXPECT_FALSE(ILIsParent(first.get(), p.get(), true));

  Pidl desktop = MakeEmptyPidl();
  EXPECT_TRUE(ILIsEmpty(desktop.get()));
  // The empty list is an ancestor of every list, and removing its last item reports false since it
  // has none.
  EXPECT_TRUE(ILIsParent(desktop.get(), p.get(), false));
  EXPECT_FALSE(ILRemoveLastID(desktop.get()));

  Pidl again = PidlManager().CombinePidls(parent.get(), MakeItemPidl('F', "b").get());
  EXPECT_TRUE(ILIsEqual(again.get(), p.get()));
  EXPECT_FALSE(ILIsEqual(again.get(), parent.get()));
  EXPECT_TRUE(FirstItemEqual(again.get(), p.get()));
  // Null input is accepted: the copies give nullptr and freeing does nothing.
  EXPECT_EQ(PidlManager().CopyPidl(nullptr), nullptr);
  EXPECT_EQ(PidlManager().CopyFirstId(nullptr), nullptr);
  PidlManager().FreePidl(nullptr);
}

TEST_F(PidlTest, TextRoundTripsByteForByte) {
  for (const Pidl& p :
       {threeItems(), MakeItemPidl('F', std::string("\0\xff\x80 ", 4)), MakeItemPidl('V', "/")}) {
    const std::string text = PidlToText(p.get());
    Pidl back = TextToPidl(text);
    ASSERT_EQ(ILGetSize(back.get()), ILGetSize(p.get()));
    EXPECT_TRUE(ILIsEqual(back.get(), p.get())) << text;
  }
  // Worked text: the count 4 is written low byte first as 4 and 0, then 70 for F and 120 for x,
  // then the two zero bytes of the terminator.
  EXPECT_EQ(PidlToText(MakeItemPidl('F', "x").get()), "#4#0#70#120#0#0");
}

TEST_F(PidlTest, EmptyTextIsTheDesktopAndTheDesktopWritesEmpty) {
  Pidl desktop = TextToPidl("");
  EXPECT_TRUE(ILIsEmpty(desktop.get()));
  // The empty list is only its 2-byte terminator.
  EXPECT_EQ(ILGetSize(desktop.get()), 2u);
  EXPECT_EQ(PidlToText(desktop.get()), "");
  EXPECT_EQ(PidlToText(nullptr), "");
}

TEST_F(PidlTest, BadTextRaisesConversionErrors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"#4#0#x#0#0#0", "'x' is not a valid integer value"},
      {"#4#0##70#0#0", "'' is not a valid integer value"},
      {"#4#0#-1#0#0", "'-1' is not a valid integer value"},
      {"#4#0# 7#0#0", "' 7' is not a valid integer value"},
      {"#3#0#256#0#0", "Invalid PIDL text"},
      {"#9#0#70#0#0", "Invalid PIDL text"},  // item runs past the end
      {"#4#0#70#120", "Invalid PIDL text"},  // no terminator
      {"#1#0#0#0", "Invalid PIDL text"},     // item shorter than its count
      {"#0#0#0", "Invalid PIDL text"},       // bytes after the terminator
      {"4#0#70#0#0", "Invalid PIDL text"},
      {"#", "'' is not a valid integer value"},
  };
  // Signs, spaces and empty fields fail as integers, while a value of 256, counts that disagree
  // with the data and a missing leading '#' fail as invalid text; only EConvertError is caught, so
  // any other exception, or none, fails the case.
  for (const auto& c : cases) {
    try {
      TextToPidl(c.text);
      ADD_FAILURE() << c.text;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}
