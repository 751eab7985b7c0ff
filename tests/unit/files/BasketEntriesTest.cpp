// The file basket's lines: duplicates, the Move Up and Move Down rules, what a tool receives,
// and the walk over a folder tree that adding a folder makes.

#include "files/BasketEntries.h"

#include <gtest/gtest.h>

#include <atomic>

#include "settings/FileKinds.h"
#include "support/TestHome.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

// Each line's path is "/f/" followed by its name, and its shown text is the bare name, so Shown
// gives back the names and FilesForAction gives back the "/f/" paths.
TBasketEntries Lines(const std::vector<std::string>& names) {
  TBasketEntries e;
  for (const std::string& n : names) e.Add("/f/" + n, n);
  return e;
}

// Reads the shown names in index order, so a move's result can be compared as a list of plain
// strings.
std::vector<std::string> Shown(const TBasketEntries& e) {
  std::vector<std::string> names;
  for (int i = 0; i < e.Count(); ++i) names.push_back(e.Entry(i).Shown);
  return names;
}

}  // namespace

TEST(BasketEntries, TheSamePathIsKeptOnce) {
  TBasketEntries e;
  EXPECT_TRUE(e.Add("/p/x.jpg", "x.jpg"));
  // Add returns false for a path already held, and the count does not grow.
  EXPECT_FALSE(e.Add("/p/x.jpg", "x.jpg"));
  // Names are case-sensitive here: another case is another file.
  EXPECT_TRUE(e.Add("/p/X.JPG", "X.JPG"));
  EXPECT_EQ(e.Count(), 2);
  // Remove takes a list of indexes; once index 0 ("/p/x.jpg") is gone, the same path is accepted
  // again.
  e.Remove({0});
  EXPECT_TRUE(e.Add("/p/x.jpg", "x.jpg")) << "a removed file may come back";
}

TEST(BasketEntries, MoveRules) {
  // Each case gives the direction, the selected indexes, the expected shown order, and the indexes
  // the move returns. For example, up with {1, 3} on a b c d lifts b above a and d above c, giving
  // b a d c and {0, 2}. Down with {1, 2} carries the block b c past d, giving a d b c and {2, 3}.
  const struct {
    bool up;
    std::vector<int> selected;
    std::vector<std::string> order;
    std::vector<int> after;
  } kCases[] = {
      {true, {2}, {"a", "c", "b", "d"}, {1}},
      {true, {1, 2}, {"b", "c", "a", "d"}, {0, 1}},  // a block moves as a whole
      {true, {0, 2}, {"a", "b", "c", "d"}, {0, 2}},  // the first line stops everything
      {true, {1, 3}, {"b", "a", "d", "c"}, {0, 2}},
      {false, {1}, {"a", "c", "b", "d"}, {2}},
      {false, {1, 2}, {"a", "d", "b", "c"}, {2, 3}},
      {false, {1, 3}, {"a", "b", "c", "d"}, {1, 3}},  // the last line stops everything
      {true, {}, {"a", "b", "c", "d"}, {}},
  };
  for (const auto& c : kCases) {
    TBasketEntries e = Lines({"a", "b", "c", "d"});
    // The returned indexes are where the moved lines now sit. When a move is blocked, the
    // selection comes back unchanged.
    const std::vector<int> after = c.up ? e.MoveUp(c.selected) : e.MoveDown(c.selected);
    EXPECT_EQ(Shown(e), c.order);
    EXPECT_EQ(after, c.after);
  }
}

TEST(BasketEntries, ToolsReceiveTheKindsTheyTake) {
  // Each extension maps to a kind through FileKinds; "data.xyz" maps to none.
  TBasketEntries e = Lines({"a.jpg", "song.mp3", "b.png", "data.xyz"});
  EXPECT_EQ(e.FilesForAction(fkImage | fkIconContainer),
            (std::vector<std::string>{"/f/a.jpg", "/f/b.png"}));
  // The mask 0xFFFF covers every kind bit, but the unknown file has kind 0, so only the other
  // three match.
  EXPECT_EQ(e.FilesForAction(0xFFFF).size(), 3u) << "a file of no known kind has kind 0";
  // A mask of 0 matches no file at all.
  EXPECT_TRUE(e.FilesForAction(0).empty());
}

TEST(BasketEntries, FolderWalkListsTheWholeTreeRelativeToItsParent) {
  // The tree has two files at the top, one in sub, one in sub/deeper, and an empty folder that
  // adds no line.
  const fs::path root = test::home() / "Pics";
  test::writeFile("Pics/b.jpg", "x");
  test::writeFile("Pics/a.mp3", "x");
  test::writeFile("Pics/sub/y.png", "x");
  test::writeFile("Pics/sub/deeper/z.txt", "x");
  fs::create_directories(root / "empty");
  std::vector<TBasketFile> found;
  std::vector<size_t> batches;
  std::atomic<bool> stop{false};
  // With the last argument 2, the four files are expected to arrive as two batches of two.
  ScanBasketPath(
      root.string(),
      [&](std::vector<TBasketFile>&& files) {
        batches.push_back(files.size());
        for (auto& f : files) found.push_back(f);
      },
      stop, 2);
  std::vector<std::string> shown;
  for (const auto& f : found) shown.push_back(f.Shown);
  // Shown paths start at the root's parent ("Pics/...") and cover the whole tree in sorted order.
  // "sub/deeper/z.txt" comes before "sub/y.png" because 'd' < 'y'.
  EXPECT_EQ(shown, (std::vector<std::string>{"Pics/a.mp3", "Pics/b.jpg", "Pics/sub/deeper/z.txt",
                                             "Pics/sub/y.png"}));
  // FileName keeps the full path, unlike Shown.
  EXPECT_EQ(found[1].FileName, (root / "b.jpg").string());
  EXPECT_EQ(batches, (std::vector<size_t>{2, 2}));

  found.clear();
  // A single file, rather than a folder, gives one line shown by its name alone. The batch size
  // argument is left at its default here.
  ScanBasketPath((root / "b.jpg").string(),
                 [&](std::vector<TBasketFile>&& files) { found = files; }, stop);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Shown, "b.jpg");
}

TEST(BasketEntries, FolderWalkStopsWhenAsked) {
  for (int i = 0; i < 20; ++i) test::writeFile("Many/f" + std::to_string(i) + ".jpg", "x");
  std::atomic<bool> stop{false};
  size_t seen = 0;
  // The callback raises stop after the first batch of 5, so no later batch is delivered and seen
  // stays at 5 of the 20 files.
  ScanBasketPath((test::home() / "Many").string(),
                 [&](std::vector<TBasketFile>&& files) {
                   seen += files.size();
                   stop = true;
                 },
                 stop, 5);
  EXPECT_EQ(seen, 5u);
}
