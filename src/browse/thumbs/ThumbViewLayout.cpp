// Geometry of the thumbnail view: item and cell sizes per style, the scroll range, item
// rectangles, hit tests and scrolling an item into view.
#include <QHeaderView>
#include <QResizeEvent>
#include <algorithm>

#include "browse/thumbs/InplaceEdit.h"
#include "browse/thumbs/ThumbView.h"
#include "platform/shell/ShellIcons.h"

namespace pixolet {

// Lists and details pack items with no spacing; the other styles put spacing_ around each cell.
int TThumbView::StyleSpacing() const {
  return viewStyle_ == TThumbViewStyle::vsLists || viewStyle_ == TThumbViewStyle::vsDetails
             ? 0
             : spacing_;
}

int TThumbView::HeaderHeight() const {
  return viewStyle_ == TThumbViewStyle::vsDetails ? header_->sizeHint().height() : 0;
}

int TThumbView::ColumnWidth(int section) const {
  return header_->sectionSize(section);
}

// Sums the widths of the sections before it: with widths 200, 80, 100 and 120, ColumnLeft(3) is
// 380 and ColumnLeft(4), the width of a details row, is 500.
int TThumbView::ColumnLeft(int section) const {
  int left = 0;
  for (int i = 0; i < section; ++i) left += ColumnWidth(i);
  return left;
}

int TThumbView::NameColumnWidth() const {
  return ColumnWidth(0);
}

void TThumbView::UpdateLayout() {
  // Each style fixes the item size; thumbnails add a text line under the picture, and only
  // thumbnails and tiles rebuild the mark for items without a picture.
  textHeight_ = QFontMetrics(font()).height() + 4;
  switch (viewStyle_) {
    case TThumbViewStyle::vsThumbnails:
      itemWidth_ = thumbWidth_;
      itemHeight_ = thumbHeight_ + textHeight_;
      RebuildInvalidMark(thumbWidth_, thumbHeight_);
      break;
    case TThumbViewStyle::vsTiles:
      itemWidth_ = 200;
      itemHeight_ = 48;
      RebuildInvalidMark(48, 48);
      break;
    case TThumbViewStyle::vsIcons:
      itemWidth_ = itemHeight_ = 70;
      break;
    case TThumbViewStyle::vsLists:
      itemWidth_ = 140;
      itemHeight_ = textHeight_;
      break;
    case TThumbViewStyle::vsDetails:
      itemWidth_ = ColumnLeft(4);
      itemHeight_ = textHeight_;
      break;
  }
  // A cell is the item plus the spacing on one side; the spacing at the far edge is added in the
  // content size.
  cellWidth_ = itemWidth_ + StyleSpacing();
  cellHeight_ = itemHeight_ + StyleSpacing();
  // The composing bitmap is reallocated only when the item size changes, and is at least 1 by 1.
  if (itemBitmap_.size() != QSize(itemWidth_, itemHeight_))
    itemBitmap_ = QImage(std::max(1, itemWidth_), std::max(1, itemHeight_), QImage::Format_RGB32);
  UpdateScrollRange();
}

// Page steps cover the visible extent along the scroll direction (the client height for
// vertical scrolling, its width for horizontal scrolling) in whole cells.
void TThumbView::UpdateScrollRange() {
  const int n = ItemCount();
  const int s = StyleSpacing();
  const QSize client = viewport()->size();
  if (cellWidth_ <= 0 || cellHeight_ <= 0) return;
  if (viewStyle_ == TThumbViewStyle::vsDetails) {
    columns_ = 1;
    rows_ = n;
    SetLineStep(cellHeight_);
    SetPageStep(std::max(1, client.height() / cellHeight_) * cellHeight_);
  } else if (viewOrientation_ == TThumbViewOrientation::voHorizontal) {
    columns_ = 1;
    // Counts the cells that fit across: with a 500 wide client, cellWidth_ 110 and s 10 the loop
    // gives 4 columns, and 4 * 100 + 5 * 10 = 450 fits; 10 items then take 3 rows.
    for (int a = client.width() - cellWidth_ - s; a > cellWidth_; a -= cellWidth_) ++columns_;
    rows_ = (n + columns_ - 1) / columns_;
    SetLineStep(cellHeight_);
    SetPageStep(std::max(1, client.height() / cellHeight_) * cellHeight_);
  } else {
    rows_ = 1;
    // The same count down the client height, with the items filling columns.
    for (int a = client.height() - cellHeight_ - s; a > cellHeight_; a -= cellHeight_) ++rows_;
    columns_ = (n + rows_ - 1) / rows_;
    SetLineStep(cellWidth_);
    SetPageStep(std::max(1, client.width() / cellWidth_) * cellWidth_);
  }
  SetContentSize(columns_ * itemWidth_ + (columns_ + 1) * s,
                 rows_ * itemHeight_ + (rows_ + 1) * s + HeaderHeight());
  TWindowControl::UpdateScrollRange();
  PositionHeader();
}

// Horizontal orientation fills rows that grow downwards, so it scrolls vertically like details.
bool TThumbView::VerticalScrolling() const {
  return viewStyle_ == TThumbViewStyle::vsDetails ||
         viewOrientation_ == TThumbViewOrientation::voHorizontal;
}

QRect TThumbView::ItemRect(int index) const {
  const int s = StyleSpacing();
  int x, y;
  // Horizontal scrolling orders items down each column: with 3 rows, item 7 is in column 2, row 1.
  // Vertical scrolling orders them along each row.
  if (!VerticalScrolling()) {
    const int rows = std::max(1, rows_);
    x = s + (index / rows) * cellWidth_;
    y = s + (index % rows) * cellHeight_;
  } else {
    const int columns = std::max(1, columns_);
    x = s + (index % columns) * cellWidth_;
    y = s + (index / columns) * cellHeight_;
  }
  return QRect(x - ScrollX(), y - ScrollY() + HeaderHeight(), itemWidth_, itemHeight_);
}

int TThumbView::HitTest(int x, int y, int* part) const {
  if (part) *part = kHitNone;
  const int s = StyleSpacing();
  // Converts to content coordinates, where the first cell starts at s.
  x += ScrollX();
  y += ScrollY() - HeaderHeight();
  if (x < s || y < s || x >= ContentWidth() || y >= ContentHeight() - HeaderHeight()) return -1;
  if (cellWidth_ <= 0 || cellHeight_ <= 0) return -1;
  // With no scroll, s 10 and cells 110 wide for items 100 wide, x 215 gives column 1 with dx 95,
  // on the item, while x 225 gives dx 105, in the spacing.
  const int c = (x - s) / cellWidth_, r = (y - s) / cellHeight_;
  const int dx = x - s - c * cellWidth_, dy = y - s - r * cellHeight_;
  // The item covers [0, ItemWidth) of its cell; the rest is spacing.
  if (dx >= itemWidth_ || dy >= itemHeight_) return -1;
  const int index = VerticalScrolling() ? c + r * columns_ : r + c * rows_;
  if (index < 0 || index >= ItemCount()) return -1;
  if (!part) return index;
  const int icon = kSmallIconSize;
  bool label = false;
  // The label is the name's area: below the picture in thumbnails, right of the 55-pixel picture
  // column in the top text line of tiles, below y 50 in icons, right of the small icon in lists
  // and, in details, also inside the name column.
  switch (viewStyle_) {
    case TThumbViewStyle::vsThumbnails:
      label = dy > thumbHeight_;
      break;
    case TThumbViewStyle::vsTiles:
      label = dx > 55 && dy < textHeight_;
      break;
    case TThumbViewStyle::vsIcons:
      label = dy > 50;
      break;
    case TThumbViewStyle::vsLists:
      label = dx > icon + 4;
      break;
    case TThumbViewStyle::vsDetails:
      label = dx > icon + 4 && dx < NameColumnWidth();
      break;
  }
  *part = label ? kHitLabel : kHitPicture;
  return index;
}

// Gives whole lines from the one at the top or left edge to the first item of the line after the
// far edge, limited to the last item: with 4 columns, cells 110 high, ScrollY 0 and a 250 high
// client, first is 0 and last is 12.
void TThumbView::VisibleRange(int& first, int& last) const {
  const QSize client = viewport()->size();
  if (VerticalScrolling()) {
    first = ScrollY() / cellHeight_ * columns_;
    last = ((client.height() + ScrollY()) / cellHeight_ + 1) * columns_;
  } else {
    first = ScrollX() / cellWidth_ * rows_;
    last = ((client.width() + ScrollX()) / cellWidth_ + 1) * rows_;
  }
  last = std::min(last, ItemCount() - 1);
}

void TThumbView::ScrollIntoView(int index) {
  const QRect r = ItemRect(index);
  const QSize client = viewport()->size();
  const int s = StyleSpacing();
  if (VerticalScrolling()) {
    const int header = HeaderHeight();
    // An item fully between the header and the lower edge needs no scroll; one above is brought to
    // s below the header, one below until its cell ends at the lower edge.
    if (r.top() >= header && r.top() + itemHeight_ <= client.height()) return;
    if (r.top() < header)
      ScrollTo(ScrollX(), r.top() + ScrollY() - s - header);
    else
      ScrollTo(ScrollX(), r.top() + ScrollY() + cellHeight_ - client.height());
  } else {
    if (r.left() >= 0 && r.left() + itemWidth_ <= client.width()) return;
    if (r.left() < 0)
      ScrollTo(r.left() + ScrollX() - s, ScrollY());
    else
      ScrollTo(r.left() + ScrollX() + cellWidth_ - client.width(), ScrollY());
  }
  UpdateScrollRange();
  viewport()->update();
}

void TThumbView::PositionHeader() {
  if (!header_) return;
  // The header moves with the horizontal scroll and is at least as wide as the content or the
  // visible part of it.
  const int width = std::max(ContentWidth(), viewport()->width() + ScrollX());
  header_->setGeometry(-ScrollX(), 0, width, header_->sizeHint().height());
}

void TThumbView::scrollContentsBy(int dx, int dy) {
  // Positions are compared around the base call, since it also runs when only the range changes.
  const int x = ScrollX(), y = ScrollY();
  TWindowControl::scrollContentsBy(dx, dy);
  if (x == ScrollX() && y == ScrollY()) return;  // a range update, not a scroll
  // Scrolling ends a rename, accepting the text.
  editor_->Finish();
  PositionHeader();
}

void TThumbView::resizeEvent(QResizeEvent* event) {
  TWindowControl::resizeEvent(event);
  PositionHeader();
}

}  // namespace pixolet
