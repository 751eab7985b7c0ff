#pragma once
// TPictureView: what the two image views share on top of the scrolling base. It shows one
// 24-bit picture, centred when smaller than the client and scrolled by dragging when larger,
// plays GIF animations (frames drawn on the user-interface thread), and pops up ImagePopUp for
// a right click on the picture, ClientPopUp beside it. Setting FileName loads the file
// (LoadViewPicture); changing ShrinkIfLarger or StretchIfSmaller reloads it.
// The zooming view adds area zoom and the image operations; the simple view adds showing a
// bitmap handed to it. User-interface thread only.

#include <QMenu>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Graphs/View/ViewPicture.h"
#include "platform/graphics/Bitmap.h"
#include "widgets/WindowControl.h"

namespace pixolet {

class TGifAnimator;
class TGifImage;

class TPictureView : public TWindowControl {
  Q_OBJECT
 public:
  explicit TPictureView(QWidget* parent = nullptr);
  ~TPictureView() override;

  const std::string& FileName() const { return fileName_; }
  // Loads and shows the file; the same name again does nothing. Errors of the loader-framework
  // formats propagate (the picture is then empty).
  void SetFileName(const std::string& name);
  bool ShrinkIfLarger() const { return shrinkIfLarger_; }
  void SetShrinkIfLarger(bool on);
  bool StretchIfSmaller() const { return stretchIfSmaller_; }
  void SetStretchIfSmaller(bool on);

  // Cleared by themselves when the menu is destroyed.
  QPointer<QMenu> ImagePopUp;
  QPointer<QMenu> ClientPopUp;

  // The picture shown (empty while an animation plays).
  const TBitmap& Picture() const { return picture_; }
  int DragCursor() const { return dragCursor_; }
  bool Animating() const;
  const TGifImage& Gif() const { return *gif_; }
  bool Panning() const { return panning_; }

  void UpdateScrollRange() override;

 protected:
  // Whether ".wbmp", the plug-in formats and ".dcom" take their own paths (zooming view).
  virtual bool UsesLoaderFramework() const { return false; }
  // After every load: a still picture (also an empty one), or an animation (result.Animation).
  virtual void PictureLoaded(const TViewPictureResult& result) { (void)result; }
  // DICOM messages of the last load, one message box each by default.
  virtual void ShowMessages(const std::vector<std::string>& messages);

  // Stops a drag and an animation, then shows the picture as it now is.
  void EndDrag();
  void PictureChanged();
  // The picture's rectangle in the client (centred per axis when smaller).
  QRect PictureRect() const;
  void PaintPicture(QPainter& painter);
  void PaintContents(QPainter& painter) override;
  // Opens ImagePopUp on the picture and ClientPopUp beside it.
  void PopUpAt(const QPoint& clientPoint);
  void SetDragShape(bool dragging);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // An animation follows the fit rule for the new client.
  void resizeEvent(QResizeEvent* event) override;

  TBitmap picture_;

 private:
  // Loads the file again, as after a change of the fit settings.
  void Reload();
  void Load();
  void StopAnimation();
  void ShowFrame(const TBitmap& frame);
  // The animation's rectangle: its fitted or own size, centred in the client.
  void PlaceAnimation();

  std::string fileName_;
  bool shrinkIfLarger_ = false;
  bool stretchIfSmaller_ = false;
  int dragCursor_ = 0;
  bool panning_ = false;
  QPoint dragMouse_;
  QPoint dragScroll_;
  std::unique_ptr<TGifImage> gif_;
  std::unique_ptr<TGifAnimator> animator_;
  bool animationFitted_ = false;
  QRect animationRect_;
  QSize animationSize_;  // the GIF's own size
  QImage frame_;         // the last frame the animator handed over
};

// A zero-copy view of part of a 24-bit bitmap, for painting.
QImage BitmapRegion(const TBitmap& bitmap, const QRect& rect);

}  // namespace pixolet
