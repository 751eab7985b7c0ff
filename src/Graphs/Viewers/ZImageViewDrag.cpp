// The file shown dragged out of the zooming view: a left press on a picture that fits the view
// (one that is larger pans instead, and area zoom has its own mouse) starts a drag of the file's
// URL once the mouse moves past the system's threshold.

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPixmap>

#include "Graphs/Viewers/ZImageView.h"
#include "widgets/FileDrag.h"

namespace pixolet {

namespace {

constexpr int kDragPictureSide = 96;

}  // namespace

void TZImageView::FileDragPress(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  fileDragPending_ = event->button() == Qt::LeftButton && !Panning() && !FileName().empty() &&
                     (Animating() || PictureRect().contains(at));
  fileDragStart_ = at;
}

bool TZImageView::FileDragMove(QMouseEvent* event) {
  if (!fileDragPending_ || !(event->buttons() & Qt::LeftButton)) return false;
  if ((event->position().toPoint() - fileDragStart_).manhattanLength() <
      QApplication::startDragDistance())
    return true;
  fileDragPending_ = false;
  SetDragShape(false);
  auto* drag = new QDrag(this);
  drag->setMimeData(NewFileDragData({FileName()}, TDragOrigin::Viewer));
  if (!picture_.Empty())
    drag->setPixmap(
        QPixmap::fromImage(BitmapRegion(picture_, QRect(0, 0, picture_.Width(), picture_.Height()))
                               .scaled(kDragPictureSide, kDragPictureSide, Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation)));
  // A file manager the file is dropped on chooses copy or move; the main window moves.
  drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
  return true;
}

}  // namespace pixolet
