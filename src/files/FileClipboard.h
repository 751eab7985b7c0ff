#pragma once
// TFileClipboard: the file lists the program exchanges with the desktop's file managers through
// the system clipboard. CutFiles and CopyFiles put Files there in every format the file
// managers read (platform/clipboard: a URI list with the GNOME and KDE cut markers), as one
// QMimeData; ReadFiles takes a list back from whichever of those formats is there. A list read
// after a cut empties the clipboard, so cut files are pasted once, as the file managers do.
//
// CanPaste follows the clipboard: recomputed on every change (by us or by another program),
// each change reported by OnChange. One per main window; user-interface thread only (it needs
// the QGuiApplication).

#include <QObject>
#include <string>
#include <vector>

namespace pixolet {

class TFileClipboard : public QObject {
  Q_OBJECT
 public:
  explicit TFileClipboard(QObject* parent = nullptr);

  // Full paths: filled by the caller before a cut or copy, by ReadFiles after a read.
  std::vector<std::string> Files;

  // Put Files on the clipboard for a copy or a move; nothing happens when Files is empty.
  void CopyFiles();
  void CutFiles();
  // When the clipboard holds a file list: Files and IsCut from it (after a cut the clipboard is
  // emptied). Otherwise Files and IsCut are left as they were.
  void ReadFiles();

  // The clipboard holds a list of local files.
  bool CanPaste() const { return canPaste_; }
  // The last list read was put there by a cut.
  bool IsCut() const { return isCut_; }

 signals:
  // The clipboard changed; CanPaste is up to date.
  void OnChange();

 private:
  void Put(bool cut);
  void ClipboardChanged();

  bool canPaste_ = false;
  bool isCut_ = false;
};

}  // namespace pixolet
