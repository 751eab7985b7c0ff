// The action registry and the file lists the tool commands hand it.

#include "tools/ActionManager.h"

#include <gtest/gtest.h>

#include "tools/ActionFiles.h"

using namespace pixolet;

namespace {

// Records each file list passed to Execute in a vector the test owns, so the test can see which
// indices actually ran; the base arguments "Counting", 1, 3 follow the same caption, image index
// and kinds order the test checks on the first item.
class TCountingAction : public TActionItem {
 public:
  explicit TCountingAction(std::vector<std::vector<std::string>>* calls)
      : TActionItem("Counting", 1, 3), calls_(calls) {}
  void Execute(const std::vector<std::string>& files) override { calls_->push_back(files); }

 private:
  // Not owned: the vector it points to is declared before the manager's scope, so it outlives
  // every call made through this action.
  std::vector<std::vector<std::string>>* calls_;
};

}  // namespace

// The inner block makes the manager's destructor run before the last check, which is how the test
// shows that Instance is null before a manager exists, points at the live one while it exists, and
// is null again once it is gone.
TEST(ActionManager, RegistersInOrderAndRunsOnlyValidIndices) {
  EXPECT_EQ(TActionManager::Instance(), nullptr);
  std::vector<std::vector<std::string>> calls;
  {
    TActionManager manager;
    EXPECT_EQ(TActionManager::Instance(), &manager);
    EXPECT_EQ(manager.Count(), 0);
    // Register hands back the new item's index, so the first call gets 0 and the second 1, in
    // registration order.
    EXPECT_EQ(manager.Register(std::make_unique<TActionItem>("Base", 7, 0xFFFF)), 0);
    EXPECT_EQ(manager.Register(std::make_unique<TCountingAction>(&calls)), 1);
    EXPECT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.Item(0).Caption, "Base");
    EXPECT_EQ(manager.Item(0).ImageIndex, 7);
    EXPECT_EQ(manager.Item(0).Kinds, 0xFFFFu);
    EXPECT_FALSE(manager.Item(0).Built());  // the base is no tool
    // Item checks its index against Count and throws std::out_of_range for 2 when only indices 0
    // and 1 exist.
    EXPECT_THROW(manager.Item(2), std::out_of_range);

    manager.Execute(1, {"/a/b.jpg"});
    // Unlike Item, Execute silently ignores out-of-range indices: neither -1 nor 2 throws or
    // records anything.
    manager.Execute(-1, {"/a/c.jpg"});
    manager.Execute(2, {"/a/d.jpg"});
    manager.Execute(0, {"/a/e.jpg"});  // the base does nothing
    // Of the four Execute calls, only index 1 reaches TCountingAction; the other three leave calls
    // untouched, so exactly one list is recorded.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{"/a/b.jpg"});
  }
  EXPECT_EQ(TActionManager::Instance(), nullptr);
}

TEST(ActionFiles, SelectionOrEveryEligibleItemInViewOrder) {
  // The third field is Selected; the entries with true in the second field, ".." and "sub", never
  // appear in any expected list.
  const std::vector<TViewEntry> items = {{"..", true, true},        {"sub", true, false},
                                         {"a.jpg", false, false},   {"song.mp3", false, true},
                                         {"b.png", false, true},    {"icons.dll", false, false},
                                         {"notes.txt", false, true}};
  struct TCase {
    const char* what;
    bool select;
    uint32_t kinds;
    std::vector<std::string> expected;
  } cases[] = {
      {"selection, images", true, 3, {"/p/b.png"}},
      {"selection, every kind", true, 0xFFFF, {"/p/song.mp3", "/p/b.png", "/p/notes.txt"}},
      {"no selection, images", false, 3, {"/p/a.jpg", "/p/b.png", "/p/icons.dll"}},
      {"no selection, every kind",
       false,
       0xFFFF,
       {"/p/a.jpg", "/p/song.mp3", "/p/b.png", "/p/icons.dll", "/p/notes.txt"}},
  };
  for (const TCase& c : cases) {
    std::vector<TViewEntry> view = items;
    if (!c.select)
      for (TViewEntry& e : view) e.Selected = false;
    EXPECT_EQ(ActionFileList(view, "/p", c.kinds), c.expected) << c.what;
    // A folder given with a trailing slash must yield the same paths, with no doubled separator.
    EXPECT_EQ(ActionFileList(view, "/p/", c.kinds), c.expected) << c.what << ", folder with /";
  }
  EXPECT_TRUE(ActionFileList({}, "/p", 3).empty());
  // Only ".." selected: a selection with nothing eligible passes nothing.
  EXPECT_TRUE(ActionFileList({{"..", true, true}, {"a.jpg", false, false}}, "/p", 3).empty());
}

TEST(ActionFiles, SlideshowStartsAtTheLastSelectedItemAndWraps) {
  auto view = [](std::initializer_list<int> selected) {
    std::vector<TViewEntry> items = {{"..", true, false},        {"A.jpg", false, false},
                                     {"B.jpg", false, false},    {"C.jpg", false, false},
                                     {"song.mp3", false, false}, {"D.jpg", false, false},
                                     {"E.jpg", false, false}};
    // The indices count positions in items, with ".." at 0, so 3 selects C.jpg, and 1 and 5 select
    // A.jpg and D.jpg.
    for (int i : selected) items[static_cast<size_t>(i)].Selected = true;
    return items;
  };
  using V = std::vector<std::string>;
  // Kinds 3 drops song.mp3; starting at C.jpg, the list runs to E.jpg and wraps round to A.jpg and
  // B.jpg.
  EXPECT_EQ(SlideshowFileList(view({3}), "/p", 3),
            (V{"/p/C.jpg", "/p/D.jpg", "/p/E.jpg", "/p/A.jpg", "/p/B.jpg"}));
  // Selected items before the last come twice.
  EXPECT_EQ(SlideshowFileList(view({1, 5}), "/p", 3),
            (V{"/p/A.jpg", "/p/D.jpg", "/p/E.jpg", "/p/A.jpg", "/p/B.jpg", "/p/C.jpg"}));
  // With nothing selected, the list starts at the first eligible item and lists each one once.
  EXPECT_EQ(SlideshowFileList(view({}), "/p", 3),
            (V{"/p/A.jpg", "/p/B.jpg", "/p/C.jpg", "/p/D.jpg", "/p/E.jpg"}));
}

TEST(ActionFiles, MenuCaptionsAndShownImagePrinting) {
  // Every '&' is doubled, including a run of them, so "&&" becomes "&&&&".
  EXPECT_EQ(LiteralMenuCaption("Convert & Resample"), "Convert && Resample");
  EXPECT_EQ(LiteralMenuCaption("&&"), "&&&&");
  EXPECT_EQ(LiteralMenuCaption("Print"), "Print");
  // Extensions are matched case-insensitively, as "a.JP2" shows; a bare "jp2" with no dot, and
  // ".jp2" followed by another extension, do not count.
  for (const char* name :
       {"/x/a.wbmp", "/x/a.JP2", "/x/a.jpc", "/x/a.pnm", "/x/a.ras", "/x/a.hips"})
    EXPECT_TRUE(PrintsShownImage(name)) << name;
  for (const char* name : {"", "/x/a.jpg", "/x/jp2", "/x/a.jp2.png"})
    EXPECT_FALSE(PrintsShownImage(name)) << name;
}
