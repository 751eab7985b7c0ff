/*
 * A picture view that also shows a bitmap handed to it, takes focus on a click and reports double
 * clicks.
 */
#include "Graphs/Viewers/ImageView.h"

#include <QMouseEvent>

namespace pixolet {

TImageView::TImageView(QWidget* parent) : TPictureView(parent) {}

void TImageView::ShowBitmap(const TBitmap& bitmap) {
  // Clearing a set name reloads, which stops any running animation.
  SetFileName(std::string());
  ScrollTo(0, 0);
  picture_ = bitmap;
  PictureChanged();
}

void TImageView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  TPictureView::mousePressEvent(event);
}

void TImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (OnDblClick) OnDblClick(*this);
  event->accept();
}

}  // namespace pixolet
