#pragma once
// TImageView: the simple image view (the conversion tool's before and after panes). It shows a
// file read through the reader registry (with the JPEG scale search and GIF animation), or a
// bitmap handed to it; no area zoom, no image operations. A failed load shows the background
// only. User-interface thread only.

#include <functional>

#include "Graphs/Viewers/PictureView.h"

namespace pixolet {

class TImageView : public TPictureView {
  Q_OBJECT
 public:
  explicit TImageView(QWidget* parent = nullptr);

  std::function<void(TImageView&)> OnDblClick;

  // Shows a copy of the bitmap (made 24-bit); FileName becomes empty.
  void ShowBitmap(const TBitmap& bitmap);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace pixolet
