// The view's side of a scan: the listing step, the build step of one entry and the end step,
// each run on the user-interface thread by the scanning thread.
#include <sys/stat.h>

#include <QCoreApplication>
#include <algorithm>
#include <unordered_set>

#include "Graphs/ImageOps/Resample.h"
#include "browse/scan/ScanThread.h"
#include "browse/scan/ThumbMaker.h"
#include "browse/scan/ThumbPrefetcher.h"
#include "browse/store/ThumbDataClient.h"
#include "browse/thumbs/ThumbView.h"
#include "platform/fs/FileAge.h"
#include "platform/shell/ShellIcons.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

bool WantsThumbnail(const std::string& name) {
  return IsImageFile(name) || IsIconContainerFile(name);
}

TFileStamp StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, int64_t(st.st_size)};
}

// A copy reduced to fit the 48 x 48 tile box by plain stretching.
std::unique_ptr<TBitmap> FitTile(const TBitmap& source) {
  const TFittedSize fitted = FitSize(source.Width(), source.Height(), 48, 48);
  const int w = fitted.Width, h = fitted.Height;
  auto small = std::make_unique<TBitmap>();
  small->SetPixelFormat(source.PixelFormat());
  small->SetSize(std::max(1, w), std::max(1, h));
  source.StretchDraw(*small, TRect{0, 0, small->Width(), small->Height()}, false);
  return small;
}

}  // namespace

void TThumbView::ListingStep(const std::vector<TScanEntry>& entries) {
  ++generation_;
  listingSerial_ = scanner_->ListingSerial();
  BeginUpdate();
  bool focusGone = false;
  if (mergeListing_) {
    focusGone = MergeListing(entries);
  } else {
    SetItemCount(static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      TThumbItem& item = items_[i];
      item.Name = entries[i].name;
      item.IsDirectory = entries[i].isDirectory;
      item.Selected = false;
      item.HasImage = true;
      item.TypeText.clear();
      item.SizeText.clear();
      item.DateText.clear();
    }
    selectedCount_ = 0;
  }
  mergeListing_ = false;
  listedFolder_ = folderPath_;
  prioritisedFirst_ = prioritisedLast_ = -1;
  listedCount_ = static_cast<int>(entries.size());
  builtCount_ = 0;
  deferredIndex_ = -1;
  RequestPrefetch(entries);
  EndUpdate();
  // The file shown went: the owner hears of it as of any change of the highlight.
  if (focusGone) HighlightChange();
  if (OnProgressBegin) OnProgressBegin(this);
}

// Files whose name the store does not hold are decoded ahead on worker threads. The store is
// asked once for its names and reads no picture; the age is checked by the build step, which
// sends a changed file to the pool then.
void TThumbView::RequestPrefetch(const std::vector<TScanEntry>& entries) {
  std::vector<std::string> byIndex(entries.size());
  std::vector<std::string> misses;
  const bool pictures =
      viewStyle_ == TThumbViewStyle::vsThumbnails || viewStyle_ == TThumbViewStyle::vsTiles;
  if (pictures) {
    const std::unordered_set<std::string> stored = store_->StoredNames();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const TScanEntry& e = entries[i];
      if (e.isDirectory || !WantsThumbnail(e.name) || stored.contains(e.name)) continue;
      byIndex[i] = EntryPath(folderPath_, e.name);
      misses.push_back(byIndex[i]);
    }
  }
  {
    std::lock_guard lock(prefetchMutex_);
    prefetchPaths_ = std::move(byIndex);
  }
  prefetcher_->Cancel();
  if (!misses.empty()) prefetcher_->Request(misses, thumbWidth_, thumbHeight_);
}

std::string TThumbView::PrefetchPath(int listIndex) {
  std::lock_guard lock(prefetchMutex_);
  return listIndex >= 0 && listIndex < static_cast<int>(prefetchPaths_.size())
             ? prefetchPaths_[listIndex]
             : std::string();
}

// The scan builds the visible entries next, and their decodes move to the front of the pool.
void TThumbView::PrioritiseVisible(int first, int last) {
  if (first == prioritisedFirst_ && last == prioritisedLast_) return;
  prioritisedFirst_ = first;
  prioritisedLast_ = last;
  if (first < 0 || first > last || last >= ItemCount()) return;
  scanner_->Prioritise(listingSerial_, items_[first].ListIndex, items_[last].ListIndex);
  std::lock_guard lock(prefetchMutex_);
  // From the last to the first, so that the first visible entry ends at the front.
  for (int i = last; i >= first; --i) {
    const TThumbItem& item = items_[i];
    const auto listed = static_cast<std::size_t>(item.ListIndex);
    if (listed < prefetchPaths_.size() && !prefetchPaths_[listed].empty() && item.HasImage &&
        !item.Thumbnail && item.IconIndex == -1)
      prefetcher_->Prioritise(prefetchPaths_[listed]);
  }
}

int TThumbView::IndexOfListed(int listIndex) const {
  const auto it =
      std::lower_bound(items_.begin(), items_.end(), listIndex,
                       [](const TThumbItem& item, int value) { return item.ListIndex < value; });
  return it != items_.end() && it->ListIndex == listIndex ? static_cast<int>(it - items_.begin())
                                                          : -1;
}

bool TThumbView::BuildItem(int listIndex) {
  // A step queued just before a new folder was asked for belongs to the old listing.
  if (Updating() || scanner_->Restart() || IndexOfListed(listIndex) < 0) return true;
  // An entry a merge kept is built already, unless its file changed.
  if (const int at = IndexOfListed(listIndex);
      items_[at].Built && items_[at].Stamp == StampOf(ItemPath(at)))
    return true;
  // Let the user click, scroll or pick another folder between two entries.
  const unsigned generation = generation_;
  QPointer<TThumbView> self(this);
  QCoreApplication::processEvents();
  if (!self || Updating() || generation != generation_ || scanner_->Restart()) return true;
  // The entry may have been removed meanwhile (a file operation): leave it alone then.
  const int index = IndexOfListed(listIndex);
  if (index < 0) return true;

  const std::string path = ItemPath(index);
  TPicture picture;
  if (!MakePicture(items_[index], path, picture)) return false;
  TThumbItem& item = items_[index];
  item.HasImage = picture.hasImage;
  item.IconIndex = picture.iconIndex;
  item.Thumbnail = std::move(picture.thumbnail);
  item.Built = true;
  item.Stamp = StampOf(path);
  if (viewStyle_ == TThumbViewStyle::vsTiles || viewStyle_ == TThumbViewStyle::vsDetails)
    MakeTexts(item, path);
  RepaintItem(index);
  // Entries scrolled into view go first, so the share done counts entries, not positions.
  const int done = builtCount_++;
  if (OnProgress) OnProgress(this, done * 100 / std::max(1, listedCount_));
  return true;
}

void TThumbView::MakeTexts(TThumbItem& item, const std::string& path) {
  item.SizeText.clear();
  item.DateText.clear();
  if (item.Name != "..") {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (!item.IsDirectory) item.SizeText = SizeText(static_cast<uint64_t>(st.st_size));
      item.DateText = DateText(st.st_mtime);
    }
  }
  item.TypeText = typeNames_.TypeText(item.Name, item.IsDirectory);
}

bool TThumbView::MakePicture(const TThumbItem& item, const std::string& path, TPicture& picture) {
  const bool pictures =
      viewStyle_ == TThumbViewStyle::vsThumbnails || viewStyle_ == TThumbViewStyle::vsTiles;
  if (!item.IsDirectory && pictures && WantsThumbnail(item.Name))
    return MakeThumbPicture(item, path, picture);
  picture.iconIndex = ShellIconIndexOfPath(path, false);
  return true;
}

// The picture comes from the store, or from the pool, which the scanning thread waited for.
// A file the pool was not asked for (changed since the listing, or its stored picture damaged)
// goes there now and the step runs again: this thread decodes no image.
bool TThumbView::MakeThumbPicture(const TThumbItem& item, const std::string& path,
                                  TPicture& picture) {
  const bool tiles = viewStyle_ == TThumbViewStyle::vsTiles;
  const int32_t age = FileAgeOf(path);
  auto bitmap = std::make_unique<TBitmap>();
  if (store_->FindThumb(item.Name, age)) {
    store_->LoadThumb(*bitmap);
    if (tiles && (bitmap->Width() > 47 || bitmap->Height() > 47)) bitmap = FitTile(*bitmap);
    picture.hasImage = !bitmap->Empty();
    picture.thumbnail = std::move(bitmap);
    return true;
  }
  switch (prefetcher_->Take(path, *bitmap)) {
    case TThumbPrefetcher::TResult::Made:
      break;
    case TThumbPrefetcher::TResult::Failed:
      return true;  // stays invalid; nothing stored, so it is tried again next time
    case TThumbPrefetcher::TResult::NotRequested:
    case TThumbPrefetcher::TResult::Pending:
      if (deferredIndex_ != item.ListIndex) {
        deferredIndex_ = item.ListIndex;
        {
          std::lock_guard lock(prefetchMutex_);
          if (static_cast<std::size_t>(item.ListIndex) < prefetchPaths_.size())
            prefetchPaths_[item.ListIndex] = path;
        }
        prefetcher_->Request({path}, thumbWidth_, thumbHeight_);
        return false;
      }
      // Sent there already, and its request was dropped again meanwhile: made here after all.
      try {
        MakeThumbnail(*bitmap, path, thumbWidth_, thumbHeight_);
      } catch (const std::exception&) {
        return true;
      }
  }
  if (bitmap->Empty()) return true;
  store_->AddThumb(item.Name, *bitmap, age);
  if (tiles && (bitmap->Width() >= 48 || bitmap->Height() >= 48)) bitmap = FitTile(*bitmap);
  picture.hasImage = true;
  picture.thumbnail = std::move(bitmap);
  return true;
}

void TThumbView::EndOfScanStep() {
  if (!showInvalidFiles_) {
    const int before = ItemCount();
    RemoveItemsWhere([this](int i) { return items_[i].Invalid(); }, true);
    if (ItemCount() != before) {
      UpdateScrollRange();
      viewport()->update();
    }
  }
  if (!pendingSelection_.empty()) {
    SelectByName(pendingSelection_);
    pendingSelection_.clear();
  }
  store_->Commit();
  if (OnProgressEnd) OnProgressEnd(this);
  scanComplete_ = true;
}

}  // namespace pixolet
