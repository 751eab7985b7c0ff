#include "Graphs/Viewers/ZImageView.h"

#include <QPainter>

#include "Graphs/ImageOps/ImageAdjust.h"
#include "Graphs/ImageOps/ImageEffects.h"
#include "Graphs/ImageOps/ImageRotate.h"
#include "Graphs/ImageSource/ImageDLL.h"
#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/StandardLoaders.h"
#include "platform/graphics/GraphicErrors.h"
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

// A side times percent / 100, rounded half away from zero; never below one pixel.
int ScaledSide(int side, int percent) {
  return std::max(1, static_cast<int>((int64_t{side} * percent + 50) / 100));
}

}  // namespace

TZImageView::TZImageView(QWidget* parent) : TPictureView(parent) {
  setObjectName("ImageView");
  PrepareLoaders();
}

TZImageView::~TZImageView() = default;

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

void TZImageView::PictureLoaded() {
  if (zoomEnabled_) ResetZoomSource();
  reference_ = picture_;
  lastAdjustment_ = adNone;
  orientation_.Reset();
  scalePercent_ = 100;
}

void TZImageView::Redraw() {
  // A rotated or rescaled picture is shown whole again in area-zoom mode.
  if (zoomEnabled_) ResetZoomSource();
  PictureChanged();
}

void TZImageView::RotateFlip(int code) {
  if (picture_.Empty()) return;
  pixolet::RotateFlip(picture_, code);
  orientation_.Apply(code);
  Redraw();
}

void TZImageView::Scale(int percent) {
  if (reference_.Empty() || percent <= 0) return;
  TBitmap result;
  result.SetPixelFormat(TPixelFormat::pf24bit);
  result.SetSize(ScaledSide(reference_.Width(), percent), ScaledSide(reference_.Height(), percent));
  reference_.StretchDraw(result, {0, 0, result.Width(), result.Height()}, true);
  picture_ = std::move(result);
  scalePercent_ = percent;
  orientation_.Reset();
  Redraw();
}

void TZImageView::BeginAdjustment(TAdjustment kind) {
  if (lastAdjustment_ == kind) return;
  // The previous adjustment, rotation or scale becomes permanent.
  reference_ = picture_;
  lastAdjustment_ = kind;
  orientation_.Reset();
  scalePercent_ = 100;
}

void TZImageView::Present() {
  if (scalePercent_ != 100) {
    TBitmap scaled;
    scaled.SetPixelFormat(TPixelFormat::pf24bit);
    scaled.SetSize(ScaledSide(scratch_.Width(), scalePercent_),
                   ScaledSide(scratch_.Height(), scalePercent_));
    scratch_.StretchDraw(scaled, {0, 0, scaled.Width(), scaled.Height()}, true);
    scratch_ = std::move(scaled);
  }
  for (int code : orientation_.Codes()) pixolet::RotateFlip(scratch_, code);
  std::swap(picture_, scratch_);
  PictureChanged();
}

template <typename Compute>
void TZImageView::Adjust(TAdjustment kind, Compute compute) {
  if (picture_.Empty()) return;
  BeginAdjustment(kind);
  compute(reference_, scratch_);
  Present();
}

void TZImageView::Brightness(int value) {
  Adjust(adBrightness,
         [value](const TBitmap& base, TBitmap& out) { AdjustBrightness(base, out, value); });
}

void TZImageView::Contrast(int value) {
  if (value < -255 || value > 255) throw ERangeError();
  Adjust(adContrast,
         [value](const TBitmap& base, TBitmap& out) { AdjustContrast(base, out, value); });
}

void TZImageView::Hue(int degrees) {
  Adjust(adHue, [degrees](const TBitmap& base, TBitmap& out) { AdjustHue(base, out, degrees); });
}

void TZImageView::Saturation(int value) {
  Adjust(adSaturation,
         [value](const TBitmap& base, TBitmap& out) { AdjustSaturation(base, out, value); });
}

void TZImageView::Effect(const std::string& name) {
  const int index = EffectIndex(name);
  if (index < 0 || reference_.Empty()) return;
  ApplyEffect(reference_, index, filtered_);
  if (filtered_.Empty()) return;  // a picture under 3 x 3 has nothing to filter
  if (filtered_.Width() == reference_.Width() && filtered_.Height() == reference_.Height()) {
    std::swap(scratch_, filtered_);
  } else {
    // The border the kernel cannot reach is stretched over, so the picture keeps its size.
    if (scratch_.Width() != reference_.Width() || scratch_.Height() != reference_.Height() ||
        scratch_.PixelFormat() != TPixelFormat::pf24bit) {
      scratch_.SetPixelFormat(TPixelFormat::pf24bit);
      scratch_.SetSize(reference_.Width(), reference_.Height());
    }
    filtered_.StretchDraw(scratch_, {0, 0, scratch_.Width(), scratch_.Height()}, false);
  }
  Present();
}

void TZImageView::SaveAs(const std::string& fileName) const {
  // The shown picture is always 24-bit: no copy needed to hand it to the loaders.
  TLinearBitmap linear;
  linear.AssignFromBitmap(picture_);
  linear.SaveToFile(fileName);
}

}  // namespace pixolet
