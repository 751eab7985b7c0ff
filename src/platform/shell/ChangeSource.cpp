/*
 * Keeps a count of holds on each folder, keyed by the bytes of its absolute list. Each held folder
 * gets an inotify watch while the descriptor is open. Qt's socket notifier calls ReadEvents, which
 * turns each event into one notification per route sharing that watch and adds it to pending_. The
 * first Queue of a burst starts a single-shot pause, and Deliver then hands the whole batch to the
 * notifier. A second notifier on the mount table calls CheckMounts, which compares the drive list
 * with volumes_. Stop closes both descriptors but keeps the holds, so a later Start can watch them
 * again.
 */
#include "platform/shell/ChangeSource.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/log/Log.h"
#include "platform/shell/ShellEvents.h"
#include "platform/shell/ShellFileNotifier.h"
#include "platform/shell/ShellFolder.h"

namespace pixolet {

namespace {

// IN_ONLYDIR makes the kernel refuse a path that is not a folder. IN_EXCL_UNLINK drops events for
// children that are already unlinked. IN_CLOSE_WRITE gives one event when a file is closed after
// writing, not one per write.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_CLOSE_WRITE | IN_ONLYDIR | IN_EXCL_UNLINK;
// Long enough for a copy of many files to arrive as one batch, short enough to feel at once.
constexpr int kPauseMs = 100;

// The key includes the terminator, so equal lists give equal keys; the string may contain zero
// bytes.
std::string RouteOf(PCItemIDList absolute) {
  return std::string(reinterpret_cast<const char*>(absolute), ILGetSize(absolute));
}

// The pointer is valid only while the string lives unchanged, so callers clone or combine it at
// once.
PCItemIDList RoutePidl(const std::string& route) {
  return reinterpret_cast<PCItemIDList>(route.data());
}

// Returns a new block the caller owns: the route's list followed by one 'F' item named `name`.
Pidl Child(const std::string& route, const std::string& name) {
  return ILCombine(RoutePidl(route), MakeItemPidl('F', name).get());
}

// stat follows symbolic links, so a link to a folder counts as a folder; an entry that is already
// gone gives false.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// pause_ is parented to this object and is deleted with it. Because Queue starts it only when it
// is idle, later events do not stretch the pause.
TShellChangeSource::TShellChangeSource(TShellFileNotifier* notifier)
    : QObject(nullptr), notifier_(notifier), pause_(new QTimer(this)) {
  pause_->setSingleShot(true);
  pause_->setInterval(kPauseMs);
  connect(pause_, &QTimer::timeout, this, &TShellChangeSource::Deliver);
}

// Stop runs first, so both descriptors are closed before the notifiers go with this object.
TShellChangeSource::~TShellChangeSource() {
  Stop();
}

// A second Start is a no-op while inotify is open. If inotify_init1 fails, the error is logged and
// fd_ stays -1, so folders remain held but unwatched; mount tracking is still set up.
void TShellChangeSource::Start() {
  if (fd_ >= 0) return;
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    LogLine(std::string("Change notification unavailable: ") + std::strerror(errno));
  } else {
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(readNotifier_, &QSocketNotifier::activated, this, &TShellChangeSource::ReadEvents);
    // Folders held before Start, or while stopped, get their watches here.
    for (auto& [route, folder] : folders_) AddWatch(folder);
  }
  // This is the baseline for CheckMounts, so changes made before Start are not reported.
  volumes_ = ComputerDrives();
  mountsFd_ = ::open(MountTableFile().c_str(), O_RDONLY | O_CLOEXEC);
  if (mountsFd_ >= 0) {
    // The kernel flags the mount table as exceptional when it changes.
    mountsNotifier_ = new QSocketNotifier(mountsFd_, QSocketNotifier::Exception, this);
    connect(mountsNotifier_, &QSocketNotifier::activated, this, &TShellChangeSource::CheckMounts);
  }
}

// The notifiers are deleted before their descriptors are closed. Pending events are dropped, not
// delivered.
void TShellChangeSource::Stop() {
  delete readNotifier_;
  readNotifier_ = nullptr;
  delete mountsNotifier_;
  mountsNotifier_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  if (mountsFd_ >= 0) ::close(mountsFd_);
  fd_ = mountsFd_ = -1;
  // With wd at -1, Unwatched counts every held folder until Start runs again.
  for (auto& [route, folder] : folders_) folder.wd = -1;
  pending_.clear();
  pause_->stop();
}

// A failure leaves wd at -1. Only ENOSPC, the watch limit, is logged, and only once per source;
// other errors, such as a vanished folder, stay silent.
void TShellChangeSource::AddWatch(Folder& folder) {
  if (fd_ < 0 || folder.path.empty()) return;
  folder.wd = ::inotify_add_watch(fd_, folder.path.c_str(), kWatchMask);
  if (folder.wd < 0 && errno == ENOSPC && !limitLogged_) {
    limitLogged_ = true;
    LogLine("Out of inotify watches; further folders are not watched for changes");
  }
}

// The first Watch of a route resolves its path and adds a watch; later calls only count. Two
// routes to one folder get the same wd, because the kernel returns the existing watch for an inode
// it already watches.
void TShellChangeSource::Watch(PCItemIDList absolute) {
  if (!absolute) return;
  Folder& folder = folders_[RouteOf(absolute)];
  // holds is tested before it is incremented, so only a new entry continues.
  if (folder.holds++ > 0) return;
  folder.route = RouteOf(absolute);
  // If the path comes back empty, AddWatch leaves the folder unwatched.
  folder.path = SHGetPathFromIDList(absolute);
  AddWatch(folder);
}

// Unwatch of a route that was never held does nothing.
void TShellChangeSource::Unwatch(PCItemIDList absolute) {
  if (!absolute) return;
  auto it = folders_.find(RouteOf(absolute));
  if (it == folders_.end() || --it->second.holds > 0) return;
  const int wd = it->second.wd;
  folders_.erase(it);
  // The kernel gives one watch per folder; another route may still use it.
  if (wd >= 0 && FoldersOf(wd).empty() && fd_ >= 0) ::inotify_rm_watch(fd_, wd);
}

// True only when the route is held and its watch is in place.
bool TShellChangeSource::Watching(PCItemIDList absolute) const {
  auto it = folders_.find(RouteOf(absolute));
  return it != folders_.end() && it->second.wd >= 0;
}

int TShellChangeSource::Unwatched() const {
  int n = 0;
  for (const auto& [route, folder] : folders_) n += folder.wd < 0;
  return n;
}

// This is a linear scan, because several routes can share one wd. The pointers stay valid until
// folders_ changes.
std::vector<const TShellChangeSource::Folder*> TShellChangeSource::FoldersOf(int wd) const {
  std::vector<const Folder*> found;
  for (const auto& [route, folder] : folders_)
    if (folder.wd == wd) found.push_back(&folder);
  return found;
}

// Events are only collected here; they reach the notifier when the pause ends or when ReadNow
// calls Deliver.
void TShellChangeSource::Queue(uint32_t word, Pidl pidl1, Pidl pidl2) {
  pending_.push_back({word, std::move(pidl1), std::move(pidl2)});
  if (!pause_->isActive()) pause_->start();
}

// Reading comes first, so the events just read go out with those already queued.
void TShellChangeSource::ReadNow() {
  ReadEvents();
  Deliver();
}

// Reads until read returns 0 or -1; the descriptor is non-blocking, so an empty queue ends the
// loop instead of waiting.
void TShellChangeSource::ReadEvents() {
  if (fd_ < 0) return;
  // Events are read in place from this buffer, so it must be aligned for inotify_event.
  alignas(inotify_event) char buffer[64 * 1024];
  // A move out pairs with the move in of the same cookie, usually in the same read.
  struct From {
    std::vector<const Folder*> folders;
    std::string name;
    bool dir;
  };
  // Move-outs are keyed by cookie and kept only for this call. A pair split across two calls is
  // reported as a delete followed by a create.
  std::unordered_map<uint32_t, From> moves;
  while (true) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
      // Each record is the header followed by a padded name of ev->len bytes.
      at += sizeof(inotify_event) + ev->len;
      // The kernel dropped events, so every watched route is asked to reread its contents.
      if (ev->mask & IN_Q_OVERFLOW) {
        for (const auto& [route, folder] : folders_)
          if (folder.wd >= 0) Queue(SHCNE_UPDATEDIR, ILClone(RoutePidl(route)), nullptr);
        continue;
      }
      // The watch is gone, for example because the folder was deleted or unmounted. Its routes
      // become unwatched but keep their holds.
      if (ev->mask & IN_IGNORED) {
        for (auto& [route, folder] : folders_)
          if (folder.wd == ev->wd) folder.wd = -1;
        continue;
      }
      // Events on the watched folder itself carry no name and are skipped.
      const std::string name = ev->len ? ev->name : "";
      if (name.empty()) continue;
      const auto folders = FoldersOf(ev->wd);
      // Events for a wd that no route holds any more are dropped.
      if (folders.empty()) continue;
      const bool dir = ev->mask & IN_ISDIR;
      for (const Folder* f : folders) {
        if (ev->mask & IN_CREATE) {
          // The kernel sets no IN_ISDIR flag for a symbolic link, so the entry is stat'ed to
          // report a link to a folder as a folder.
          const bool folder = dir || IsFolder(f->path + "/" + name);
          Queue(folder ? SHCNE_MKDIR : SHCNE_CREATE, Child(f->route, name), nullptr);
        } else if (ev->mask & IN_DELETE) {
          // A deleted entry can no longer be stat'ed, so only IN_ISDIR decides.
          Queue(dir ? SHCNE_RMDIR : SHCNE_DELETE, Child(f->route, name), nullptr);
        } else if (ev->mask & IN_CLOSE_WRITE) {
          Queue(SHCNE_UPDATEITEM, Child(f->route, name), nullptr);
        }
      }
      // The loop above handles none of the move bits; moves are handled here once per event, not
      // once per route.
      if (ev->mask & IN_MOVED_FROM) {
        moves[ev->cookie] = {folders, name, dir};
      } else if (ev->mask & IN_MOVED_TO) {
        auto from = moves.find(ev->cookie);
        if (from != moves.end()) {
          // Every source route is paired with every destination route. For example, two source
          // routes and one destination route give two renames.
          const uint32_t word = dir ? SHCNE_RENAMEFOLDER : SHCNE_RENAMEITEM;
          for (const Folder* src : from->second.folders)
            for (const Folder* dst : folders)
              Queue(word, Child(src->route, from->second.name), Child(dst->route, name));
          moves.erase(from);
        } else {
          // The item moved in from outside the watched folders, so it is reported as created. One
          // stat is enough, because every route on this wd names the same folder.
          const bool folder = dir || IsFolder(folders.front()->path + "/" + name);
          for (const Folder* f : folders)
            Queue(folder ? SHCNE_MKDIR : SHCNE_CREATE, Child(f->route, name), nullptr);
        }
      }
    }
  }
  // Moved out of everything watched: gone.
  for (auto& [cookie, from] : moves)
    for (const Folder* f : from.folders)
      Queue(from.dir ? SHCNE_RMDIR : SHCNE_DELETE, Child(f->route, from.name), nullptr);
}

// The pause is stopped so that a ReadNow delivery is not followed by an empty timeout. The queue
// is swapped out first, so items queued while notifying wait for the next batch.
void TShellChangeSource::Deliver() {
  pause_->stop();
  std::vector<Pending> batch;
  batch.swap(pending_);
  for (Pending& p : batch) notifier_->Notify(p.word, p.pidl1.get(), p.pidl2.get());
}

// Volumes are compared by mount point only. An empty drive uses its device as its mount point, so
// inserting a medium shows as "/dev/sr0" removed and the new mount added.
void TShellChangeSource::CheckMounts() {
  std::vector<TMountedVolume> now = ComputerDrives();
  auto has = [](const std::vector<TMountedVolume>& list, const std::string& mountPoint) {
    for (const TMountedVolume& v : list)
      if (v.mountPoint == mountPoint) return true;
    return false;
  };
  // A volume's list is a 'C' item with an empty payload followed by a 'V' item holding the mount
  // point.
  auto volumePidl = [](const std::string& mountPoint) {
    return ILCombine(MakeItemPidl('C', "").get(), MakeItemPidl('V', mountPoint).get());
  };
  for (const TMountedVolume& v : volumes_)
    if (!has(now, v.mountPoint)) Queue(SHCNE_DRIVEREMOVED, volumePidl(v.mountPoint), nullptr);
  for (const TMountedVolume& v : now)
    if (!has(volumes_, v.mountPoint)) Queue(SHCNE_DRIVEADDGUI, volumePidl(v.mountPoint), nullptr);
  volumes_ = std::move(now);
}

}  // namespace pixolet
