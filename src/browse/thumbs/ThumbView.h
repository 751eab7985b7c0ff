#pragma once
// TThumbView: the central list of the main window. It shows the entries of one folder in one of
// five styles (thumbnails, tiles, icons, list, details), lets the user select, open, drag and
// rename them, and reports what happens through its events. It owns the scanning thread, which
// lists and sorts the folder off the user-interface thread and then hands the view one listing
// step, one build step per entry and one end step; and the thumbnail store through which
// pictures are cached on disk. Pictures are decoded ahead on worker threads (TThumbPrefetcher);
// the items and the store are touched only on the user-interface thread.
//
// Events are plain callbacks whose first argument is the view. User-interface thread only.

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browse/scan/ThumbTypes.h"
#include "browse/thumbs/ThumbTexts.h"
#include "platform/graphics/Bitmap.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/ShellEvents.h"
#include "widgets/WindowControl.h"

class QDropEvent;
class QHeaderView;
class QMenu;
class QMimeData;
class QStandardItemModel;
class QTimer;

namespace pixolet {

class TInplaceEdit;
class TScanThread;
class TShellFileNotifier;
struct TShellPidlPair;
class TThumbDataClient;
class TThumbPrefetcher;
struct TScanEntry;

// When a file was last changed and its size, as a build step saw them.
struct TFileStamp {
  int64_t modified = 0;  // nanoseconds since the epoch
  int64_t size = -1;
  bool operator==(const TFileStamp&) const = default;
};

struct TThumbItem {
  bool HasImage = false;
  std::unique_ptr<TBitmap> Thumbnail;  // owned; drawn when IconIndex is -1
  bool Selected = false;
  bool IsDirectory = false;
  int IconIndex = -1;  // index in the system image lists
  std::string Name;
  std::string TypeText;
  std::string SizeText;
  std::string DateText;
  // The entry's index in the scan's listing; ascending along the list, which only loses entries
  // after the listing, so a build step finds its entry after removals.
  int ListIndex = 0;
  // A build step gave the entry its picture and texts from the file as Stamp says; a merge
  // builds such an entry again only when its file changed.
  bool Built = false;
  TFileStamp Stamp;

  bool Invalid() const { return !HasImage && IconIndex == -1; }
};

// What HitTest found: no item, the picture or the label.
enum { kHitNone = 0, kHitPicture = 1, kHitLabel = 2 };

class TThumbView : public TWindowControl {
  Q_OBJECT
 public:
  using NotifyEvent = std::function<void(TThumbView* sender)>;
  using HighlightChangeEvent =
      std::function<void(TThumbView* sender, const std::string& AFileName, bool IsDirectory)>;
  using ProgressEvent = std::function<void(TThumbView* sender, int PercentDone)>;
  using EditedEvent = std::function<void(TThumbView* sender, const std::string& StrOrigin,
                                         std::string& StrNew, bool IsDirectory)>;
  using ItemDblClickEvent = std::function<void(TThumbView* sender, int Index)>;
  // (sender, the drop event, x, y in client coordinates, accept): the owner sets the event's
  // drop action and Accept; on the drop, it accepts the event or leaves it ignored.
  using DragOverEvent =
      std::function<void(TThumbView* sender, QDropEvent* source, int X, int Y, bool& Accept)>;
  using DragDropEvent = std::function<void(TThumbView* sender, QDropEvent* source, int X, int Y)>;

  explicit TThumbView(QWidget* parent = nullptr);
  ~TThumbView() override;

  // Properties.
  TThumbViewStyle ViewStyle() const { return viewStyle_; }
  void SetViewStyle(TThumbViewStyle style);
  TThumbViewOrientation ViewOrientation() const { return viewOrientation_; }
  void SetViewOrientation(TThumbViewOrientation orientation);
  TThumbSortType SortType() const { return sortType_; }
  void SetSortType(TThumbSortType type);
  TThumbSortOrder SortOrder() const { return sortOrder_; }
  void SetSortOrder(TThumbSortOrder order);
  int ThumbWidth() const { return thumbWidth_; }
  void SetThumbWidth(int width) { thumbWidth_ = width; }
  int ThumbHeight() const { return thumbHeight_; }
  void SetThumbHeight(int height) { thumbHeight_ = height; }
  int Spacing() const { return spacing_; }
  void SetSpacing(int spacing) { spacing_ = spacing; }
  bool ShowDirectories() const { return showDirectories_; }
  void SetShowDirectories(bool show) { showDirectories_ = show; }
  bool ShowHiddenFiles() const { return showHiddenFiles_; }
  void SetShowHiddenFiles(bool show) { showHiddenFiles_ = show; }
  bool ShowOtherFiles() const { return showOtherFiles_; }
  void SetShowOtherFiles(bool show) { showOtherFiles_ = show; }
  bool ShowInvalidFiles() const { return showInvalidFiles_; }
  void SetShowInvalidFiles(bool show) { showInvalidFiles_ = show; }

  QColor FrameColor, BackColor, TextColot, SelectColor, SelectTextColor, SelectColor2,
      SelectTextColor2, HighlightColor;

  // Pop-up menus; the pointers clear themselves when the menu is destroyed.
  QPointer<QMenu> ItemPopUp, ClientPopUp;

  HighlightChangeEvent OnHighlightChange;
  ProgressEvent OnProgress;
  NotifyEvent OnProgressBegin, OnProgressEnd, OnChange;
  EditedEvent OnEdited;
  ItemDblClickEvent OnItemDblClick;
  DragOverEvent OnDragOver;
  DragDropEvent OnDragDrop;

  // Operations.
  void ShowFolder(const std::string& path);
  void Reload();
  // Lists the shown folder again and merges: entries that are gone leave, new ones join in sort
  // order, and the entries kept keep their picture, selection and focus (the highlight changes
  // only when the focused entry went). Runs by itself, after a short pause that gathers a burst,
  // when another program changes the shown folder.
  void MergeChanges();
  void SelectAfterScan(const std::string& fileName) { pendingSelection_ = fileName; }
  int ItemCount() const { return static_cast<int>(items_.size()); }
  TThumbItem& Items(int index) { return items_[index]; }
  const TThumbItem& Items(int index) const { return items_[index]; }
  int SelectedCount() const { return selectedCount_; }
  // The item under a client point (-1 for none) and the part hit (kHitPicture, kHitLabel).
  int HitTest(int x, int y, int* part = nullptr) const;
  void ClearSelection();
  void SelectNone();
  void SelectAll();
  void InvertSelection();
  void SelectRange(int a, int b);
  void SelectByName(const std::string& path);
  void RemoveMissingItems();
  void StartRename();
  void UpdateLayout();
  // Resizes the list, keeping no picture and no focus (also ends a drag and scrolls home).
  void SetItemCount(int n);
  // Selects the next file after the focused entry (direction 1) or the previous one (-1),
  // folders skipped, as Space and Backspace do; nothing past either end.
  void StepFile(int direction);

  // State.
  const std::string& FolderPath() const { return folderPath_; }
  int FocusIndex() const { return focusIndex_; }
  int AnchorIndex() const { return anchorIndex_; }
  int EditIndex() const { return editIndex_; }
  const std::string& PendingSelection() const { return pendingSelection_; }
  bool ScanComplete() const { return scanComplete_; }
  int ItemWidth() const { return itemWidth_; }
  int ItemHeight() const { return itemHeight_; }
  int TextHeight() const { return textHeight_; }
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The spacing of the current style (0 in list and details).
  int StyleSpacing() const;
  int HeaderHeight() const;
  // The item's rectangle in client coordinates.
  QRect ItemRect(int index) const;
  // The arrow a header section shows: -1 none, 0 "ARROWUP", 1 "ARROWDOWN".
  int HeaderArrow(int section) const;
  QHeaderView* Header() const { return header_; }
  TInplaceEdit* InplaceEditor() const { return editor_; }
  TTypeNameCache& TypeNames() { return typeNames_; }
  TThumbDataClient& Store() { return *store_; }
  const QImage& InvalidMark() const { return invalidMark_; }
  // A drag waits for the mouse to move past the drag threshold.
  bool DragPending() const { return dragPending_; }
  // The dragged data: the file URLs of the selected entries (".." left out).
  QMimeData* SelectionMimeData() const;
  // The full path of an entry (for ".." the parent folder).
  std::string ItemPath(int index) const;

  // The steps of a scan (run on the user-interface thread by the scanning thread).
  void ListingStep(const std::vector<TScanEntry>& entries);
  // index is the entry's ListIndex; false when the entry waits for a decode on the pool first.
  bool BuildItem(int index);
  void EndOfScanStep();

  void UpdateScrollRange() override;

  // The label as drawn: a thumbnail label keeps its extension; other labels end in "...".
  static QString ShortenKeepingExtension(const QString& name, const QFontMetrics& fm, int width);
  static QString ShortenWithEllipsis(const QString& name, const QFontMetrics& fm, int width);

 protected:
  void PaintContents(QPainter& painter) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // ThumbView.cpp
  void CreateHeader();
  void UpdateHeaderArrows();
  void HeaderSectionClicked(int section);
  void HeaderSectionResized();
  void StartScan();
  void MoveFocus(int index);
  void HighlightChange();
  void ScrollIntoView(int index);
  void RepaintItem(int index);
  void DoneRename(const std::string& text);
  void CloseEditor();
  void DblClick();
  // Removes from the last to the first; followFocus keeps the focus and anchor on their entries
  // (none when removed), else they stay as numbers for the caller to clamp.
  void RemoveItemsWhere(const std::function<bool(int)>& remove, bool followFocus);
  void MakeTexts(TThumbItem& item, const std::string& path);
  // What a build step gives its entry.
  struct TPicture {
    bool hasImage = false;
    int iconIndex = -1;
    std::unique_ptr<TBitmap> thumbnail;
  };
  // False when the picture is to be decoded on the pool first (the entry is left as it is).
  bool MakePicture(const TThumbItem& item, const std::string& path, TPicture& picture);
  bool MakeThumbPicture(const TThumbItem& item, const std::string& path, TPicture& picture);
  void RequestPrefetch(const std::vector<TScanEntry>& entries);
  void PrioritiseVisible(int first, int last);
  // The position of the entry with this ListIndex; -1 when it was removed.
  int IndexOfListed(int listIndex) const;
  // The path handed to the prefetcher for a listed entry (empty: none).
  std::string PrefetchPath(int listIndex);

  // ThumbViewWatch.cpp
  void CreateWatcher();
  void WatchShownFolder();
  void ShellChanged(TShellEventTypes events, const TShellPidlPair& pidls);
  // The merge's listing step: the entries kept move to their new places. True when the focused
  // entry went.
  bool MergeListing(const std::vector<TScanEntry>& entries);

  // ThumbViewLayout.cpp
  void PositionHeader();
  int NameColumnWidth() const;
  int ColumnLeft(int section) const;
  int ColumnWidth(int section) const;
  void VisibleRange(int& first, int& last) const;
  // Rows fill left to right and scroll vertically (horizontal orientation and details).
  bool VerticalScrolling() const;

  // ThumbViewPaint.cpp
  void RebuildInvalidMark(int width, int height);
  void DrawItem(QPainter& painter, int index);
  void ComposeThumbnail(QPainter& p, const TThumbItem& item, bool focused);
  void ComposeTile(QPainter& p, const TThumbItem& item, bool focused);
  void ComposeIcon(QPainter& p, const TThumbItem& item, bool focused);
  void ComposeListName(QPainter& p, const TThumbItem& item, int maxWidth);
  void ComposeList(QPainter& p, const TThumbItem& item, bool focused);
  void ComposeDetails(QPainter& p, const TThumbItem& item, bool focused);
  void DrawPictureBox(QPainter& p, const TThumbItem& item, int boxW, int boxH, bool focused);
  void FillAfterContent(QPainter& painter, int last);
  QPixmap IconPixmap(int index, int size, bool directory);

  // ThumbViewInput.cpp
  bool ItemPress(QMouseEvent* event, int index, int part);
  void StartDrag();
  bool ArrowKey(int key, bool shift);
  void HomeEnd(bool home, bool ctrl);
  void SelectOnly(int index);

  TThumbViewStyle viewStyle_ = TThumbViewStyle::vsThumbnails;
  TThumbViewOrientation viewOrientation_ = TThumbViewOrientation::voHorizontal;
  TThumbSortType sortType_ = TThumbSortType::stName;
  TThumbSortOrder sortOrder_ = TThumbSortOrder::soAscending;
  int thumbWidth_ = 100, thumbHeight_ = 100, spacing_ = 10;
  bool showDirectories_ = true, showHiddenFiles_ = true, showOtherFiles_ = false,
       showInvalidFiles_ = false;

  std::string folderPath_;
  std::vector<TThumbItem> items_;
  int focusIndex_ = -1, anchorIndex_ = -1, editIndex_ = -1;
  int selectedCount_ = 0;
  std::string pendingSelection_;
  bool scanComplete_ = true;
  bool justDoubleClicked_ = false;
  int itemWidth_ = 0, itemHeight_ = 0, textHeight_ = 0;
  int cellWidth_ = 0, cellHeight_ = 0, columns_ = 1, rows_ = 0;
  // Bumped by every listing step and every new folder: a build step that let messages run
  // leaves its entry alone when the list was replaced meanwhile.
  unsigned generation_ = 0;

  TTypeNameCache typeNames_;
  QImage invalidMark_;
  QImage itemBitmap_;
  std::map<std::pair<int, int>, QPixmap> iconCache_;
  QHeaderView* header_ = nullptr;
  QStandardItemModel* headerModel_ = nullptr;
  QPixmap arrows_[2];
  TInplaceEdit* editor_ = nullptr;

  bool dragPending_ = false;
  QPoint dragStart_;

  std::unique_ptr<TThumbDataClient> store_;
  std::unique_ptr<TThumbPrefetcher> prefetcher_;
  // The paths handed to the prefetcher by ListIndex (empty: not requested); read by the
  // scanning thread before each build step, hence the lock.
  std::mutex prefetchMutex_;
  std::vector<std::string> prefetchPaths_;
  int prioritisedFirst_ = -1, prioritisedLast_ = -1;
  // The scanner's number of the listing shown, for its visible range.
  unsigned listingSerial_ = 0;
  int listedCount_ = 0, builtCount_ = 0;
  // The last entry whose build waited for the pool: it is not sent there twice.
  int deferredIndex_ = -1;
  std::unique_ptr<TScanThread> scanner_;

  // The shown folder's watch: a change there merges after a pause.
  TShellFileNotifier* watcher_ = nullptr;
  Pidl watched_;
  QTimer* mergeTimer_ = nullptr;
  // The next listing step merges instead of replacing the list.
  bool mergeListing_ = false;
  // The folder whose listing the items show.
  std::string listedFolder_;
};

}  // namespace pixolet
