#pragma once
// The file drags of the program's controls. Their data names the files as "text/uri-list", so
// that the desktop's file managers take them, and carries a mark naming the control the drag
// started in together with this process's id: a drop on the main window tells its own drags
// (and which rule applies to them) from another program's. User-interface thread.

#include <string>
#include <vector>

class QMimeData;

namespace pixolet {

// Where a drag started: one of the main window's controls, or another program.
enum class TDragOrigin { Outside, Tree, Thumbs, Viewer };

// New drag data naming the files (absolute paths), marked with the origin.
QMimeData* NewFileDragData(const std::vector<std::string>& paths, TDragOrigin origin);
void MarkDragOrigin(QMimeData& data, TDragOrigin origin);
// Outside for data without our mark, or with the mark of another process.
TDragOrigin DragOriginOf(const QMimeData* data);
// The local files the data names, in order (URLs that are not local files left out).
std::vector<std::string> DraggedFiles(const QMimeData* data);

}  // namespace pixolet
