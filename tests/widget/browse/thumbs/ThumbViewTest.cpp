/*
 * Qt Test cases for TThumbView that check its defaults, per-style item geometry, scroll ranges and
 * hit testing, keyboard and mouse selection, in-place renaming, text helpers, painting, pop-up
 * menus, and folder scans that list entries, build thumbnails and reuse a thumbnail store. Most
 * cases build a Fixture, which is a shown view with a client area of known size and no scroll
 * bars. They then either feed it a synthetic listing through ListingStep or scan a real folder
 * created under a fresh test home. init makes that home before each case and cleanup removes it,
 * so files written by one case never reach another. A scan finishes after ShowFolder returns, so
 * cases poll ScanComplete with a timeout before checking results.
 */
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "browse/scan/ScanThread.h"
#include "browse/store/ThumbDataClient.h"
#include "browse/thumbs/InplaceEdit.h"
#include "browse/thumbs/ThumbView.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

using namespace pixolet;
namespace fs = std::filesystem;

namespace {

using Style = TThumbViewStyle;

// Builds n synthetic listing entries whose names are zero-padded to two digits, so vector index i
// matches the name fNN for n up to 100. For example, entries(3) yields f00.txt, f01.txt and
// f02.txt. Every entry gets the same second and third field values.
std::vector<TScanEntry> entries(int n) {
  std::vector<TScanEntry> out;
  for (int i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%02d.txt", i);
    out.push_back({name, 1, false});
  }
  return out;
}

// A shown view whose client area is exactly width x height (no scroll bars).
struct Fixture {
  // The view under test; the constructor shows it, so layout and event delivery work as in a real
  // window.
  TThumbView v;
  // Adds twice the frame width because resize sets the outer size, while the tests' arithmetic
  // assumes the inner client is exactly width x height. For example, with a frame width of 1,
  // Fixture(600, 400) resizes to 602 x 402. Scroll bars are turned off first so they cannot take
  // space from that client area. A failed exposure check records a failure and returns from the
  // constructor early.
  explicit Fixture(int width = 600, int height = 400) {
    v.SetShowScrollBars(false);
    v.resize(width + 2 * v.frameWidth(), height + 2 * v.frameWidth());
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
  }
  // Feeds one synthetic listing of n entries. The tests rely on each call leaving exactly n items,
  // even after a style change, as the details checks of 23 rows show.
  void fill(int n) { v.ListingStep(entries(n)); }
  // Mirrors the view's label height as font line height plus 4 pixels, which geometryPerStyle
  // compares against TextHeight().
  int textHeight() const { return QFontMetrics(v.font()).height() + 4; }
  // Sends the key press and release to the view itself, not to its viewport.
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&v, k, m); }
  // Clicks inside item index, by default 5 pixels right of and below its top-left corner, which
  // lands in the picture part for thumbnails. The point is in viewport coordinates, matching
  // ItemRect. A right button can be passed to open pop-up menus.
  void click(int index, Qt::KeyboardModifiers m = Qt::NoModifier, QPoint offset = {5, 5},
             Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseClick(v.viewport(), b, m, v.ItemRect(index).topLeft() + offset);
  }
  // Lists selected indices in ascending order by reading every item's Selected flag, independent
  // of SelectedCount, so tests can cross-check the two.
  std::vector<int> selected() const {
    std::vector<int> out;
    for (int i = 0; i < v.ItemCount(); ++i)
      if (v.Items(i).Selected) out.push_back(i);
    return out;
  }
};

// The client height that gives `rows` rows in vertical orientation.
int heightForRows(int rows, int cellHeight, int spacing) {
  // Gives room for the given number of full cells, plus the leading spacing and half a cell more,
  // so the fitted row count is exactly rows. For example, heightForRows(4, 80, 10) = 320 + 10 + 40
  // = 370, which fits four 80-pixel icon cells but not five.
  return rows * cellHeight + spacing + cellHeight / 2;
}

// A w x h 24-bit bitmap file of one colour.
void writeBmp(const fs::path& file, int w, int h) {
  // Writes a 24-bit image of one solid colour, creating its parent directories first. A failed
  // save records a test failure and returns from the helper.
  QImage image(w, h, QImage::Format_RGB888);
  image.fill(QColor(200, 120, 40));
  fs::create_directories(file.parent_path());
  QVERIFY(image.save(QString::fromStdString(file.string()), "BMP"));
}

// A folder with two pictures, a damaged one, a sub-folder and a file that is not listed.
fs::path makePhotos() {
  // The listings expected elsewhere rely on this set. a.bmp at 400x300 scales down in the
  // thumbnail box, while b.bmp at 40x30 stays at its size. bad.jpg holds plain text, so it cannot
  // decode as a picture. notes.qqqzz appears only when other files are shown. test::writeFile
  // paths are relative to the test home, as "Photos/..." lands in dir.
  const fs::path dir = test::home() / "Photos";
  writeBmp(dir / "a.bmp", 400, 300);
  writeBmp(dir / "b.bmp", 40, 30);
  test::writeFile("Photos/bad.jpg", "not a jpeg at all");
  test::writeFile("Photos/notes.qqqzz", "x");
  fs::create_directories(dir / "sub");
  return dir;
}

// Collects item names in view order, so a whole listing can be compared in one check.
std::vector<std::string> names(const TThumbView& v) {
  std::vector<std::string> out;
  for (int i = 0; i < v.ItemCount(); ++i) out.push_back(v.Items(i).Name);
  return out;
}

// Shows dir and checks that the scan is still running right after ShowFolder, then polls
// ScanComplete for up to 30 seconds while the event loop runs. The first check needs a folder the
// view is not already showing. removeMissingItemsAndPendingSelection shows that showing the same
// folder again completes at once.
void scan(TThumbView& v, const fs::path& dir) {
  v.ShowFolder(dir.string());
  QVERIFY(!v.ScanComplete());
  QTRY_VERIFY_WITH_TIMEOUT(v.ScanComplete(), 30000);
}

}  // namespace

// Qt Test runs each private slot as one case, calling init before and cleanup after every one.
class ThumbViewTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { test::makeFreshHome(); }
  void cleanup() { test::removeFreshHome(); }

  // Pins the defaults of a fresh, unshown view: thumbnails style, horizontal orientation, sort by
  // name, 100-pixel thumbs with 10 spacing, directories and hidden files shown, other and invalid
  // files hidden, and a red highlight. No folder is set, so ScanComplete is already true. The
  // details header exists but is hidden, with four sections totalling 600 pixels.
  void startsWithTheDefaults() {
    TThumbView v;
    QCOMPARE(v.ViewStyle(), Style::vsThumbnails);
    QCOMPARE(v.ViewOrientation(), TThumbViewOrientation::voHorizontal);
    QCOMPARE(v.SortType(), TThumbSortType::stName);
    QCOMPARE(v.ThumbWidth(), 100);
    QCOMPARE(v.Spacing(), 10);
    QVERIFY(v.ShowDirectories() && v.ShowHiddenFiles());
    QVERIFY(!v.ShowOtherFiles() && !v.ShowInvalidFiles());
    QCOMPARE(v.HighlightColor, QColor(Qt::red));
    QVERIFY(v.ScanComplete());
    QVERIFY(v.FolderPath().empty());
    QVERIFY(v.Header()->isHidden());
    QCOMPARE(v.Header()->count(), 4);
    const int widths[] = {200, 100, 150, 150};
    for (int i = 0; i < 4; ++i) QCOMPARE(v.Header()->sectionSize(i), widths[i]);
    QCOMPARE(v.Header()->model()->headerData(3, Qt::Horizontal).toString(),
             QString("Date Modified"));
    // Arrow 0 on the name section marks the ascending sort and -1 means no arrow;
    // headerClickFlipsTheOrder shows 1 for descending.
    QCOMPARE(v.HeaderArrow(0), 0);
    QCOMPARE(v.HeaderArrow(1), -1);
    // The invalid-file mark matches the 100-pixel thumbnail box.
    QCOMPARE(v.InvalidMark().size(), QSize(100, 100));
  }

  void geometryPerStyle() {
    Fixture f;
    const int th = f.textHeight();
    const struct {
      Style style;
      int w, h, s;
    } rows[] = {{Style::vsThumbnails, 100, 100 + th, 10},
                {Style::vsTiles, 200, 48, 10},
                {Style::vsIcons, 70, 70, 10},
                {Style::vsLists, 140, th, 0},
                {Style::vsDetails, 600, th, 0}};
    for (const auto& r : rows) {
      f.v.SetViewStyle(r.style);
      QCOMPARE(f.v.TextHeight(), th);
      QCOMPARE(f.v.ItemWidth(), r.w);
      QCOMPARE(f.v.ItemHeight(), r.h);
      QCOMPARE(f.v.CellWidth(), r.w + r.s);
      QCOMPARE(f.v.CellHeight(), r.h + r.s);
      QCOMPARE(f.v.Header()->isVisible(), r.style == Style::vsDetails);
    }
    f.v.SetViewStyle(Style::vsTiles);
    // The invalid mark follows the current style's picture size, 48 pixels in tiles.
    QCOMPARE(f.v.InvalidMark().size(), QSize(48, 48));
  }

  // Horizontal orientation fills rows across and scrolls vertically; 23 items are laid out in a
  // 600 x 400 client.
  void scrollRangeHorizontal() {
    Fixture f(600, 400);
    f.fill(23);
    // a = 600 - 110 - 10 = 480 > 110, 370, 260, 150 > 110, 40: five columns.
    QCOMPARE(f.v.Columns(), 5);
    // 23 items in five columns need ceil(23 / 5) = 5 rows, the last one holding items 20..22.
    QCOMPARE(f.v.Rows(), 5);
    const int ch = f.v.CellHeight();
    QCOMPARE(f.v.LineStep(), ch);
    // A page is as many whole cells as fit in the 400-pixel height, at least one.
    QCOMPARE(f.v.PageStep(), std::max(1, 400 / ch) * ch);
    // Content width counts five columns plus one spacing before each and one after the last: 5 x
    // 100 + 6 x 10 = 560, narrower than the client.
    QCOMPARE(f.v.ContentWidth(), 5 * 100 + 6 * 10);
    QCOMPARE(f.v.ContentHeight(), 5 * f.v.ItemHeight() + 6 * 10);
    // The maximum vertical scroll is content height minus the 400-pixel client height.
    QCOMPARE(f.v.MaxScrollY(), f.v.ContentHeight() - 400);
    // Item 7 sits in row 1, column 2, so x = 10 + 2 x 110 = 230 and y = 10 plus one cell height.
    QCOMPARE(f.v.ItemRect(7), QRect(10 + 2 * 110, 10 + ch, 100, f.v.ItemHeight()));
  }

  // Vertical orientation fills columns top to bottom and scrolls sideways, here with 80-pixel icon
  // cells.
  void scrollRangeVerticalAndDetails() {
    Fixture f(300, 400);
    f.v.SetViewOrientation(TThumbViewOrientation::voVertical);
    f.v.SetViewStyle(Style::vsIcons);
    f.fill(23);
    // a = 400 - 80 - 10 = 310 > 80, 230, 150, 70: four rows.
    QCOMPARE(f.v.Rows(), 4);
    // 23 items in four rows need ceil(23 / 4) = 6 columns.
    QCOMPARE(f.v.Columns(), 6);
    QCOMPARE(f.v.LineStep(), 80);
    // The page step measures the 300-pixel width: 300 / 80 = 3 whole cells, or 240 pixels.
    QCOMPARE(f.v.PageStep(), 300 / 80 * 80);
    // 6 x 70 + 7 x 10 = 490 exceeds the 300-pixel client, so sideways scrolling is possible.
    QCOMPARE(f.v.ContentWidth(), 6 * 70 + 7 * 10);
    // Item 5 is in column 1, row 1, because each column holds four items: 5 = 1 x 4 + 1.
    QCOMPARE(f.v.ItemRect(5), QRect(10 + 80, 10 + 80, 70, 70));
    // ScrollTo(x, y) shifts item rectangles left by x, so ItemRect reports viewport coordinates.
    f.v.ScrollTo(30, 0);
    QCOMPARE(f.v.ItemRect(5).left(), 10 + 80 - 30);

    // Details ignore orientation: one column and one row per item, starting under the header with
    // no spacing.
    f.v.SetViewStyle(Style::vsDetails);
    f.fill(23);
    const int hh = f.v.HeaderHeight();
    QVERIFY(hh > 0);
    QCOMPARE(f.v.Columns(), 1);
    QCOMPARE(f.v.Rows(), 23);
    QCOMPARE(f.v.ContentWidth(), 600);
    QCOMPARE(f.v.ContentHeight(), 23 * f.textHeight() + hh);
    // Row 2 starts at the header height plus two text rows and spans the full 600-pixel width.
    QCOMPARE(f.v.ItemRect(2), QRect(0, hh + 2 * f.textHeight(), 600, f.textHeight()));
    // Rows 600 wide in a 300-pixel client leave 300 to scroll.
    QCOMPARE(f.v.MaxScrollX(), 300);
  }

  // Checks the item index and part that HitTest returns for each style, including pixels just
  // outside items. On a miss, part is set to kHitNone.
  void hitTestPerStyle() {
    Fixture f(600, 400);
    f.fill(23);
    const int th = f.textHeight();
    int part = -1;
    auto hit = [&](int x, int y) { return f.v.HitTest(x, y, &part); };
    // Thumbnails: S = 10, cells 110 wide.
    QCOMPARE(hit(10, 10), 0);
    QCOMPARE(part, kHitPicture);
    QCOMPARE(hit(9, 10), -1);  // left of S
    QCOMPARE(part, kHitNone);
    QCOMPARE(hit(110, 10), -1);  // in the spacing after item 0
    QCOMPARE(hit(120, 10), 1);
    // The picture part covers dy 0 through 100 inclusive and the label starts at dy 101, so the
    // boundary line belongs to the picture.
    QCOMPARE(hit(15, 10 + 100), 0);  // dy = 100: still the picture
    QCOMPARE(part, kHitPicture);
    QCOMPARE(hit(15, 10 + 101), 0);
    QCOMPARE(part, kHitLabel);
    // dy 100 + th is past the label, in the spacing below the item.
    QCOMPARE(hit(15, 10 + 100 + th), -1);  // the spacing below the item
    QCOMPARE(hit(590, 10), -1);            // right of the content
    const QRect last = f.v.ItemRect(22);
    QCOMPARE(hit(last.left() + 5, last.top() + 5), 22);
    QCOMPARE(hit(last.left() + 115, last.top() + 5), -1);  // where item 23 would be
    // A point far below the content returns -1 rather than snapping to a row.
    QCOMPARE(hit(15, 399 + 1000), -1);

    f.v.SetViewStyle(Style::vsTiles);
    f.fill(23);
    // In tiles, dx 0..55 of the first text line is picture and dx 56 onward is label. Below one
    // text height, dx 56 counts as picture again, so the label part is only th tall. The box ends
    // at dx 200.
    QCOMPARE(hit(10 + 56, 10), 0);
    QCOMPARE(part, kHitLabel);
    QCOMPARE(hit(10 + 55, 10), 0);
    QCOMPARE(part, kHitPicture);
    QCOMPARE(hit(10 + 56, 10 + th), 0);
    QCOMPARE(part, kHitPicture);
    QCOMPARE(hit(10 + 200, 10), -1);

    f.v.SetViewStyle(Style::vsIcons);
    f.fill(23);
    // Icons: dy up to 50 is picture and dy 51 onward is label.
    QCOMPARE(hit(15, 10 + 50), 0);
    QCOMPARE(part, kHitPicture);
    QCOMPARE(hit(15, 10 + 51), 0);
    QCOMPARE(part, kHitLabel);

    f.v.SetViewStyle(Style::vsLists);
    f.fill(23);
    // Lists: x up to 20 is the icon part and 21 onward the label. Rows start at y 0 because
    // spacing is 0.
    QCOMPARE(hit(20, 0), 0);
    QCOMPARE(part, kHitPicture);
    QCOMPARE(hit(21, 0), 0);
    QCOMPARE(part, kHitLabel);
    QCOMPARE(hit(140, 0), 1);           // no spacing: the next column starts at once
    QCOMPARE(hit(4 * 140 + 5, 0), -1);  // right of the four columns

    f.v.SetViewStyle(Style::vsDetails);
    f.fill(23);
    const int hh = f.v.HeaderHeight();
    // Details rows begin right under the header, and x 21 falls in the name label.
    QCOMPARE(hit(21, hh), 0);
    QCOMPARE(part, kHitLabel);
    // x 250 lies in the second header section, 200..300, and row 1 starts at hh + th.
    QCOMPARE(hit(250, hh + th), 1);
    QCOMPARE(part, kHitPicture);    // the "Size" column
    QCOMPARE(hit(21, hh - 1), -1);  // on the header
    QCOMPARE(hit(21, hh + 23 * th), -1);
  }

  // With five columns, item 21 is on the last row, 20..22. End goes to that row's last item and
  // Home to its first, leaving only the focused item selected. Ctrl+End and Ctrl+Home go to the
  // ends of the whole list. Up from item 0 stays put, and Down moves one row, +5.
  void homeAndEndInRows() {
    Fixture f(600, 400);
    f.fill(23);
    QCOMPARE(f.v.Columns(), 5);
    f.click(21);
    f.key(Qt::Key_End);
    QCOMPARE(f.v.FocusIndex(), 22);
    // Clicking 21 again resets focus after End before trying Home.
    f.click(21);
    f.key(Qt::Key_Home);
    QCOMPARE(f.v.FocusIndex(), 20);
    QCOMPARE(f.selected(), std::vector<int>{20});
    QCOMPARE(f.v.SelectedCount(), 1);
    f.key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.v.FocusIndex(), 22);
    f.key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(f.v.FocusIndex(), 0);
    f.key(Qt::Key_Up);
    QCOMPARE(f.v.FocusIndex(), 0);  // clamped
    f.key(Qt::Key_Down);
    QCOMPARE(f.v.FocusIndex(), 5);
  }

  // In vertical icons with four rows, Left and Right move by a column of 4 and Up and Down by one
  // item. Moves that would leave the list are dropped, not clamped to the last item. Home and End
  // act on the current column.
  void arrowsInColumns() {
    Fixture f(600, heightForRows(4, 80, 10));
    f.v.SetViewOrientation(TThumbViewOrientation::voVertical);
    f.v.SetViewStyle(Style::vsIcons);
    f.fill(23);
    QCOMPARE(f.v.Rows(), 4);
    f.click(4);
    f.key(Qt::Key_Left);
    QCOMPARE(f.v.FocusIndex(), 0);
    f.key(Qt::Key_Left);  // would be negative
    QCOMPARE(f.v.FocusIndex(), 0);
    f.click(21);  // the last column holds 20..22
    f.key(Qt::Key_Right);
    QCOMPARE(f.v.FocusIndex(), 21);
    f.click(19);  // 19 + 4 is past the end
    f.key(Qt::Key_Right);
    QCOMPARE(f.v.FocusIndex(), 19);
    f.key(Qt::Key_Down);
    QCOMPARE(f.v.FocusIndex(), 20);
    f.key(Qt::Key_End);  // the end of the column 20..22
    QCOMPARE(f.v.FocusIndex(), 22);
  }

  // Clicking 6 sets anchor and focus. Shift+Right to 7 and Shift+Down to 12 (7 + 5) select 6..12,
  // seven items. Two Shift+Up presses reach 2 (12 - 5 - 5), and the range flips to 2..6 around the
  // fixed anchor. Shift+click 9 then replaces it with 6..9 from the same anchor.
  void shiftArrowsExtendFromTheAnchor() {
    Fixture f(600, 400);
    f.fill(23);
    f.click(6);
    f.key(Qt::Key_Right, Qt::ShiftModifier);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.v.AnchorIndex(), 6);
    QCOMPARE(f.v.FocusIndex(), 12);
    QCOMPARE(f.v.SelectedCount(), 7);
    QCOMPARE(f.selected().front(), 6);
    QCOMPARE(f.selected().back(), 12);
    f.key(Qt::Key_Up, Qt::ShiftModifier);
    f.key(Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(f.v.FocusIndex(), 2);
    QCOMPARE(f.selected(), (std::vector<int>{2, 3, 4, 5, 6}));
    f.click(9, Qt::ShiftModifier);
    QCOMPARE(f.selected(), (std::vector<int>{6, 7, 8, 9}));
  }

  // Ctrl+click toggles one item. On the only selected item it deselects it, leaving nothing
  // selected but focus still on 3. Further ctrl-clicks add items without clearing, and focus
  // follows the last click.
  void ctrlClickOnTheOnlySelectedItem() {
    Fixture f;
    f.fill(10);
    f.click(3);
    QCOMPARE(f.v.SelectedCount(), 1);
    f.click(3, Qt::ControlModifier);
    QCOMPARE(f.v.SelectedCount(), 0);
    QVERIFY(f.selected().empty());
    QCOMPARE(f.v.FocusIndex(), 3);
    f.click(5, Qt::ControlModifier);
    f.click(7, Qt::ControlModifier);
    QCOMPARE(f.selected(), (std::vector<int>{5, 7}));
    QCOMPARE(f.v.FocusIndex(), 7);
  }

  // A plain click at (5, 5) falls in the spacing left of item 0's box at x 10. It clears focus and
  // selection, and OnHighlightChange reports an empty name after f02.txt.
  void clickBesideItemsSelectsNone() {
    Fixture f;
    f.fill(10);
    std::vector<std::string> highlights;
    f.v.OnHighlightChange = [&](TThumbView*, const std::string& name, bool) {
      highlights.push_back(name);
    };
    f.click(2);
    QTest::mouseClick(f.v.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.v.FocusIndex(), -1);
    QCOMPARE(f.v.SelectedCount(), 0);
    QCOMPARE(highlights, (std::vector<std::string>{"f02.txt", ""}));
  }

  // With two items selected, a press on a selected item's picture keeps the selection and marks a
  // drag as pending until release. A press on its label starts the in-place editor instead, with
  // no drag.
  void labelPressRenamesPicturePressDrags() {
    Fixture f;
    f.fill(10);
    f.click(2);
    f.click(3, Qt::ControlModifier);
    QCOMPARE(f.v.SelectedCount(), 2);
    // The picture of a selected item: a drag of the whole selection waits for the mouse.
    QTest::mousePress(f.v.viewport(), Qt::LeftButton, {},
                      f.v.ItemRect(2).topLeft() + QPoint(50, 50));
    QVERIFY(f.v.DragPending());
    QVERIFY(!f.v.InplaceEditor()->Editing());
    QCOMPARE(f.v.SelectedCount(), 2);
    // The caller owns the returned mime data. It carries one local file URL per selected item, the
    // first for f02.txt.
    std::unique_ptr<QMimeData> data(f.v.SelectionMimeData());
    QCOMPARE(data->urls().size(), 2);
    QVERIFY(data->urls()[0].toLocalFile().endsWith("/f02.txt"));
    QTest::mouseRelease(f.v.viewport(), Qt::LeftButton, {},
                        f.v.ItemRect(2).topLeft() + QPoint(50, 50));
    QVERIFY(!f.v.DragPending());
    // Its label: renaming starts and nothing else.
    const QPoint label = f.v.ItemRect(2).topLeft() + QPoint(50, 100 + 5);
    QTest::mousePress(f.v.viewport(), Qt::LeftButton, {}, label);
    QVERIFY(f.v.InplaceEditor()->Editing());
    QVERIFY(!f.v.DragPending());
    QCOMPARE(f.v.EditIndex(), 2);
    // The editor covers the label: 102 pixels below the item top, 100 wide and one text height
    // tall.
    QCOMPARE(f.v.InplaceEditor()->geometry(),
             QRect(f.v.ItemRect(2).left(), f.v.ItemRect(2).top() + 102, 100, f.textHeight()));
    QCOMPARE(f.v.InplaceEditor()->Edit()->text(), QString("f02.txt"));
  }

  // OnEdited fires only when the committed text differs from the old name, case included. The item
  // then takes whatever to holds after the callback, so the owner can refuse a rename by restoring
  // from.
  void renameReportsOnlyRealChanges() {
    Fixture f;
    f.fill(3);
    int reports = 0;
    std::string expectedFrom = "f01.txt";
    f.v.OnEdited = [&](TThumbView*, const std::string& from, std::string& to, bool dir) {
      ++reports;
      QCOMPARE(from, expectedFrom);
      QVERIFY(!dir);
      if (to == "taken.txt") to = from;  // the owner gives the old name back on failure
    };
    f.click(1);
    auto rename = [&](const QString& text) {
      // Each rename starts the editor on the focused item 1 and commits with Return.
      f.v.StartRename();
      f.v.InplaceEditor()->Edit()->setText(text);
      QTest::keyClick(f.v.InplaceEditor()->Edit(), Qt::Key_Return);
    };
    rename("f01.txt");
    QCOMPARE(reports, 0);
    QCOMPARE(f.v.Items(1).Name, std::string("f01.txt"));
    rename("taken.txt");
    QCOMPARE(reports, 1);
    QCOMPARE(f.v.Items(1).Name, std::string("f01.txt"));
    f.v.StartRename();
    QTest::keyClick(f.v.InplaceEditor()->Edit(), Qt::Key_End);
    // The editor drops the typed characters / : * ? " < > | and \, so only a, b, c and d are
    // appended.
    QTest::keyClicks(f.v.InplaceEditor()->Edit(), "a/b:c*?\"<>|\\d");
    QCOMPARE(f.v.InplaceEditor()->Edit()->text(), QString("f01.txtabcd"));
    QTest::keyClick(f.v.InplaceEditor()->Edit(), Qt::Key_Escape);  // cancelled
    QCOMPARE(reports, 1);
    rename("new.txt");
    QCOMPARE(reports, 2);
    QCOMPARE(f.v.Items(1).Name, std::string("new.txt"));
    // A committed edit hides the editor.
    QVERIFY(!f.v.InplaceEditor()->isVisible());
    expectedFrom = "new.txt";
    rename("New.txt");  // names are case-sensitive: another name
    QCOMPARE(reports, 3);
    QCOMPARE(f.v.Items(1).Name, std::string("New.txt"));
  }

  // ShortenKeepingExtension trims the base name and puts ... before the extension so the text fits
  // under the width. A name that already fits comes back unchanged.
  void thumbnailLabelKeepsItsExtension() {
    TThumbView v;
    const QFontMetrics fm(v.font());
    const QString name = "holiday_in_the_mountains.jpg";
    const QString text = TThumbView::ShortenKeepingExtension(name, fm, 100);
    QVERIFY(text.startsWith("holi"));
    QVERIFY(text.endsWith("...jpg"));
    QVERIFY(fm.horizontalAdvance(text) < 100);
    QVERIFY(text.size() < name.size());
    QCOMPARE(TThumbView::ShortenKeepingExtension("a.jpg", fm, 100), QString("a.jpg"));
    // Even the extension alone too wide: the base ends empty.
    QCOMPARE(TThumbView::ShortenKeepingExtension("ab.verylongextension", fm, 5),
             QString("...verylongextension"));
    // ShortenWithEllipsis cuts from the end, so the extension is lost and the text ends with ...
    const QString icon = TThumbView::ShortenWithEllipsis("a_rather_long_file_name.png", fm, 70);
    QVERIFY(icon.endsWith("..."));
    QVERIFY(fm.horizontalAdvance(icon) < 70);
  }

  // Pins SizeText's units: plain bytes up to 1,024, whole KB up to 1,024 KB, then MB and GB with
  // two decimals. Each unit holds values up to and including 1,024 of itself, so the next unit
  // starts one byte later. KB rounds, so 1536 bytes (1.5 KB) shows as 2 KB. GB is the largest
  // unit, so 5 << 40 bytes reads 5,120.00 GB.
  void sizeTexts() {
    const struct {
      uint64_t bytes;
      const char* text;
    } rows[] = {{0, "None"},
                {1, "1"},
                {1024, "1,024"},
                {1025, "1 KB"},
                {1536, "2 KB"},
                {1048576, "1,024 KB"},
                {1048577, "1.00 MB"},
                {1073741824, "1,024.00 MB"},
                {1073741825, "1.00 GB"},
                {5368709120ULL, "5.00 GB"},
                {5ULL << 40, "5,120.00 GB"}};
    for (const auto& r : rows) QCOMPARE(SizeText(r.bytes, ".", ","), std::string(r.text));
    // The second argument is the decimal mark and the third the thousands separator, as these
    // swapped calls show.
    QCOMPARE(SizeText(5368709120ULL, ",", "."), std::string("5,00 GB"));
    QCOMPARE(SizeText(1073741824, ",", "."), std::string("1.024,00 MB"));
  }

  // Folders, the parent entry and names without an extension get fixed texts without filling the
  // cache. An extension is cached under its lower-case form with a leading dot, so a.JPG and b.jpg
  // share one entry and the size becomes 2. An unregistered extension reads as its upper-case form
  // plus File.
  void typeTexts() {
    TTypeNameCache cache;
    QCOMPARE(cache.TypeText("..", true), std::string("Parent Folder"));
    QCOMPARE(cache.TypeText("Photos", true), std::string("File Folder"));
    QCOMPARE(cache.TypeText("README", false), std::string("Unknown Type"));
    QCOMPARE(cache.Size(), std::size_t(0));
    QCOMPARE(cache.TypeText("x.qqqzz", false), std::string("QQQZZ File"));
    QVERIFY(cache.Contains(".qqqzz"));
    const std::string jpeg = cache.TypeText("a.JPG", false);
    QVERIFY(!jpeg.empty());
    QVERIFY(cache.Contains(".jpg"));
    QCOMPARE(cache.TypeText("b.jpg", false), jpeg);
    QCOMPARE(cache.Size(), std::size_t(2));
  }

  // DateText formats local time as month/day/year with a 12-hour clock. Hour 13 shows as 01:05 PM
  // and hour 0 as 12:05 AM.
  void dateTextAndContrast() {
    std::tm tm{};
    tm.tm_year = 2007 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 4;
    tm.tm_hour = 13;
    tm.tm_min = 5;
    // -1 lets mktime work out daylight saving itself, keeping the local hour as set.
    tm.tm_isdst = -1;
    QCOMPARE(DateText(std::mktime(&tm)), std::string("03/04/2007 01:05 PM"));
    tm.tm_hour = 0;
    QCOMPARE(DateText(std::mktime(&tm)), std::string("03/04/2007 12:05 AM"));
    // ContrastColor returns black on light colours and white on dark ones, as yellow and dark blue
    // show.
    QCOMPARE(ContrastColor(Qt::yellow), QColor(Qt::black));
    QCOMPARE(ContrastColor(QColor(0, 0, 200)), QColor(Qt::white));
    QCOMPARE(ContrastColor(QColor(128, 128, 128)), QColor(Qt::black));  // 128 > 127.5
    QCOMPARE(ContrastColor(QColor(127, 127, 127)), QColor(Qt::white));
  }

  // Clicking the current sort section flips its order, shown by arrow 1. Clicking another section
  // sorts by it ascending and moves the arrow there. SetSortOrder updates the arrow too.
  void headerClickFlipsTheOrder() {
    Fixture f;
    f.v.SetViewStyle(Style::vsDetails);
    QHeaderView* h = f.v.Header();
    auto clickSection = [&](int s) {
      QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                        QPoint(h->sectionViewportPosition(s) + 10, h->height() / 2));
    };
    clickSection(0);
    QCOMPARE(f.v.SortType(), TThumbSortType::stName);
    QCOMPARE(f.v.SortOrder(), TThumbSortOrder::soDescending);
    QCOMPARE(f.v.HeaderArrow(0), 1);
    clickSection(1);
    QCOMPARE(f.v.SortType(), TThumbSortType::stSize);
    QCOMPARE(f.v.SortOrder(), TThumbSortOrder::soAscending);
    QCOMPARE(f.v.HeaderArrow(0), -1);
    QCOMPARE(f.v.HeaderArrow(1), 0);
    f.v.SetSortOrder(TThumbSortOrder::soDescending);
    QCOMPARE(f.v.HeaderArrow(1), 1);
    // Resizing a column closes the editor and widens the rows.
    f.fill(3);
    f.click(1);
    f.v.StartRename();
    QVERIFY(f.v.InplaceEditor()->Editing());
    h->resizeSection(0, 250);
    QVERIFY(!f.v.InplaceEditor()->Editing());
    // Widening section 0 from 200 to 250 makes each row the new section sum, 650.
    QCOMPARE(f.v.ItemWidth(), 650);
    QCOMPARE(f.v.ContentWidth(), 650);
  }

  // For thumbnails and details, an empty view paints only the background colour below the header,
  // sampled every 7 pixels. Navigation keys neither set focus nor report highlights.
  void emptyViewPaintsBackgroundAndIgnoresKeys() {
    for (Style style : {Style::vsThumbnails, Style::vsDetails}) {
      Fixture f(300, 200);
      f.v.SetViewStyle(style);
      f.v.SetColor(Qt::green);
      int highlights = 0;
      f.v.OnHighlightChange = [&](TThumbView*, const std::string&, bool) { ++highlights; };
      const QImage shot = f.v.viewport()->grab().toImage();
      // Sampling starts one pixel below HeaderHeight so the details header is skipped.
      for (int y = f.v.HeaderHeight() + 1; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
          QCOMPARE(QColor(shot.pixel(x, y)), QColor(Qt::green));
      for (Qt::Key k : {Qt::Key_Down, Qt::Key_End, Qt::Key_Return, Qt::Key_Right}) f.key(k);
      QCOMPARE(f.v.FocusIndex(), -1);
      QCOMPARE(highlights, 0);
    }
  }

  // SetColor sets the client background and BackColor the picture box, so only item boxes show
  // blue while the spacing and the area past the last item stay green. Focusing item 1 draws the
  // red highlight at its left edge and fills the picture box with SelectColor.
  void paintsOnlyBackgroundBesideItems() {
    Fixture f(600, 400);
    f.v.SetColor(Qt::green);
    f.v.BackColor = Qt::blue;
    f.fill(7);
    const QImage shot = f.v.viewport()->grab().toImage();
    const QRect r = f.v.ItemRect(1);
    QCOMPARE(QColor(shot.pixel(r.left() + 50, r.top() + 50)), QColor(Qt::blue));  // picture box
    QCOMPARE(QColor(shot.pixel(r.left() - 5, r.top() + 50)), QColor(Qt::green));  // spacing
    const QRect after = f.v.ItemRect(6);
    // 60 pixels right of item 6, the last of seven, is empty client area.
    QCOMPARE(QColor(shot.pixel(after.right() + 60, after.top() + 50)), QColor(Qt::green));
    // The bottom-right corner of the client lies beyond all rows.
    QCOMPARE(QColor(shot.pixel(595, 395)), QColor(Qt::green));
    f.click(1);
    const QImage focused = f.v.viewport()->grab().toImage();
    QCOMPARE(QColor(focused.pixel(r.left() + 1, r.top() + 50)), QColor(Qt::red));
    QCOMPARE(QColor(focused.pixel(r.left() + 50, r.top() + 50)), f.v.SelectColor);
  }

  // A right click on an item selects just that item and opens ItemPopUp. A right click on empty
  // space clears the selection and opens ClientPopUp. ItemPopUp becomes null once its menu is
  // deleted, and a later right click then only moves focus.
  void popUpMenusAndTheirLifetime() {
    Fixture f;
    f.fill(3);
    auto* item = new QMenu(&f.v);
    auto* client = new QMenu(&f.v);
    f.v.ItemPopUp = item;
    f.v.ClientPopUp = client;
    f.click(1, Qt::NoModifier, {5, 5}, Qt::RightButton);
    QTRY_VERIFY(item->isVisible());
    QCOMPARE(f.selected(), std::vector<int>{1});
    item->hide();
    QTest::mouseClick(f.v.viewport(), Qt::RightButton, {}, QPoint(500, 300));
    QTRY_VERIFY(client->isVisible());
    QVERIFY(!item->isVisible());
    QCOMPARE(f.v.SelectedCount(), 0);
    client->hide();
    delete item;
    QVERIFY(f.v.ItemPopUp.isNull());
    f.click(1, Qt::NoModifier, {5, 5}, Qt::RightButton);  // no menu, no harm
    QCOMPARE(f.v.FocusIndex(), 1);
  }

  // SelectRange accepts its ends in either order (4, 2 gives 2..4) and replaces the previous
  // selection. SelectByName matches only the file-name part of a path, case-sensitively, and
  // selects and focuses that item alone. No match leaves nothing selected. SelectNone also clears
  // focus.
  void selectionOperations() {
    Fixture f;
    f.fill(6);
    f.v.SelectAll();
    QCOMPARE(f.v.SelectedCount(), 6);
    f.v.SelectRange(4, 2);
    QCOMPARE(f.selected(), (std::vector<int>{2, 3, 4}));
    QCOMPARE(f.v.SelectedCount(), 3);
    f.v.InvertSelection();
    QCOMPARE(f.selected(), (std::vector<int>{0, 1, 5}));
    QCOMPARE(f.v.SelectedCount(), 3);
    f.v.SelectByName("/any/where/F04.TXT");  // names are case-sensitive
    QCOMPARE(f.v.SelectedCount(), 0);
    f.v.SelectByName("/any/where/f04.txt");
    QCOMPARE(f.selected(), std::vector<int>{4});
    QCOMPARE(f.v.FocusIndex(), 4);
    f.v.SelectByName("/nothing.txt");
    QCOMPARE(f.v.SelectedCount(), 0);
    f.v.SelectAll();
    f.v.SelectNone();
    QCOMPARE(f.v.SelectedCount(), 0);
    QCOMPARE(f.v.FocusIndex(), -1);
  }
  // Two names differing only in case both stay listed, and each lookup picks its own.
  void selectByNameTellsCaseApart() {
    Fixture f;
    f.v.ListingStep({{"a.jpg", 1, false}, {"A.jpg", 1, false}});
    f.v.SelectByName("/p/A.jpg");
    QCOMPARE(f.selected(), std::vector<int>{1});
    f.v.SelectByName("/p/a.jpg");
    QCOMPARE(f.selected(), std::vector<int>{0});
  }
  // Scanning makePhotos lists the parent entry and the folder before the pictures. bad.jpg is
  // dropped because invalid files are hidden by default, and notes.qqqzz because other files are
  // hidden. Progress begins and ends once and reports percentages in steps of 20.
  void scanListsBuildsAndDropsInvalidEntries() {
    const fs::path dir = makePhotos();
    Fixture f;
    int begins = 0, ends = 0;
    std::vector<int> progress;
    f.v.OnProgressBegin = [&](TThumbView*) { ++begins; };
    f.v.OnProgressEnd = [&](TThumbView*) { ++ends; };
    f.v.OnProgress = [&](TThumbView*, int p) { progress.push_back(p); };
    scan(f.v, dir);
    QCOMPARE(names(f.v), (std::vector<std::string>{"..", "sub", "a.bmp", "b.bmp"}));
    QCOMPARE(begins, 1);
    QCOMPARE(ends, 1);
    QCOMPARE(progress, (std::vector<int>{0, 20, 40, 60, 80}));  // five entries before the end
    // Folder entries get an icon index, while pictures get none and carry a thumbnail instead.
    QVERIFY(f.v.Items(0).IsDirectory && f.v.Items(1).IsDirectory);
    QVERIFY(f.v.Items(0).IconIndex >= 0);
    QVERIFY(f.v.Items(1).IconIndex >= 0);
    const TThumbItem& a = f.v.Items(2);
    QCOMPARE(a.IconIndex, -1);
    QVERIFY(a.HasImage && a.Thumbnail);
    // 400x300 scales to fit 100 wide, keeping its ratio: 100 x 75.
    QCOMPARE(QSize(a.Thumbnail->Width(), a.Thumbnail->Height()), QSize(100, 75));
    const TThumbItem& b = f.v.Items(3);
    QCOMPARE(QSize(b.Thumbnail->Width(), b.Thumbnail->Height()), QSize(40, 30));  // not enlarged
    QVERIFY(a.TypeText.empty());  // texts only in tiles and details

    // The store answers the next visit: a picture damaged under the same age still shows.
    const auto age = fs::last_write_time(dir / "a.bmp");
    // Overwriting the file and then restoring its write time keeps the stored thumbnail matching,
    // so the second view still shows a 100-wide picture.
    test::writeFile("Photos/a.bmp", "damaged");
    fs::last_write_time(dir / "a.bmp", age);
    TThumbView again;
    scan(again, dir);
    QCOMPARE(names(again), names(f.v));
    QVERIFY(again.Items(2).HasImage);
    QCOMPARE(again.Items(2).Thumbnail->Width(), 100);
  }

  // With invalid files shown and directories hidden, bad.jpg stays last and reports Invalid(). m =
  // 100 / 6 = 16, so the red pixel is sampled 26 pixels in from the item's top-left.
  void invalidEntriesStayWhenShown() {
    const fs::path dir = makePhotos();
    Fixture f;
    f.v.SetShowInvalidFiles(true);
    f.v.SetShowDirectories(false);
    scan(f.v, dir);
    QCOMPARE(names(f.v), (std::vector<std::string>{"a.bmp", "b.bmp", "bad.jpg"}));
    QVERIFY(f.v.Items(2).Invalid());
    const QImage shot = f.v.viewport()->grab().toImage();
    const QRect r = f.v.ItemRect(2);
    const int m = 100 / 6;
    QCOMPARE(QColor(shot.pixel(r.left() + m + 10, r.top() + m + 10)), QColor(Qt::red));
  }

  // Tiles fill type, size and date texts during the scan. The parent entry gets no date and
  // folders no size. A date text is 19 characters, the MM/DD/YYYY hh:mm AM shape DateText gives.
  // In tiles, a.bmp's picture fits 48 wide: 48 x 36.
  void tilesAndDetailsGetTexts() {
    const fs::path dir = makePhotos();
    Fixture f;
    f.v.SetViewStyle(Style::vsTiles);
    f.v.SetShowOtherFiles(true);
    scan(f.v, dir);
    QCOMPARE(names(f.v), (std::vector<std::string>{"..", "sub", "a.bmp", "b.bmp", "notes.qqqzz"}));
    QCOMPARE(f.v.Items(0).TypeText, std::string("Parent Folder"));
    QVERIFY(f.v.Items(0).DateText.empty());
    QCOMPARE(f.v.Items(1).TypeText, std::string("File Folder"));
    QVERIFY(f.v.Items(1).SizeText.empty());
    QCOMPARE(f.v.Items(1).DateText.size(), std::size_t(19));
    const TThumbItem& a = f.v.Items(2);
    QCOMPARE(a.SizeText, SizeText(fs::file_size(dir / "a.bmp")));
    QCOMPARE(QSize(a.Thumbnail->Width(), a.Thumbnail->Height()), QSize(48, 36));
    QCOMPARE(f.v.Items(4).TypeText, std::string("QQQZZ File"));
    QVERIFY(f.v.Items(4).IconIndex >= 0);  // other files show their icon

    // Switching to details starts another pass that the test waits for; pictures then carry icons
    // and keep their type text.
    f.v.SetViewStyle(Style::vsDetails);
    QTRY_VERIFY_WITH_TIMEOUT(f.v.ScanComplete(), 30000);
    QCOMPARE(f.v.Items(2).TypeText, a.TypeText);
    QVERIFY(f.v.Items(2).IconIndex >= 0);  // icons, no thumbnails
  }

  // Double-clicking the parent entry moves to the parent folder at once, fires OnChange, clears
  // focus and selection, and starts a new scan. Return on a folder opens it too.
  void doubleClickOnParentShowsTheParent() {
    const fs::path photos = test::home() / "Photos";
    fs::create_directories(photos / "2007");
    Fixture f;
    int changes = 0;
    f.v.OnChange = [&](TThumbView*) { ++changes; };
    scan(f.v, photos / "2007");
    QCOMPARE(names(f.v), std::vector<std::string>{".."});
    // A click first, because Qt Test sends a double click without the press that would come before
    // it.
    f.click(0);
    QTest::mouseDClick(f.v.viewport(), Qt::LeftButton, {},
                       f.v.ItemRect(0).topLeft() + QPoint(5, 5));
    QCOMPARE(f.v.FolderPath(), photos.string());
    QCOMPARE(changes, 1);
    QCOMPARE(f.v.FocusIndex(), -1);
    QCOMPARE(f.v.SelectedCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(f.v.ScanComplete(), 30000);
    QCOMPARE(names(f.v), (std::vector<std::string>{"..", "2007"}));
    // Enter on a folder opens it as well.
    f.click(1);
    f.key(Qt::Key_Return);
    QCOMPARE(f.v.FolderPath(), (photos / "2007").string());
    QCOMPARE(changes, 2);
    // The root has no parent entry.
    f.v.SetShowOtherFiles(false);
    scan(f.v, "/");
    // The root may list nothing, so the check also accepts zero items.
    QVERIFY(!f.v.ItemCount() || f.v.Items(0).Name != "..");
  }

  // Double-clicking a file reports its index through OnItemDblClick and stays in the same folder.
  void doubleClickOnFileReportsItsIndex() {
    const fs::path dir = makePhotos();
    Fixture f;
    f.v.SetShowDirectories(false);
    int opened = -1;
    f.v.OnItemDblClick = [&](TThumbView*, int index) { opened = index; };
    scan(f.v, dir);
    f.click(1);  // Qt Test sends the double click alone; a real one follows a click
    QTest::mouseDClick(f.v.viewport(), Qt::LeftButton, {},
                       f.v.ItemRect(1).topLeft() + QPoint(5, 5));
    QCOMPARE(opened, 1);
    QCOMPARE(f.v.FolderPath(), dir.string());
    // The press that came with the double click was consumed; the next one counts.
    f.click(0);
    QCOMPARE(f.v.FocusIndex(), 0);
  }

  // SelectAfterScan names the item to focus and select when the scan ends, and the pending name is
  // cleared once used. RemoveMissingItems drops entries whose files are gone. Focus and anchor
  // follow a.bmp to its new index 1, which is reported through OnHighlightChange.
  void removeMissingItemsAndPendingSelection() {
    const fs::path dir = makePhotos();
    Fixture f;
    f.v.SelectAfterScan("b.bmp");
    scan(f.v, dir);
    QCOMPARE(f.v.FocusIndex(), 3);
    QCOMPARE(f.v.SelectedCount(), 1);
    QVERIFY(f.v.PendingSelection().empty());
    fs::remove(dir / "b.bmp");
    fs::remove(dir / "sub");
    std::string highlighted = "-";
    f.v.OnHighlightChange = [&](TThumbView*, const std::string& n, bool) { highlighted = n; };
    f.v.RemoveMissingItems();
    QCOMPARE(names(f.v), (std::vector<std::string>{"..", "a.bmp"}));
    QCOMPARE(f.v.FocusIndex(), 1);
    QCOMPARE(f.v.AnchorIndex(), 1);
    QVERIFY(f.v.Items(1).Selected);
    QCOMPARE(f.v.SelectedCount(), 1);
    QCOMPARE(highlighted, std::string("a.bmp"));
    // Showing the same folder again selects a pending name at once.
    f.v.SelectAfterScan("..");
    f.v.ShowFolder(dir.string());
    QCOMPARE(f.v.FocusIndex(), 0);
    QVERIFY(f.v.ScanComplete());
  }

  // Removing a file between two build steps must not skip or repeat building the others. The first
  // OnProgress queues a zero-delay timer that deletes p1.bmp and calls RemoveMissingItems while
  // the scan continues.
  void entryRemovedDuringTheScanIsLeftAlone() {
    const fs::path dir = test::home() / "Many";
    for (int i = 0; i < 6; ++i) writeBmp(dir / ("p" + std::to_string(i) + ".bmp"), 60, 40);
    Fixture f;
    f.v.SetShowDirectories(false);
    bool removed = false;
    f.v.OnProgress = [&](TThumbView* v, int) {
      // Only the first progress report schedules the removal.
      if (removed) return;
      removed = true;
      // A file operation between two build steps.
      QTimer::singleShot(0, v, [v, dir] {
        fs::remove(dir / "p1.bmp");
        v->RemoveMissingItems();
      });
    };
    scan(f.v, dir);
    QCOMPARE(names(f.v),
             (std::vector<std::string>{"p0.bmp", "p2.bmp", "p3.bmp", "p4.bmp", "p5.bmp"}));
    // The entries after the removed one moved up, and each was still built.
    for (int i = 0; i < f.v.ItemCount(); ++i)
      QVERIFY2(f.v.Items(i).Thumbnail, names(f.v)[i].c_str());
  }

  // Scrolled to the end as soon as the listing arrives: the visible entries are built before
  // those above them, then the scan goes on with the rest, each entry once.
  void visibleEntriesAreBuiltFirst() {
    // Eighty text files named t100..t179, whose three-digit numbers keep name order equal to
    // numeric order.
    for (int i = 0; i < 80; ++i) test::writeFile("Long/t" + std::to_string(100 + i) + ".txt", "x");
    Fixture f;
    f.v.SetShowDirectories(false);
    std::vector<int> order;
    std::vector<char> seen;
    std::vector<int> progress;
    // When progress begins, the view scrolls far past the end to settle at the bottom, and the
    // repaint lays out the visible range before building goes on.
    f.v.OnProgressBegin = [&](TThumbView* v) {
      seen.assign(v->ItemCount(), 0);
      v->ScrollTo(0, 1 << 20);
      v->viewport()->repaint();
    };
    // Each progress report records which items gained an icon since the last report, giving the
    // order the entries were built in.
    f.v.OnProgress = [&](TThumbView* v, int percent) {
      progress.push_back(percent);
      for (int i = 0; i < v->ItemCount(); ++i)
        if (v->Items(i).IconIndex >= 0 && !seen[i]) seen[i] = 1, order.push_back(i);
    };
    scan(f.v, test::home() / "Long");
    QCOMPARE(f.v.ItemCount(), 80);
    QCOMPARE(int(order.size()), 80);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    std::vector<int> visible;
    for (int i = 0; i < 80; ++i)
      if (f.v.ItemRect(i).intersects(f.v.viewport()->rect())) visible.push_back(i);
    // The visible items are the last rows, with indices above 40.
    QVERIFY(!visible.empty() && visible.front() > 40);
    const auto position = [&](int i) {
      return std::find(order.begin(), order.end(), i) - order.begin();
    };
    // Every visible item was built before every item above the visible ones.
    for (int i : visible)
      for (int above = 0; above < visible.front(); ++above) QVERIFY(position(i) < position(above));
    std::vector<int> above;
    for (int i : order)
      if (i < visible.front()) above.push_back(i);
    // The items above the visible range were then built in ascending order.
    QVERIFY(std::is_sorted(above.begin(), above.end()));
  }

  // The appearance settings change the size and reload the same folder: the new size is made
  // and stored, not the old size's thumbnails shown again.
  void sizeChangeThenReloadMakesTheNewSize() {
    const fs::path dir = makePhotos();
    Fixture f;
    f.v.SetShowDirectories(false);
    scan(f.v, dir);
    QCOMPARE(f.v.Items(0).Thumbnail->Width(), 100);
    f.v.SetThumbWidth(60);
    f.v.SetThumbHeight(60);
    f.v.Reload();
    QTRY_VERIFY_WITH_TIMEOUT(f.v.ScanComplete(), 30000);
    QCOMPARE(QSize(f.v.Items(0).Thumbnail->Width(), f.v.Items(0).Thumbnail->Height()),
             QSize(60, 45));
    QCOMPARE(f.v.Store().CurrentWidth(), 60);
    // The next visit with that size finds them in the store.
    const auto age = fs::last_write_time(dir / "a.bmp");
    test::writeFile("Photos/a.bmp", "damaged, same age");
    fs::last_write_time(dir / "a.bmp", age);
    // A second view at the same size reads a.bmp from the store despite the damaged contents,
    // because its write time is unchanged.
    TThumbView again;
    again.SetShowDirectories(false);
    again.SetThumbWidth(60);
    again.SetThumbHeight(60);
    scan(again, dir);
    QVERIFY(again.Items(0).HasImage);
    QCOMPARE(again.Items(0).Thumbnail->Width(), 60);
  }

  // A file changed after the listing found its name in the store: the build step sends it to
  // the decoding threads and shows the new picture.
  void touchedFileShowsItsNewPicture() {
    const fs::path dir = makePhotos();
    Fixture f;
    f.v.SetShowDirectories(false);
    scan(f.v, dir);
    QCOMPARE(f.v.Items(0).Thumbnail->Width(), 100);
    writeBmp(dir / "a.bmp", 200, 400);
    // Pushing the write time an hour ahead makes the stored entry out of date even if the rewrite
    // kept the same timestamp.
    fs::last_write_time(dir / "a.bmp", fs::last_write_time(dir / "a.bmp") + std::chrono::hours(1));
    f.v.Reload();
    QTRY_VERIFY_WITH_TIMEOUT(f.v.ScanComplete(), 30000);
    QCOMPARE(names(f.v), (std::vector<std::string>{"a.bmp", "b.bmp"}));
    // 200 x 400 fits the 100 box by height: 50 x 100.
    QCOMPARE(QSize(f.v.Items(0).Thumbnail->Width(), f.v.Items(0).Thumbnail->Height()),
             QSize(50, 100));
  }

  // Showing a second folder before the first scan ends abandons the first. Only Two's items
  // appear, and OnProgressEnd fires once, checked again after a 50 ms wait for late callbacks.
  // Reload rescans the current folder and ends once more.
  void newFolderAbandonsTheOldScan() {
    const fs::path one = makePhotos();
    const fs::path two = test::home() / "Two";
    writeBmp(two / "z.bmp", 10, 10);
    Fixture f;
    int ends = 0;
    f.v.OnProgressEnd = [&](TThumbView*) { ++ends; };
    f.v.ShowFolder(one.string());
    f.v.ShowFolder(two.string());
    QTRY_VERIFY_WITH_TIMEOUT(f.v.ScanComplete(), 30000);
    QCOMPARE(names(f.v), (std::vector<std::string>{"..", "z.bmp"}));
    QTest::qWait(50);
    QCOMPARE(ends, 1);
    f.v.Reload();
    QVERIFY(!f.v.ScanComplete());
    QTRY_VERIFY_WITH_TIMEOUT(f.v.ScanComplete(), 30000);
    QCOMPARE(f.v.FolderPath(), two.string());
    QCOMPARE(ends, 2);
  }
  // A look at each style: with PIXOLET_SHOTS_DIR set, the corpus JPEGs are shown and every style
  // is saved as a PNG there.
  void shotsOfEachStyle() {
    const char* out = std::getenv("PIXOLET_SHOTS_DIR");
    const fs::path corpus = test::CorpusDir() / "jpeg";
    // Skipped unless the output variable is set and the corpus jpeg folder exists.
    if (!out || !fs::exists(corpus)) QSKIP("set PIXOLET_SHOTS_DIR to look at the styles");
    const fs::path dir = test::home() / "Shots";
    fs::create_directories(dir / "Holidays");
    for (const auto& e : fs::directory_iterator(corpus))
      fs::copy_file(e.path(), dir / e.path().filename());
    test::writeFile("Shots/readme.txt", "text");
    Fixture f(760, 520);
    f.v.SetShowScrollBars(true);
    f.v.SetShowInvalidFiles(true);
    const struct {
      Style style;
      TThumbViewOrientation orientation;
      const char* name;
    } looks[] = {{Style::vsThumbnails, TThumbViewOrientation::voHorizontal, "thumbnails"},
                 {Style::vsTiles, TThumbViewOrientation::voHorizontal, "tiles"},
                 {Style::vsIcons, TThumbViewOrientation::voHorizontal, "icons"},
                 {Style::vsLists, TThumbViewOrientation::voVertical, "list"},
                 {Style::vsDetails, TThumbViewOrientation::voHorizontal, "details"}};
    scan(f.v, dir);
    // Each look sets orientation and style, waits for any rebuild, and selects items 2 and 4 to
    // show selection painting. It then saves a grab of the whole widget, scroll bars included.
    for (const auto& look : looks) {
      f.v.SetViewOrientation(look.orientation);
      f.v.SetViewStyle(look.style);
      QTRY_VERIFY_WITH_TIMEOUT(f.v.ScanComplete(), 60000);
      f.click(2);
      f.click(4, Qt::ControlModifier);
      QVERIFY(f.v.grab().save(QString("%1/thumbview-%2.png").arg(out, look.name)));
    }
  }
};

// QTEST_MAIN supplies main with the application object that widgets need. The moc include is
// required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(ThumbViewTest)
#include "ThumbViewTest.moc"
