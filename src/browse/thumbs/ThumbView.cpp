/*
 * Implements the thumbnail view's setup and teardown, header sorting, folder switching, selection,
 * rename, double-click navigation and drag-and-drop forwarding. The constructor routes the
 * scanning thread's steps back onto this thread and connects the rename editor to DoneRename.
 * Folder, style and sort changes go through Reload, which forces ShowFolder into a fresh scan, and
 * each method that changes the list or selection keeps focusIndex_, anchorIndex_, editIndex_ and
 * selectedCount_ in step with items_.
 */
#include "browse/thumbs/ThumbView.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <algorithm>
#include <filesystem>

#include "browse/scan/ScanThread.h"
#include "browse/scan/ThumbPrefetcher.h"
#include "browse/store/ThumbDataClient.h"
#include "browse/thumbs/InplaceEdit.h"
#include "platform/paths/Paths.h"
#include "platform/shell/ShellIcons.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

// The 9 x 9 sort arrows of the header, white transparent around a dark triangle.
QPixmap ArrowPixmap(bool up) {
  QImage image(9, 9, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int row = 0; row < 5; ++row) {
    const int y = up ? 2 + row : 6 - row;
    // Row r spans x 4-r to 4+r, widths 1 to 9; pointing up, the tip sits at y 2 and the base at y
    // 6, mirrored for down.
    for (int x = 4 - row; x <= 4 + row; ++x) image.setPixel(x, y, qRgb(64, 64, 64));
  }
  return QPixmap::fromImage(image);
}

}  // namespace

TThumbView::TThumbView(QWidget* parent) : TWindowControl(parent) {
  const QPalette& pal = palette();
  FrameColor = pal.color(QPalette::Dark);
  BackColor = pal.color(QPalette::Base);
  TextColot = pal.color(QPalette::Text);
  SelectColor = pal.color(QPalette::Highlight);
  SelectTextColor = ContrastColor(SelectColor);
  SelectColor2 = pal.color(QPalette::Button);
  SelectTextColor2 = ContrastColor(SelectColor2);
  HighlightColor = Qt::red;
  SetColor(pal.color(QPalette::Base));
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);

  arrows_[0] = ArrowPixmap(true);
  arrows_[1] = ArrowPixmap(false);
  // Parented to the viewport, so the client coordinates from ItemRect in StartRename place it over
  // the label.
  editor_ = new TInplaceEdit(viewport());
  editor_->OnDone = [this](TInplaceEdit*, const std::string& text) { DoneRename(text); };
  CreateHeader();
  CreateWatcher();

  store_ = std::make_unique<TThumbDataClient>(paths::ThumbStoreDir());
  prefetcher_ = std::make_unique<TThumbPrefetcher>();
  // Tracks the view's lifetime for the dispatcher below, which checks it both when posting and
  // when running a step.
  QPointer<TThumbView> guard(this);
  TScanSteps steps;
  steps.listing = [this](const std::vector<TScanEntry>& e) { ListingStep(e); };
  steps.buildItem = [this](int index) { return BuildItem(index); };
  steps.endOfScan = [this] { EndOfScanStep(); };
  // The scanning thread, not this one, waits for the entry's decode.
  steps.beforeBuild = [this](int index) {
    // PrefetchPath locks prefetchMutex_ since this runs on the scanning thread; an empty path
    // means no decode was requested, and nothing is awaited.
    const std::string path = PrefetchPath(index);
    if (!path.empty()) prefetcher_->Wait(path);
  };
  // Steps are queued to this view's thread; one still queued when the view is gone is dropped.
  scanner_ = std::make_unique<TScanThread>(std::move(steps), [guard](std::function<void()> f) {
    if (TThumbView* view = guard.data())
      QMetaObject::invokeMethod(
          view,
          [guard, f = std::move(f)] {
            if (guard) f();
          },
          Qt::QueuedConnection);
  });
  UpdateLayout();
}

TThumbView::~TThumbView() {
  // The scanner is stopped and destroyed before the prefetcher, because its beforeBuild step calls
  // prefetcher_->Wait.
  prefetcher_->Cancel();
  scanner_->Stop();
  scanner_.reset();
  prefetcher_.reset();
  SetItemCount(0);
}

void TThumbView::CreateHeader() {
  headerModel_ = new QStandardItemModel(0, 4, this);
  // The section index doubles as the sort type (HeaderSectionClicked casts it), so the column
  // order must match TThumbSortType.
  headerModel_->setHorizontalHeaderLabels({"Name", "Size", "Type", "Date Modified"});
  headerModel_->setHeaderData(1, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter),
                              Qt::TextAlignmentRole);
  header_ = new QHeaderView(Qt::Horizontal, viewport());
  header_->setModel(headerModel_);
  header_->setSectionsClickable(true);
  header_->setSortIndicatorShown(false);
  header_->setStretchLastSection(false);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const int widths[] = {200, 100, 150, 150};
  for (int i = 0; i < 4; ++i) header_->resizeSection(i, widths[i]);
  connect(header_, &QHeaderView::sectionClicked, this, [this](int s) { HeaderSectionClicked(s); });
  connect(header_, &QHeaderView::sectionResized, this, [this] { HeaderSectionResized(); });
  header_->hide();
  UpdateHeaderArrows();
}

void TThumbView::UpdateHeaderArrows() {
  const int sorted = static_cast<int>(sortType_);
  for (int i = 0; i < 4; ++i) {
    // An empty QVariant clears the decoration, so only the sorted section keeps an arrow.
    QVariant arrow;
    if (i == sorted) arrow = arrows_[sortOrder_ == TThumbSortOrder::soAscending ? 0 : 1];
    headerModel_->setHeaderData(i, Qt::Horizontal, arrow, Qt::DecorationRole);
  }
}

int TThumbView::HeaderArrow(int section) const {
  const QVariant v = headerModel_->headerData(section, Qt::Horizontal, Qt::DecorationRole);
  if (!v.isValid()) return -1;
  // Identifies the arrow by comparing pixels with the up pixmap; any other decoration counts as
  // down.
  return v.value<QPixmap>().toImage() == arrows_[0].toImage() ? 0 : 1;
}

void TThumbView::HeaderSectionClicked(int section) {
  const auto type = static_cast<TThumbSortType>(section);
  // Clicking the sorted column flips its order and another column starts ascending: Size, Size,
  // Name gives Size ascending, Size descending, Name ascending.
  if (type == sortType_) {
    sortOrder_ = sortOrder_ == TThumbSortOrder::soAscending ? TThumbSortOrder::soDescending
                                                            : TThumbSortOrder::soAscending;
  } else {
    sortType_ = type;
    sortOrder_ = TThumbSortOrder::soAscending;
  }
  UpdateHeaderArrows();
  Reload();
}

void TThumbView::HeaderSectionResized() {
  if (viewStyle_ != TThumbViewStyle::vsDetails) return;
  // The editor's width comes from the name column, so a rename in progress is finished before the
  // layout changes.
  CloseEditor();
  UpdateLayout();
  viewport()->update();
}

void TThumbView::SetViewStyle(TThumbViewStyle style) {
  if (style == viewStyle_) return;
  // Finish rather than cancel: a rename in progress is reported before its position stops matching
  // the layout.
  CloseEditor();
  viewStyle_ = style;
  header_->setVisible(style == TThumbViewStyle::vsDetails);
  UpdateLayout();
  Reload();
}

void TThumbView::SetViewOrientation(TThumbViewOrientation orientation) {
  if (orientation == viewOrientation_) return;
  viewOrientation_ = orientation;
  // Details lays out in rows whatever the orientation, so only the other styles need a reload.
  if (viewStyle_ != TThumbViewStyle::vsDetails) Reload();
}

void TThumbView::SetSortType(TThumbSortType type) {
  if (type == sortType_) return;
  sortType_ = type;
  UpdateHeaderArrows();
  Reload();
}

void TThumbView::SetSortOrder(TThumbSortOrder order) {
  if (order == sortOrder_) return;
  sortOrder_ = order;
  UpdateHeaderArrows();
  Reload();
}

void TThumbView::ShowFolder(const std::string& path) {
  // Same folder: no rescan, only a selection queued by SelectAfterScan or by going up is applied.
  if (path == folderPath_) {
    if (!pendingSelection_.empty()) {
      SelectByName(pendingSelection_);
      pendingSelection_.clear();
    }
    return;
  }
  scanComplete_ = false;
  folderPath_ = path;
  mergeListing_ = false;
  // Bumping generation_ makes build steps still running for the old list leave their entries
  // alone.
  ++generation_;
  focusIndex_ = anchorIndex_ = -1;
  selectedCount_ = 0;
  HighlightChange();
  prefetcher_->Cancel();
  if (path.empty())
    store_->CloseFolder();
  else
    store_->OpenFolder(path, thumbWidth_, thumbHeight_);
  WatchShownFolder();
  StartScan();
}

void TThumbView::StartScan() {
  TScanRequest request;
  request.folder = folderPath_;
  request.showDirectories = showDirectories_;
  request.showHiddenFiles = showHiddenFiles_;
  request.showOtherFiles = showOtherFiles_;
  request.sortType = sortType_;
  request.sortOrder = sortOrder_;
  scanner_->StartScan(request);
}

void TThumbView::Reload() {
  const std::string old = folderPath_;
  // ShowFolder skips a path equal to folderPath_, so it is first set to something else: "/pics"
  // becomes "" and "" becomes "Dummy", then ShowFolder(old) rescans.
  folderPath_ = old.empty() ? "Dummy" : "";
  ShowFolder(old);
}

std::string TThumbView::ItemPath(int index) const {
  return EntryPath(folderPath_, items_[index].Name);
}

void TThumbView::SetItemCount(int n) {
  dragPending_ = false;
  // A rename in progress would land on whatever entry takes the old one's place.
  editor_->Cancel();
  editIndex_ = -1;
  focusIndex_ = anchorIndex_ = -1;
  ScrollTo(0, 0);
  PositionHeader();
  // Shrinks first so the loop below clears only kept entries; a negative n empties the list. From
  // 5 items to n = 3, items 3 and 4 go, 0 to 2 lose their pictures, and ListIndex becomes 0, 1, 2.
  if (static_cast<int>(items_.size()) > n) items_.resize(std::max(0, n));
  for (TThumbItem& item : items_) {
    item.Thumbnail.reset();
    item.IconIndex = -1;
    item.HasImage = false;
    item.Built = false;
  }
  items_.resize(std::max(0, n));
  for (int i = 0; i < n; ++i) items_[i].ListIndex = i;
}

// ---- Selection ----

void TThumbView::RepaintItem(int index) {
  // Out-of-range indices such as -1 are ignored, so callers may pass an unset focus or anchor.
  if (index >= 0 && index < ItemCount()) viewport()->update(ItemRect(index));
}

void TThumbView::ClearSelection() {
  for (int i = 0; i < ItemCount(); ++i) {
    if (!items_[i].Selected) continue;
    items_[i].Selected = false;
    RepaintItem(i);
  }
  selectedCount_ = 0;
}

void TThumbView::SelectNone() {
  if (items_.empty()) return;
  focusIndex_ = -1;
  ClearSelection();
  MoveFocus(-1);
  HighlightChange();
}

void TThumbView::SelectAll() {
  for (int i = 0; i < ItemCount(); ++i) {
    if (items_[i].Selected) continue;
    items_[i].Selected = true;
    RepaintItem(i);
  }
  selectedCount_ = ItemCount();
}

void TThumbView::InvertSelection() {
  selectedCount_ = 0;
  for (TThumbItem& item : items_) {
    item.Selected = !item.Selected;
    selectedCount_ += item.Selected;
  }
  viewport()->update();
}

void TThumbView::SelectRange(int a, int b) {
  if (items_.empty()) return;
  // Ends are ordered and clamped: SelectRange(7, 3) on 10 items selects 3 to 7 (count 5), and
  // SelectRange(-2, 20) selects 0 to 9.
  const int lo = std::clamp(std::min(a, b), 0, ItemCount() - 1);
  const int hi = std::clamp(std::max(a, b), 0, ItemCount() - 1);
  for (int i = 0; i < ItemCount(); ++i) {
    const bool selected = i >= lo && i <= hi;
    // Repaints each entry that changes plus every one in the range; everything outside is
    // deselected.
    if (selected != items_[i].Selected || selected) RepaintItem(i);
    items_[i].Selected = selected;
  }
  selectedCount_ = hi - lo + 1;
}

void TThumbView::SelectByName(const std::string& path) {
  ClearSelection();
  const std::string name = std::filesystem::path(path).filename().string();
  for (int i = 0; i < ItemCount(); ++i) {
    if (items_[i].Name != name) continue;  // names are case-sensitive here
    items_[i].Selected = true;
    selectedCount_ = 1;
    MoveFocus(i);
    break;
  }
  HighlightChange();
}

void TThumbView::MoveFocus(int index) {
  const int previous = anchorIndex_;
  // Repaints the old focus, the old anchor and the new focus; the anchor then moves to the new
  // focus.
  RepaintItem(focusIndex_);
  focusIndex_ = index;
  RepaintItem(previous);
  RepaintItem(index);
  anchorIndex_ = index;
}

void TThumbView::HighlightChange() {
  if (focusIndex_ >= 0 && focusIndex_ < ItemCount()) {
    // Scrolls the focused entry into view before reporting it; with no focus the event gets an
    // empty name and false.
    ScrollIntoView(focusIndex_);
    const TThumbItem& item = items_[focusIndex_];
    if (OnHighlightChange) OnHighlightChange(this, item.Name, item.IsDirectory);
  } else if (OnHighlightChange) {
    OnHighlightChange(this, "", false);
  }
}

void TThumbView::RemoveItemsWhere(const std::function<bool(int)>& remove, bool followFocus) {
  // Indices past removed entries move with their entry, or to none when it went.
  auto follow = [](int& index, int removed) {
    // With focus 5, removing 2 moves it to 4, removing 5 sets -1, and removing 7 leaves it.
    if (index == removed)
      index = -1;
    else if (index > removed)
      --index;
  };
  // Runs from the end so the indices not yet visited still point at the same entries.
  for (int i = ItemCount() - 1; i >= 0; --i) {
    if (!remove(i)) continue;
    // A decode waiting for the entry would hold a place among the pool's results for good.
    const std::string prefetched = PrefetchPath(items_[i].ListIndex);
    if (!prefetched.empty()) prefetcher_->Forget(prefetched);
    items_.erase(items_.begin() + i);
    if (followFocus) {
      follow(focusIndex_, i);
      follow(anchorIndex_, i);
    }
    follow(editIndex_, i);
  }
  selectedCount_ = static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const auto& it) { return it.Selected; }));
}

void TThumbView::RemoveMissingItems() {
  BeginUpdate();
  RemoveItemsWhere(
      [this](int i) {
        if (items_[i].Name == "..") return false;
        std::error_code ec;
        const auto status = std::filesystem::status(ItemPath(i), ec);
        // A failed status query gives a status that neither exists nor is a directory, so the
        // entry goes; a folder replaced by a file of its name goes too.
        return items_[i].IsDirectory ? !std::filesystem::is_directory(status)
                                     : !std::filesystem::exists(status);
      },
      false);
  // Focus stayed a plain number: 10 entries, focus 9, two removed, it clamps to 7, which is
  // selected and becomes the anchor; an empty list gives -1.
  focusIndex_ = std::min(focusIndex_, ItemCount() - 1);
  anchorIndex_ = focusIndex_;
  if (focusIndex_ >= 0) items_[focusIndex_].Selected = true;
  selectedCount_ = static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const auto& it) { return it.Selected; }));
  EndUpdate();
  HighlightChange();
}

// ---- Rename ----

void TThumbView::StartRename() {
  // Nothing to rename without a valid focus, and ".." is never renamed.
  if (focusIndex_ < 0 || focusIndex_ >= ItemCount() || items_[focusIndex_].Name == "..") return;
  editIndex_ = focusIndex_;
  const QRect r = ItemRect(editIndex_);
  const int icon = kSmallIconSize;
  int x = r.left(), y = r.top(), width = 0;
  // Offsets place the editor over each style's label, e.g. below the picture with a 2-pixel gap
  // for thumbnails, right of the small icon in list and details.
  switch (viewStyle_) {
    case TThumbViewStyle::vsThumbnails:
      y += thumbHeight_ + 2;
      width = thumbWidth_;
      break;
    case TThumbViewStyle::vsTiles:
      x += 55;
      width = 145;
      break;
    case TThumbViewStyle::vsIcons:
      y += 50;
      width = 70;
      break;
    case TThumbViewStyle::vsLists:
      x += icon + 4;
      width = 136 - icon;
      break;
    case TThumbViewStyle::vsDetails:
      x += icon + 4;
      width = NameColumnWidth() - icon - 2;
      break;
  }
  editor_->StartEdit(x, y, items_[editIndex_].Name, textHeight_, width);
}

void TThumbView::CloseEditor() {
  editor_->Finish();
}

void TThumbView::DoneRename(const std::string& text) {
  const int index = editIndex_;
  editIndex_ = -1;
  if (index < 0 || index >= ItemCount()) return;
  TThumbItem& item = items_[index];
  // "a.jpg" to "A.jpg" is a rename here: names are case-sensitive.
  if (text == item.Name || !OnEdited) return;
  std::string strNew = text;
  // Copied because item refers into items_, which the handler may resize; the check after the call
  // relies only on the index.
  const std::string origin = item.Name;
  // strNew is passed by reference: the handler may change the new name, and the entry takes the
  // value it leaves.
  OnEdited(this, origin, strNew, item.IsDirectory);
  // The handler may have changed the list (a reload); the entry is then no longer ours.
  if (index < ItemCount() && items_[index].Name == origin) {
    items_[index].Name = strNew;
    RepaintItem(index);
  }
}

// ---- Double click ----

void TThumbView::DblClick() {
  CloseEditor();
  if (focusIndex_ < 0 || focusIndex_ >= ItemCount()) return;
  TThumbItem& item = items_[focusIndex_];
  if (!item.IsDirectory) {
    if (OnItemDblClick) OnItemDblClick(this, focusIndex_);
    return;
  }
  const std::string target = ItemPath(focusIndex_);
  // Going up, the folder left is selected among its siblings.
  if (item.Name == "..") pendingSelection_ = folderPath_;
  item.Selected = false;
  focusIndex_ = anchorIndex_ = -1;
  selectedCount_ = 0;
  HighlightChange();
  // Reload then sees folderPath_ as the target and rescans it; ".." in /a/b scans /a, and the
  // pending path /a/b names "b" as the entry to select.
  folderPath_ = target;
  Reload();
  if (OnChange) OnChange(this);
}

// ---- Drag and drop (the owner decides) ----

void TThumbView::dragEnterEvent(QDragEnterEvent* event) {
  dragMoveEvent(event);
}

// The owner accepts by setting Accept, after choosing the drop action it will carry out.
void TThumbView::dragMoveEvent(QDragMoveEvent* event) {
  // Without an OnDragOver handler the drag is ignored.
  bool accept = false;
  const QPoint p = event->position().toPoint();
  if (OnDragOver) OnDragOver(this, event, p.x(), p.y(), accept);
  if (accept)
    event->accept();
  else
    event->ignore();
}

// The owner accepts the drop (with its action) or ignores it.
void TThumbView::dropEvent(QDropEvent* event) {
  const QPoint p = event->position().toPoint();
  // Ignored by default, so a drop the owner does not accept is refused.
  event->ignore();
  if (OnDragDrop) OnDragDrop(this, event, p.x(), p.y());
}

}  // namespace pixolet
