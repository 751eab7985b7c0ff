#include "Graphs/Viewers/ZImageView.h"

#include <QPainter>
#include <QThreadPool>

#include "Graphs/ImageOps/ImageEffects.h"
#include "Graphs/ImageOps/ImageRotate.h"
#include "Graphs/ImageSource/ImageDLL.h"
#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/StandardLoaders.h"
#include "Graphs/View/ViewFit.h"
#include "Graphs/View/ViewPicture.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/log/Log.h"
#include "platform/paths/Paths.h"

namespace pixolet {

namespace {

// The loaders and the program's image plug-ins, once per process.
void PrepareLoaders() {
  static const bool scanned = [] {
    RegisterStandardLoaders();
    ImageDLLScan(paths::ExecutableDir());
    return true;
  }();
  (void)scanned;
}

}  // namespace

TZImageView::TZImageView(QWidget* parent)
    : TPictureView(parent), pool_(std::make_unique<QThreadPool>()) {
  setObjectName("ImageView");
  pool_->setMaxThreadCount(1);
  PrepareLoaders();
}

TZImageView::~TZImageView() {
  // A decode still running posts to this view: it ends before the view does.
  pool_->waitForDone();
}

void TZImageView::SetShowBorder(bool on) {
  showBorder_ = on;
  viewport()->update();
}

void TZImageView::SetKeepAspect(bool on) {
  keepAspect_ = on;
  viewport()->update();
}

void TZImageView::SetBorderWidth(int width) {
  borderWidth_ = width;
  viewport()->update();
}

void TZImageView::SetZoomEnabled(bool on) {
  zoomEnabled_ = on;
  zoomMouse_ = zmIdle;
  ResetZoomSource();
}

void TZImageView::ResetZoomSource() {
  zoomSource_ = {0, 0, picture_.Width(), picture_.Height()};
  viewport()->update();
}

void TZImageView::PictureLoaded(const TViewPictureResult& result) {
  ++generation_;
  requested_ = QSize();
  still_ = !result.Animation && !picture_.Empty();
  if (result.Animation) return;  // the images stay as they were
  if (zoomEnabled_) ResetZoomSource();
  reference_ = picture_;
  natural_ = result.NaturalWidth > 0 ? QSize(result.NaturalWidth, result.NaturalHeight)
                                     : QSize(picture_.Width(), picture_.Height());
  fittable_ = result.Fittable;
  lastAdjustment_ = adNone;
  op_ = {};
  steps_.clear();
  scratch_.SetSize(0, 0);
  zoomPictureValid_ = false;
  orientation_.Reset();
  scalePercent_ = 0;
}

void TZImageView::Redraw() {
  // A rotated or rescaled picture is shown whole again in area-zoom mode.
  if (zoomEnabled_) ResetZoomSource();
  PictureChanged();
}

void TZImageView::Present() {
  const QSize shown = ShownSize();
  ResizePicture(Adjusted(), shown.width(), shown.height(), picture_);
  for (int code : orientation_.Codes()) pixolet::RotateFlip(picture_, code);
  zoomPictureValid_ = false;
  PictureChanged();
  NeedPixels(shown);
}

void TZImageView::RotateFlip(int code) {
  if (picture_.Empty()) return;
  const QSize before = ShownSize();
  const TViewOrientation previous = orientation_;
  orientation_.Apply(code);
  if (ShownSize() != before) {
    // Turned, the picture fits the client otherwise.
    Present();
  } else {
    try {
      pixolet::RotateFlip(picture_, code);
    } catch (...) {
      orientation_ = previous;
      throw;
    }
    zoomPictureValid_ = false;
  }
  Redraw();
}

void TZImageView::Scale(int percent) {
  if (reference_.Empty() || percent <= 0) return;
  if (int64_t{PercentSide(natural_.width(), percent)} * PercentSide(natural_.height(), percent) >
      kMaxBitmapPixels)
    throw EOutOfResources("Out of system resources");
  // The base picture, unrotated and without the current operation, at the chosen size.
  scalePercent_ = percent;
  orientation_.Reset();
  op_ = {};
  Present();
  if (zoomEnabled_) ResetZoomSource();
}

void TZImageView::BeginAdjustment(TAdjustment kind) {
  if (lastAdjustment_ == kind) return;
  // The previous adjustment and the rotations become permanent.
  const std::vector<int> codes = orientation_.Codes();
  if (op_.Kind != TViewOpKind::None) std::swap(reference_, scratch_);
  for (int code : codes) pixolet::RotateFlip(reference_, code);
  if (Turned()) natural_.transpose();
  if (op_.Kind != TViewOpKind::None || !codes.empty()) steps_.push_back({op_, codes});
  op_ = {};
  lastAdjustment_ = kind;
  orientation_.Reset();
}

void TZImageView::Operate(const TViewOp& op) {
  // A picture under 3 x 3 has nothing for a kernel to filter: nothing changes.
  if (op.Kind == TViewOpKind::Effect && EffectKernel(op.Value) &&
      (reference_.Width() < 3 || reference_.Height() < 3))
    return;
  ApplyViewOp(reference_, op, scratch_, filtered_);
  op_ = op;
  Present();
}

void TZImageView::Brightness(int value) {
  if (picture_.Empty()) return;
  BeginAdjustment(adBrightness);
  Operate({TViewOpKind::Brightness, value});
}

void TZImageView::Contrast(int value) {
  if (value < -255 || value > 255) throw ERangeError();
  if (picture_.Empty()) return;
  BeginAdjustment(adContrast);
  Operate({TViewOpKind::Contrast, value});
}

void TZImageView::Hue(int degrees) {
  if (picture_.Empty()) return;
  BeginAdjustment(adHue);
  Operate({TViewOpKind::Hue, degrees});
}

void TZImageView::Saturation(int value) {
  if (picture_.Empty()) return;
  BeginAdjustment(adSaturation);
  Operate({TViewOpKind::Saturation, value});
}

void TZImageView::Effect(const std::string& name) {
  const int index = EffectIndex(name);
  if (index < 0 || reference_.Empty()) return;
  Operate({TViewOpKind::Effect, index});
}

TBitmap TZImageView::SavedPicture() const {
  TBitmap full;
  // An animation frame, or a picture shown without a file: what the view shows.
  if (!still_ || FileName().empty()) {
    CopyPicture(picture_, full);
    return full;
  }
  // A reference of the picture's own size is the file's pixels; a fitted one, shrunk or
  // stretched, is not.
  if (reference_.Width() == natural_.width() && reference_.Height() == natural_.height()) {
    CopyPicture(Adjusted(), full);
  } else {
    // The file again at its own size, given the edits made since it was loaded.
    const QSize own = StepsSwapSides(steps_) ? natural_.transposed() : natural_;
    try {
      full = LoadDetailPicture(FileName(), UsesLoaderFramework(), own.width(), own.height());
    } catch (const std::exception& e) {
      LogLine("Cannot read " + FileName() + " again: " + e.what());
      full.SetSize(0, 0);
    }
    if (full.Width() != own.width() || full.Height() != own.height()) {
      // Changed or gone since it was shown: what the view shows.
      CopyPicture(picture_, full);
      return full;
    }
    ReplayViewSteps(full, steps_);
    if (op_.Kind != TViewOpKind::None) {
      TBitmap adjusted, filtered;
      ApplyViewOp(full, op_, adjusted, filtered);
      full = std::move(adjusted);
    }
  }
  for (int code : orientation_.Codes()) pixolet::RotateFlip(full, code);
  return full;
}

void TZImageView::SaveAs(const std::string& fileName) const {
  const TBitmap full = SavedPicture();
  TLinearBitmap linear;
  linear.AssignFromBitmap(full);
  linear.SaveToFile(fileName);
}

}  // namespace pixolet
