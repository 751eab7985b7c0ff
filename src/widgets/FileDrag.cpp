/*
 * Builds and reads the drag data of the program's controls. NewFileDragData stores the paths as
 * local-file URLs, and MarkDragOrigin adds a mark "<pid> <origin name>" under a private MIME type.
 * DragOriginOf accepts that mark only when its pid prefix is this process's id and the name is a
 * known control. Any other mark, or no mark at all, gives Outside.
 */
#include "widgets/FileDrag.h"

#include <unistd.h>

#include <QMimeData>
#include <QUrl>

namespace pixolet {

namespace {

constexpr const char* kOriginMime = "application/x-pixolet-drag-origin";
// Indexed by the enum's value, so the order must stay Outside, Tree, Thumbs, Viewer, as in
// TDragOrigin.
constexpr const char* kOrigins[] = {"outside", "tree", "thumbs", "viewer"};

}  // namespace

QMimeData* NewFileDragData(const std::vector<std::string>& paths, TDragOrigin origin) {
  QList<QUrl> urls;
  for (const std::string& path : paths)
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  auto* data = new QMimeData;
  data->setUrls(urls);
  MarkDragOrigin(*data, origin);
  return data;
}

void MarkDragOrigin(QMimeData& data, TDragOrigin origin) {
  const std::string mark = std::to_string(::getpid()) + " " + kOrigins[static_cast<int>(origin)];
  data.setData(kOriginMime, QByteArray::fromStdString(mark));
}

TDragOrigin DragOriginOf(const QMimeData* data) {
  if (!data || !data->hasFormat(kOriginMime)) return TDragOrigin::Outside;
  const std::string mark = data->data(kOriginMime).toStdString();
  const std::string ours = std::to_string(::getpid()) + " ";
  // rfind from position 0 is a prefix test, and the trailing space makes the pid match whole: in
  // process 12, "12 tree" passes but "123 tree" does not.
  if (mark.rfind(ours, 0) != 0) return TDragOrigin::Outside;
  const std::string name = mark.substr(ours.size());
  // Starts at 1 because a mark naming "outside" ends as Outside anyway through the fall-through
  // below.
  for (int i = 1; i < 4; ++i)
    if (name == kOrigins[i]) return static_cast<TDragOrigin>(i);
  return TDragOrigin::Outside;
}

std::vector<std::string> DraggedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

}  // namespace pixolet
