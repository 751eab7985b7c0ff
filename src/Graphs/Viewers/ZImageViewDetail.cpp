// The zooming view's sizes in the picture's own pixels: the shown size for a scale or the fit
// rule, refitting on resize, and the decode with more pixels when the reference has too few
// for a scale or a zoomed area (one at a time on the view's own worker; the result comes back
// through the event loop and is dropped when another file was loaded meanwhile).

#include <QResizeEvent>
#include <QThreadPool>
#include <algorithm>
#include <cstdlib>

#include "Graphs/ImageOps/ImageRotate.h"
#include "Graphs/View/ViewFit.h"
#include "Graphs/Viewers/ZImageView.h"
#include "platform/log/Log.h"

namespace pixolet {

namespace {

// Whether a decode of the file has the shape of the picture first loaded: a JPEG scale rounds
// each side up, so one pixel per side is allowed. A file replaced meanwhile fails this.
bool SameShape(const TBitmap& picture, QSize natural) {
  const int64_t w = picture.Width(), h = picture.Height();
  if (w > natural.width() || h > natural.height()) return false;
  const int64_t skew = std::llabs(w * natural.height() - h * natural.width());
  return skew <= int64_t{natural.width()} + natural.height();
}

}  // namespace

bool TZImageView::Turned() const {
  return orientation_.SwapsSides();
}

QSize TZImageView::NaturalSize() const {
  return Turned() ? natural_.transposed() : natural_;
}

double TZImageView::ShownPercent() const {
  const QSize own = NaturalSize();
  if (own.isEmpty() || picture_.Empty()) return 100.0;
  return 100.0 * picture_.Width() / own.width();
}

QSize TZImageView::ShownSize() const {
  if (scalePercent_ > 0)
    return {PercentSide(natural_.width(), scalePercent_),
            PercentSide(natural_.height(), scalePercent_)};
  if (!fittable_) return natural_;
  // The fit rule applies to the picture as it is shown, turned or not.
  const QSize own = NaturalSize();
  const QSize client = viewport()->size();
  const TViewFit fit = FitToView(own.width(), own.height(), client.width(), client.height(),
                                 ShrinkIfLarger(), StretchIfSmaller());
  const QSize shown(fit.Width, fit.Height);
  return Turned() ? shown.transposed() : shown;
}

void TZImageView::resizeEvent(QResizeEvent* event) {
  TPictureView::resizeEvent(event);
  if (!still_ || scalePercent_ > 0) return;
  QSize now(picture_.Width(), picture_.Height());
  if (Turned()) now.transpose();
  if (ShownSize() == now) return;
  // The zoomed area stays where it was on the refitted picture.
  const QSize before(picture_.Width(), picture_.Height());
  Present();
  if (!zoomEnabled_ || before.isEmpty()) return;
  auto rescale = [](int v, int to, int from) { return static_cast<int>(int64_t{v} * to / from); };
  zoomSource_ = {rescale(zoomSource_.Left, picture_.Width(), before.width()),
                 rescale(zoomSource_.Top, picture_.Height(), before.height()),
                 rescale(zoomSource_.Right, picture_.Width(), before.width()),
                 rescale(zoomSource_.Bottom, picture_.Height(), before.height())};
}

void TZImageView::NeedPixels(QSize shown) {
  if (!still_ || FileName().empty()) return;
  // The picture has no more pixels than its own; a pixel short is not worth a decode.
  const QSize need = shown.boundedTo(natural_);
  if (need.width() <= reference_.Width() + 1 && need.height() <= reference_.Height() + 1) return;
  // In the file's own orientation, as the decoder sees it.
  const QSize box = StepsSwapSides(steps_) ? need.transposed() : need;
  // A JPEG scale gives what it gives: the same box is not asked twice.
  if (box.width() <= requested_.width() && box.height() <= requested_.height()) return;
  if (decoding_) return;  // DecodeDone looks again
  StartDecode(box);
}

void TZImageView::StartDecode(QSize box) {
  requested_ = requested_.expandedTo(box);
  decoding_ = true;
  const QSize natural = StepsSwapSides(steps_) ? natural_.transposed() : natural_;
  // The worker gets copies: the view goes on changing while it decodes.
  pool_->start([this, generation = generation_, path = FileName(),
                framework = UsesLoaderFramework(), steps = steps_, box, natural] {
    auto picture = std::make_shared<TBitmap>();
    try {
      *picture = LoadDetailPicture(path, framework, box.width(), box.height());
      if (!SameShape(*picture, natural)) picture->SetSize(0, 0);
      ReplayViewSteps(*picture, steps);
    } catch (const std::exception& e) {
      LogLine("Cannot show " + path + ": " + e.what());
      picture->SetSize(0, 0);
    }
    // The view waits for this worker before it goes, so it is still there to post to.
    QMetaObject::invokeMethod(
        this,
        [this, generation, picture, done = steps.size()] { DecodeDone(generation, picture, done); },
        Qt::QueuedConnection);
  });
}

void TZImageView::DecodeDone(unsigned generation, std::shared_ptr<TBitmap> picture,
                             size_t stepsDone) {
  decoding_ = false;
  if (generation != generation_) {
    // Another file came meanwhile: what it needs was not asked for yet.
    if (still_) NeedPixels(ShownSize());
    viewport()->update();
    return;
  }
  if (picture->Empty()) return;
  // The operations that became permanent while the worker decoded.
  ReplayViewSteps(*picture,
                  std::vector<TViewStep>(steps_.begin() + static_cast<std::ptrdiff_t>(stepsDone),
                                         steps_.end()));
  if (picture->Width() <= reference_.Width() && picture->Height() <= reference_.Height()) return;
  reference_ = std::move(*picture);
  if (op_.Kind != TViewOpKind::None) ApplyViewOp(reference_, op_, scratch_, filtered_);
  Present();
}

const TBitmap& TZImageView::ZoomPicture() {
  const TBitmap& adjusted = Adjusted();
  // Only a reference with more pixels than the working image shows more.
  if (int64_t{adjusted.Width()} * adjusted.Height() <=
      int64_t{picture_.Width()} * picture_.Height())
    return picture_;
  if (orientation_.Identity()) return adjusted;
  if (!zoomPictureValid_) {
    CopyPicture(adjusted, zoomPicture_);
    for (int code : orientation_.Codes()) pixolet::RotateFlip(zoomPicture_, code);
    zoomPictureValid_ = true;
  }
  return zoomPicture_;
}

void TZImageView::ZoomNeedsPixels(const TRect& target) {
  if (zoomSource_.Width() <= 0 || zoomSource_.Height() <= 0) return;
  // The whole picture at the zoom's magnification.
  const double scale = std::max(double(target.Width()) / zoomSource_.Width(),
                                double(target.Height()) / zoomSource_.Height());
  if (scale <= 1.0) return;
  QSize whole(static_cast<int>(picture_.Width() * scale + 0.5),
              static_cast<int>(picture_.Height() * scale + 0.5));
  if (Turned()) whole.transpose();
  NeedPixels(whole);
}

}  // namespace pixolet
