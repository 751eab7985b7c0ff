// The view's side of a scan: the listing step, the build step of one entry and the end step,
// each run on the user-interface thread by the scanning thread.
#include <sys/stat.h>

#include <QCoreApplication>
#include <algorithm>

#include "browse/Resample.h"
#include "browse/ScanThread.h"
#include "browse/ThumbDataClient.h"
#include "browse/ThumbMaker.h"
#include "browse/ThumbView.h"
#include "platform/fs/FileAge.h"
#include "platform/shell/ShellIcons.h"
#include "settings/FileKinds.h"

namespace pixolet {

namespace {

// Only image files and icon-container files get a decoded thumbnail; folders and every other file
// fall back to the shell icon in MakePicture.
bool wantsThumbnail(const std::string& name) {
  return IsImageFile(name) || IsIconContainerFile(name);
}

// A copy reduced to fit the 48 x 48 tile box by plain stretching.
std::unique_ptr<TBitmap> fitTile(const TBitmap& source) {
  // Should a fitted side come out as 0 (a very thin picture), the max(1, ...) below still gives
  // the copy one pixel in that direction.
  const TFittedSize fitted = FitSize(source.Width(), source.Height(), 48, 48);
  const int w = fitted.Width, h = fitted.Height;
  auto small = std::make_unique<TBitmap>();
  small->SetPixelFormat(source.PixelFormat());
  small->SetSize(std::max(1, w), std::max(1, h));
  source.StretchDraw(*small, TRect{0, 0, small->Width(), small->Height()}, false);
  return small;
}

}  // namespace

// Bumping generation_ makes any BuildItem of the earlier listing, paused inside processEvents, see
// a mismatch and return without touching the new items.
void TThumbView::ListingStep(const std::vector<TScanEntry>& entries) {
  ++generation_;
  BeginUpdate();
  SetItemCount(static_cast<int>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TThumbItem& item = items_[i];
    item.Name = entries[i].name;
    item.IsDirectory = entries[i].isDirectory;
    item.Selected = false;
    // HasImage starts true and stays so until BuildItem runs; PrioritiseVisible treats true with
    // no thumbnail and no icon as not built yet.
    item.HasImage = true;
    item.TypeText.clear();
    item.SizeText.clear();
    item.DateText.clear();
  }
  selectedCount_ = 0;
  // Forgetting the last prioritised range means the first report for the new listing is not
  // skipped as a repeat, even when it names the same rows.
  prioritisedFirst_ = prioritisedLast_ = -1;
  RequestPrefetch(entries);
  EndUpdate();
  if (OnProgressBegin) OnProgressBegin(this);
}

// Files whose thumbnail the store does not hold are decoded ahead on worker threads.
void TThumbView::RequestPrefetch(const std::vector<TScanEntry>& entries) {
  // byIndex runs parallel to entries, so PrioritiseVisible can map a row index to its path; an
  // empty string means the row has nothing being decoded ahead.
  std::vector<std::string> byIndex(entries.size());
  std::vector<std::string> misses;
  const bool pictures =
      viewStyle_ == TThumbViewStyle::vsThumbnails || viewStyle_ == TThumbViewStyle::vsTiles;
  if (pictures) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const TScanEntry& e = entries[i];
      if (e.isDirectory || !wantsThumbnail(e.name)) continue;
      const std::string path = EntryPath(folderPath_, e.name);
      // Store hits are not decoded ahead, because MakeThumbPicture loads them straight from the
      // store.
      if (store_->FindThumb(e.name, FileAgeOf(path))) continue;
      byIndex[i] = path;
      misses.push_back(path);
    }
  }
  {
    std::lock_guard lock(prefetchMutex_);
    prefetchPaths_ = std::move(byIndex);
  }
  // Cancel runs even when nothing new is requested, so the previous folder's pending decodes are
  // dropped in every case.
  prefetcher_->Cancel();
  if (!misses.empty()) prefetcher_->Request(misses, thumbWidth_, thumbHeight_);
}

void TThumbView::PrioritiseVisible(int first, int last) {
  // The same range reported again (repeated scroll or paint events) changes nothing.
  if (first == prioritisedFirst_ && last == prioritisedLast_) return;
  prioritisedFirst_ = first;
  prioritisedLast_ = last;
  std::lock_guard lock(prefetchMutex_);
  // From the last to the first, so that the first visible entry ends at the front.
  for (int i = std::min(last, static_cast<int>(prefetchPaths_.size()) - 1); i >= first; --i) {
    const TThumbItem& item = items_[i];
    if (!prefetchPaths_[i].empty() && item.HasImage && !item.Thumbnail && item.IconIndex == -1)
      prefetcher_->Prioritise(prefetchPaths_[i]);
  }
}

void TThumbView::BuildItem(int index) {
  if (Updating() || index < 0 || index >= ItemCount()) return;
  // Let the user click, scroll or pick another folder between two entries.
  const unsigned generation = generation_;
  const std::string name = items_[index].Name;
  QPointer<TThumbView> self(this);
  QCoreApplication::processEvents();
  if (!self || Updating() || generation != generation_) return;
  // The entry may have been removed meanwhile (a file operation): leave it alone then.
  if (index >= ItemCount() || items_[index].Name != name) return;

  TThumbItem& item = items_[index];
  // Reset before building, so a failed rebuild leaves no earlier picture or icon behind.
  item.HasImage = false;
  item.IconIndex = -1;
  item.Thumbnail.reset();
  const std::string path = ItemPath(index);
  if (viewStyle_ == TThumbViewStyle::vsTiles || viewStyle_ == TThumbViewStyle::vsDetails)
    MakeTexts(item, path);
  MakePicture(item, path);
  RepaintItem(index);
  // The progress percentage is taken from the index, e.g. index 50 of 200 entries reports 25.
  if (OnProgress) OnProgress(this, index * 100 / ItemCount());
}

void TThumbView::MakeTexts(TThumbItem& item, const std::string& path) {
  item.SizeText.clear();
  item.DateText.clear();
  // The ".." entry gets no size or date; for other entries a failing stat leaves both texts empty.
  if (item.Name != "..") {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      if (!item.IsDirectory) item.SizeText = SizeText(static_cast<uint64_t>(st.st_size));
      item.DateText = DateText(st.st_mtime);
    }
  }
  item.TypeText = typeNames_.TypeText(item.Name, item.IsDirectory);
}

void TThumbView::MakePicture(TThumbItem& item, const std::string& path) {
  const bool pictures =
      viewStyle_ == TThumbViewStyle::vsThumbnails || viewStyle_ == TThumbViewStyle::vsTiles;
  if (!item.IsDirectory && pictures && wantsThumbnail(item.Name)) {
    item.HasImage = MakeThumbPicture(item, path);
    return;
  }
  item.IconIndex = ShellIconIndexOfPath(path, false);
}

// Sources are tried in order: the store, then the prefetcher's result, then a decode on this
// thread.
bool TThumbView::MakeThumbPicture(TThumbItem& item, const std::string& path) {
  const bool tiles = viewStyle_ == TThumbViewStyle::vsTiles;
  const int32_t age = FileAgeOf(path);
  auto bitmap = std::make_unique<TBitmap>();
  if (store_->FindThumb(item.Name, age)) {
    store_->LoadThumb(*bitmap);
    // ">47" here and ">=48" below are the same test; a stored thumbnail larger than the tile box
    // is shrunk for tile view.
    if (tiles && (bitmap->Width() > 47 || bitmap->Height() > 47)) bitmap = fitTile(*bitmap);
    item.Thumbnail = std::move(bitmap);
    return !item.Thumbnail->Empty();
  }
  bool failed = false;
  // If Take returns false and failed is set, a worker already failed on this file, so it is not
  // decoded again here; if failed is clear, the file was never requested and is decoded
  // synchronously.
  if (!prefetcher_->Take(path, *bitmap, failed)) {
    if (failed) return false;
    try {
      MakeThumbnail(*bitmap, path, thumbWidth_, thumbHeight_);
    } catch (const std::exception&) {
      return false;  // stays invalid; nothing stored, so it is tried again next time
    }
  }
  if (bitmap->Empty()) return false;
  // The full-size thumbnail goes into the store before any tile shrink, so the store keeps the
  // thumbnail size.
  store_->AddThumb(item.Name, *bitmap, age);
  if (tiles && (bitmap->Width() >= 48 || bitmap->Height() >= 48)) bitmap = fitTile(*bitmap);
  item.Thumbnail = std::move(bitmap);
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
  // The store is committed once per scan, after every entry was built.
  store_->Commit();
  if (OnProgressEnd) OnProgressEnd(this);
  scanComplete_ = true;
}

}  // namespace pixolet
