#pragma once
// TShellFileNotifier: receives the shell's change notifications (Notify), buffers them, merges
// a burst of changes in one folder into one "folder updated" event (when MergeEvents is set)
// and reports them one at a time through OnShellChange, each from its own posted event, so a
// nested event loop inside a report takes the next one.
//
// Notifications come from the file system through TShellChangeSource: inotify on the folders
// registered with WatchFolder (the tree's expanded folders, the shown folder) and the mount
// table for volumes. Registration lasts while Active is true. User-interface thread only.

#include <QObject>
#include <functional>
#include <list>
#include <memory>

#include "platform/shell/ItemIdList.h"
#include "platform/shell/ShellEvents.h"

namespace pixolet {

class TShellChangeSource;

struct TShellBufferedEvent {
  Pidl Pidl1;  // owned copies of the pair that came with the notification
  Pidl Pidl2;
  TShellEventTypes Events;
  bool Handled = false;  // set while it is being reported
};

// The pair handed to OnShellChange; valid during the call only.
struct TShellPidlPair {
  PCItemIDList Pidl1 = nullptr;
  PCItemIDList Pidl2 = nullptr;
};

class TShellFileNotifier : public QObject {
  Q_OBJECT
 public:
  using ShellChangeEvent = std::function<void(TShellFileNotifier* sender, TShellEventTypes events,
                                              const TShellPidlPair&)>;

  explicit TShellFileNotifier(QObject* parent = nullptr);
  ~TShellFileNotifier() override;

  ShellChangeEvent OnShellChange;
  bool MergeEvents = false;

  bool Active() const { return active_; }
  // False deregisters (no more notifications); true registers again; the same value does nothing.
  void SetActive(bool active);

  // One notification from the shell (its event word and the two lists, either may be nil).
  // Image updates are reported at once; everything else is buffered and a report is posted.
  void Notify(uint32_t eventWord, PCItemIDList pidl1, PCItemIDList pidl2);

  // Counted per folder: the folder is watched while any holder wants it. Running out of
  // watches leaves the extra folders unwatched, without an error.
  void WatchFolder(PCItemIDList absolute);
  void UnwatchFolder(PCItemIDList absolute);
  bool Watching(PCItemIDList absolute) const;

  // Events waiting to be reported, oldest first.
  const std::list<std::unique_ptr<TShellBufferedEvent>>& Waiting() const { return events_; }
  // The merge pass (runs before every report when MergeEvents is set).
  void Merge();
  // The source of file-system notifications (tests drive its mount check).
  TShellChangeSource& Source() { return *source_; }

 protected:
  // Registers with the shell.
  virtual void Register();
  void customEvent(QEvent* event) override;

 private:
  void ReportNext();

  std::unique_ptr<TShellChangeSource> source_;
  std::list<std::unique_ptr<TShellBufferedEvent>> events_;
  bool active_ = false;
};

}  // namespace pixolet
