#pragma once
// TZImageView: the main window's image viewer. On top of TPictureView it reads the
// loader-framework formats and DICOM files, keeps a reference image beside the working image
// (Picture()) for the image operations, and offers area zoom: a source rectangle of the picture
// fills the client, with a navigator border showing where it lies (left drag pans, right drag
// selects the next rectangle, double click shows the whole picture again).
//
// The operations (rotate or flip, scale, brightness, contrast, hue, saturation, effects) work
// from the reference image, so sliders moved back and forth never accumulate rounding. The
// rotations, flips and the scale applied since the reference was taken are remembered and
// applied to every later slider or effect result, so that a rotated picture stays rotated when
// it is made brighter. User-interface thread only.

#include <string>

#include "Graphs/View/ViewOrientation.h"
#include "Graphs/Viewers/PictureView.h"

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
  // Writes the working image through the loader framework (the extension decides the format).
  void SaveAs(const std::string& fileName) const;
  const TBitmap& Reference() const { return reference_; }
  int LastAdjustment() const { return lastAdjustment_; }

 protected:
  bool UsesLoaderFramework() const override { return true; }
  void PictureLoaded() override;
  void PaintContents(QPainter& painter) override;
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
  // The base of a slider adjustment: the working image becomes the reference when the slider
  // differs from the last one.
  void BeginAdjustment(TAdjustment kind);
  // Runs a slider adjustment from its base into the scratch picture and shows the result.
  template <typename Compute>
  void Adjust(TAdjustment kind, Compute compute);
  // The scratch picture, computed from the reference, becomes the working image through the
  // scale and the orientation applied since. The old working image's memory becomes the next
  // scratch: a 24-megapixel picture is not allocated afresh on every slider step.
  void Present();
  void Redraw();

  TBitmap reference_;
  TBitmap scratch_;
  TBitmap filtered_;  // an effect's output before it is stretched over the reference's size
  TAdjustment lastAdjustment_ = adNone;
  TViewOrientation orientation_;
  int scalePercent_ = 100;

  bool showBorder_ = true;
  bool keepAspect_ = true;
  int borderWidth_ = 7;
  bool zoomEnabled_ = false;
  TRect zoomSource_;
  TZoomMouse zoomMouse_ = zmIdle;
  QPoint pressPoint_;
  QPoint lastPoint_;
};

}  // namespace pixolet
