#pragma once
// TZImageView: the main window's image viewer. On top of TPictureView it reads the
// loader-framework formats and DICOM files, keeps a reference image beside the working image
// (Picture()) for the image operations, and offers area zoom: a source rectangle of the picture
// fills the client, with a navigator border showing where it lies (left drag pans, right drag
// selects the next rectangle, double click shows the whole picture again). Outside area zoom, a
// left drag on a picture that fits the view drags the file out (ZImageViewDrag.cpp).
//
// The operations (rotate or flip, scale, brightness, contrast, hue, saturation, effects) work
// from the reference image, so sliders moved back and forth never accumulate rounding. The
// rotations, flips and the scale applied since the reference was taken are remembered and
// applied to every later slider or effect result, so that a rotated picture stays rotated when
// it is made brighter.
//
// Sizes are the picture's own: the scales are percentages of the picture's pixels, not of the
// fitted decode, and while no scale is chosen the fitted modes refit on every resize. The
// reference may hold fewer pixels than a scale or a zoomed area needs (a fitted load decodes
// small); the view then shows what it has stretched, decodes the file again with the pixels
// needed on a worker thread (ZImageViewDetail.cpp), replays the operations on it and swaps it
// in. A result for a file no longer shown is dropped. User-interface thread only.

#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "Graphs/View/ViewOperations.h"
#include "Graphs/View/ViewOrientation.h"
#include "Graphs/Viewers/PictureView.h"

class QThreadPool;

namespace pixolet {

class TZImageView : public TPictureView {
  Q_OBJECT
 public:
  explicit TZImageView(QWidget* parent = nullptr);
  ~TZImageView() override;

  // Stored only, as the view's own double click handling does not call it.
  std::function<void(TZImageView&)> OnDblClick;
  bool DblClkEnable = false;
  // Repaint at once while panning in area-zoom mode instead of invalidating.
  bool ForceRepaint = true;

  bool ShowBorder() const { return showBorder_; }
  void SetShowBorder(bool on);
  bool KeepAspect() const { return keepAspect_; }
  void SetKeepAspect(bool on);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int width);
  bool ZoomEnabled() const { return zoomEnabled_; }
  void SetZoomEnabled(bool on);
  // In working-image pixels.
  TRect ZoomSource() const { return zoomSource_; }

  // The image operations. Each repaints the view.
  // 0 clockwise, 5 (and 2) counter-clockwise, 1 and 6 half turn, 3 and 4 mirrors.
  void RotateFlip(int code);
  void Scale(int percent);
  void Brightness(int value);
  void Contrast(int value);  // ERangeError outside -255..255, before anything changes
  void Hue(int degrees);
  void Saturation(int value);
  // By the effect's name; an unknown name changes nothing.
  void Effect(const std::string& name);
  // What Save As writes: the picture at the file's own size with the view's rotations,
  // adjustments and effects (the scale and the fit are how it is shown, not edits); the
  // working image when there is no file to read again or the file changed meanwhile.
  TBitmap SavedPicture() const;
  // Writes SavedPicture through the loader framework (the extension decides the format).
  void SaveAs(const std::string& fileName) const;
  const TBitmap& Reference() const { return reference_; }
  int LastAdjustment() const { return lastAdjustment_; }

  // The chosen scale, 0 while the picture is shown as loaded (fitted or at its own size).
  int ScalePercent() const { return scalePercent_; }
  // How large the picture is shown, in percent of its own pixels.
  double ShownPercent() const;
  // The picture's own size, as it is turned now.
  QSize NaturalSize() const;
  // Whether a decode with more pixels is under way.
  bool DetailPending() const { return decoding_; }
  // A left press waits for the mouse to move past the drag threshold to drag the file out.
  bool FileDragPending() const { return fileDragPending_; }
  // What area zoom samples: the working image, or the same picture with more pixels when
  // the reference holds them.
  const TBitmap& ZoomPicture();

 protected:
  bool UsesLoaderFramework() const override { return true; }
  void PictureLoaded(const TViewPictureResult& result) override;
  void PaintContents(QPainter& painter) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  enum TZoomMouse { zmIdle, zmPanning, zmSelecting };
  enum TAdjustment { adNone, adBrightness, adContrast, adHue, adSaturation };

  void ResetZoomSource();
  void PaintZoomed(QPainter& painter);
  void ZoomPress(QMouseEvent* event);
  void ZoomMove(QMouseEvent* event);
  void ZoomRelease(QMouseEvent* event);
  // The base of a slider adjustment: the shown result (with the rotations since) becomes the
  // reference when the slider differs from the last one.
  void BeginAdjustment(TAdjustment kind);
  // Runs an operation from the reference and shows the result.
  void Operate(const TViewOp& op);
  // The reference with the current operation, at the reference's resolution.
  const TBitmap& Adjusted() const { return op_.Kind == TViewOpKind::None ? reference_ : scratch_; }
  // The working image: the adjusted picture at the shown size, then the orientation.
  void Present();
  void Redraw();

  // ZImageViewDetail.cpp
  // The size the adjusted picture is stretched to before the orientation: the chosen scale of
  // the picture's own size, else the fit rule for the client (as the picture is turned), else
  // the picture's own size.
  QSize ShownSize() const;
  bool Turned() const;  // the orientation since the reference swaps width and height
  // Asks for a decode when the reference has fewer pixels than a picture of this size (before
  // the orientation) would need; one decode runs at a time.
  void NeedPixels(QSize shown);
  void StartDecode(QSize box);
  void DecodeDone(unsigned generation, std::shared_ptr<TBitmap> picture, size_t stepsDone);
  void ZoomNeedsPixels(const TRect& target);

  // ZImageViewDrag.cpp
  void FileDragPress(QMouseEvent* event);
  // True when the move belongs to a file drag (waiting for the threshold, or started now).
  bool FileDragMove(QMouseEvent* event);

  TBitmap reference_;
  TBitmap scratch_;      // the current operation's result (reference's size)
  TBitmap filtered_;     // an effect's output before it is stretched over the reference's size
  TBitmap zoomPicture_;  // the adjusted picture turned, for area zoom
  bool zoomPictureValid_ = false;
  TAdjustment lastAdjustment_ = adNone;
  TViewOp op_;
  std::vector<TViewStep> steps_;  // the reference's operations since the load
  TViewOrientation orientation_;
  int scalePercent_ = 0;

  // The picture's own size, turned as the reference is.
  QSize natural_;
  bool fittable_ = false;
  bool still_ = false;       // a still picture is loaded (not an animation, not nothing)
  unsigned generation_ = 0;  // bumped by every load: a decode for an older one is dropped
  bool decoding_ = false;
  QSize requested_;  // the largest box asked of a decode for this load
  std::unique_ptr<QThreadPool> pool_;

  bool showBorder_ = true;
  bool keepAspect_ = true;
  int borderWidth_ = 7;
  bool zoomEnabled_ = false;
  TRect zoomSource_;
  TZoomMouse zoomMouse_ = zmIdle;
  QPoint pressPoint_;
  QPoint lastPoint_;
  bool fileDragPending_ = false;
  QPoint fileDragStart_;
};

}  // namespace pixolet
