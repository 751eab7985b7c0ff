#pragma once
// TShellChangeSource: turns inotify events on the watched folders and changes of the mount
// table into the shell's notifications (event word and PIDL pair) for one TShellFileNotifier.
//
//   created / moved in        SHCNE_MKDIR or SHCNE_CREATE (a link to a folder counts as a folder)
//   deleted / moved out       SHCNE_RMDIR or SHCNE_DELETE
//   moved within watched      SHCNE_RENAMEFOLDER or SHCNE_RENAMEITEM with old and new list
//   written and closed        SHCNE_UPDATEITEM
//   queue overflow            SHCNE_UPDATEDIR for every watched folder
//   volume mounted/unmounted  SHCNE_DRIVEADDGUI / SHCNE_DRIVEREMOVED
//
// A folder reached by two routes (a Desktop item and the same folder below home) is reported
// for each route. Events read together are handed on after a short pause, so that a burst
// arrives as one batch. User-interface thread only.

#include <QObject>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/shell/ItemIdList.h"
#include "platform/shell/Mounts.h"

class QSocketNotifier;
class QTimer;

namespace pixolet {

class TShellFileNotifier;

class TShellChangeSource : public QObject {
  Q_OBJECT
 public:
  explicit TShellChangeSource(TShellFileNotifier* notifier);
  ~TShellChangeSource() override;

  // Opens inotify and watches every folder held (again); Stop closes it, keeping the holds.
  void Start();
  void Stop();

  void Watch(PCItemIDList absolute);
  void Unwatch(PCItemIDList absolute);
  bool Watching(PCItemIDList absolute) const;
  // Folders held but not watched because the system's watch limit was reached.
  int Unwatched() const;

  // Reads the mount table and reports volumes that came and went.
  void CheckMounts();
  // Reads what inotify has and delivers it at once (tests; normally after the pause).
  void ReadNow();

 private:
  struct Folder {
    std::string path;
    std::string route;  // the absolute list's bytes
    int holds = 0;
    int wd = -1;
  };
  struct Pending {
    uint32_t word;
    Pidl pidl1, pidl2;
  };

  void AddWatch(Folder& folder);
  void ReadEvents();
  void Deliver();
  void Queue(uint32_t word, Pidl pidl1, Pidl pidl2);
  std::vector<const Folder*> FoldersOf(int wd) const;

  TShellFileNotifier* notifier_;
  int fd_ = -1;
  QSocketNotifier* readNotifier_ = nullptr;
  int mountsFd_ = -1;
  QSocketNotifier* mountsNotifier_ = nullptr;
  QTimer* pause_ = nullptr;
  std::map<std::string, Folder> folders_;  // by route
  std::vector<Pending> pending_;
  std::vector<TMountedVolume> volumes_;
  bool limitLogged_ = false;
};

}  // namespace pixolet
