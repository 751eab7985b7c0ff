// The view follows its folder: a change another program makes there (files or folders added,
// removed, renamed or written) is merged into the list, keeping what the user has selected.
#include <QTimer>
#include <algorithm>
#include <unordered_map>

#include "browse/scan/ScanThread.h"
#include "browse/thumbs/InplaceEdit.h"
#include "browse/thumbs/ThumbView.h"
#include "platform/shell/ShellFileNotifier.h"
#include "platform/shell/ShellFolder.h"

namespace pixolet {

namespace {

// Long enough to gather a copy of many files into one merge, short enough to feel at once.
constexpr int kMergePauseMs = 200;

bool ParentIs(PCItemIDList pidl, PCItemIDList folder) {
  if (!pidl) return false;
  Pidl parent = ILCloneParent(pidl);
  return ILIsEqual(parent.get(), folder);
}

// Folders and files of one name are two entries.
std::string MergeKey(const std::string& name, bool isDirectory) {
  return isDirectory ? name + "/" : name;
}

}  // namespace

void TThumbView::CreateWatcher() {
  watcher_ = new TShellFileNotifier(this);
  watcher_->MergeEvents = true;
  watcher_->OnShellChange = [this](TShellFileNotifier*, TShellEventTypes events,
                                   const TShellPidlPair& pidls) { ShellChanged(events, pidls); };
  mergeTimer_ = new QTimer(this);
  mergeTimer_->setSingleShot(true);
  mergeTimer_->setInterval(kMergePauseMs);
  connect(mergeTimer_, &QTimer::timeout, this, &TThumbView::MergeChanges);
}

void TThumbView::WatchShownFolder() {
  mergeTimer_->stop();
  if (watched_) watcher_->UnwatchFolder(watched_.get());
  watched_.reset();
  if (folderPath_.empty()) return;
  try {
    watched_ = TShellFolder::Desktop()->ParseDisplayName(folderPath_);
  } catch (const EShellError&) {
    return;  // not a folder of the file system: nothing to watch
  }
  watcher_->WatchFolder(watched_.get());
}

void TThumbView::ShellChanged(TShellEventTypes events, const TShellPidlPair& pidls) {
  if (!watched_) return;
  // Reports still queued for the folder shown before are not this folder's.
  const bool here = ParentIs(pidls.Pidl1, watched_.get()) ||
                    ParentIs(pidls.Pidl2, watched_.get()) ||
                    (events.Has(seUpdateDir) && ILIsEqual(pidls.Pidl1, watched_.get()));
  if (here && !mergeTimer_->isActive()) mergeTimer_->start();
}

void TThumbView::MergeChanges() {
  if (folderPath_.empty()) return;
  scanComplete_ = false;
  // Until this folder's listing arrives there is nothing to merge into: the scan starts over.
  mergeListing_ = listedFolder_ == folderPath_;
  StartScan();
}

bool TThumbView::MergeListing(const std::vector<TScanEntry>& entries) {
  std::unordered_map<std::string, int> byName;
  for (int i = 0; i < ItemCount(); ++i)
    byName.emplace(MergeKey(items_[i].Name, items_[i].IsDirectory), i);
  std::vector<int> moved(items_.size(), -1);
  std::vector<TThumbItem> merged(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    TThumbItem& item = merged[i];
    const auto old = byName.find(MergeKey(entries[i].name, entries[i].isDirectory));
    if (old != byName.end()) {
      moved[static_cast<std::size_t>(old->second)] = static_cast<int>(i);
      item = std::move(items_[static_cast<std::size_t>(old->second)]);
      byName.erase(old);
    } else {
      item.Name = entries[i].name;
      item.IsDirectory = entries[i].isDirectory;
      item.HasImage = true;
    }
    item.ListIndex = static_cast<int>(i);
  }
  const auto follow = [&moved](int index) {
    return index >= 0 && index < static_cast<int>(moved.size()) ? moved[index] : -1;
  };
  const bool hadFocus = focusIndex_ >= 0;
  focusIndex_ = follow(focusIndex_);
  anchorIndex_ = follow(anchorIndex_);
  // A rename in progress stays only on its own entry, where it is.
  if (editIndex_ >= 0 && follow(editIndex_) != editIndex_) {
    editor_->Cancel();
    editIndex_ = -1;
  }
  items_ = std::move(merged);
  selectedCount_ = static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const auto& it) { return it.Selected; }));
  return hadFocus && focusIndex_ < 0;
}

}  // namespace pixolet
