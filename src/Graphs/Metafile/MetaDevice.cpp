// The device context's state: mapping, objects, saved states, clipping and paths.
#include "Graphs/Metafile/MetaDevice.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace pixolet::metafile {

namespace {

// CreateObject hands out no slot above this and PutObject ignores larger indices, so the table
// holds at most 65536 entries.
constexpr uint32_t kMaxSlot = 65535;
// SaveDC ignores saves beyond this depth, bounding the stack a file can grow.
constexpr size_t kMaxSavedStates = 4096;
constexpr uint32_t kStockBit = 0x80000000u;

// Rejects any entry that is not finite or exceeds 1e9, and a determinant near zero, so no mapping
// can overflow or collapse every point onto a line.
bool Finite(const QTransform& t) {
  for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
    if (!std::isfinite(v) || std::abs(v) > 1e9) return false;
  return std::abs(t.determinant()) > 1e-12;
}

// Millimetres per logical unit of the metric map modes.
double MmPerUnit(int mode) {
  switch (mode) {
    case kMmLoMetric:
      return 0.1;
    case kMmHiMetric:
      return 0.01;
    case kMmLoEnglish:
      return 0.254;
    case kMmHiEnglish:
      return 0.0254;
    default:  // twips
      return 25.4 / 1440;
  }
}

// n has the top bit cleared: brushes 0 to 5, pens 6 to 8, fonts 10 to 17 except 15. Any other
// index gives an empty object that selecting ignores.
MetaObject StockObject(uint32_t n) {
  auto brush = [](QColor c) { return MetaBrush{MetaBrush::Kind::Solid, c, 0, {}}; };
  auto pen = [](QColor c) { return MetaPen{kPsSolid, 0, c, {}}; };
  switch (n) {
    case 0:
    case 18:  // DC_BRUSH
      return brush(Qt::white);
    case 1:
      return brush(QColor(0xC0, 0xC0, 0xC0));
    case 2:
      return brush(QColor(0x80, 0x80, 0x80));
    case 3:
      return brush(QColor(0x40, 0x40, 0x40));
    case 4:
      return brush(Qt::black);
    case 5:
      return MetaBrush{MetaBrush::Kind::Null, Qt::white, 0, {}};
    case 6:
      return pen(Qt::white);
    case 7:
    case 19:  // DC_PEN
      return pen(Qt::black);
    case 8:
      return MetaPen{kPsNull, 0, Qt::black, {}};
    default:
      if (n >= 10 && n <= 17 && n != 15) return MetaFont{};
      return std::monostate{};
  }
}

}  // namespace

// An invalid deviceToPicture is replaced by the identity. Text is enabled only when the
// application object is a QGuiApplication.
MetaDevice::MetaDevice(QImage& picture, const QTransform& deviceToPicture, QPointF pixelsPerMm)
    : picture_(picture),
      painter_(&picture),
      deviceToPicture_(Finite(deviceToPicture) ? deviceToPicture : QTransform()),
      pixelsPerMm_(pixelsPerMm) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
  canDrawText_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// --- mapping ---

void MetaDevice::SetWmfViewport(const QRectF& pictureRect) {
  wmfViewport_ = pictureRect;
  dc_.windowExt = {pictureRect.width(), pictureRect.height()};
}

void MetaDevice::SetMapMode(int mode) {
  if (mode < kMmText || mode > kMmAnisotropic) return;
  dc_.mapMode = mode;
}

void MetaDevice::SetWindowExt(QPointF e) {
  // Zero extents are ignored because LogicalToPicture divides by the window extent.
  if (e.x() != 0 && e.y() != 0) dc_.windowExt = e;
}

void MetaDevice::SetViewportOrg(QPointF p) {
  if (!wmfViewport_) dc_.viewportOrg = p;
}

void MetaDevice::SetViewportExt(QPointF e) {
  if (!wmfViewport_ && e.x() != 0 && e.y() != 0) dc_.viewportExt = e;
}

// Mode 1 leaves next at the identity, which resets the transform. Unknown modes, and results that
// fail Finite, keep the current transform.
void MetaDevice::ModifyWorldTransform(const QTransform& t, int mode) {
  QTransform next;
  switch (mode) {
    case 1:
      break;
    case 2:  // the new transform applies first
      next = t * dc_.world;
      break;
    case 3:
      next = dc_.world * t;
      break;
    case 4:
      next = t;
      break;
    default:
      return;
  }
  if (Finite(next)) dc_.world = next;
}

// The world transform applies first, then the window-to-viewport page mapping, then device to
// picture. For example, isotropic with viewport (200, 100) over window (100, 100) gives sx 2 and
// sy 1, both reduced to 1 with their signs kept. With MM_LOMETRIC at 96/25.4 pixels per mm, sx is
// about 0.378 and sy its negative.
QTransform MetaDevice::LogicalToPicture() const {
  int mode = dc_.mapMode;
  QPointF vOrg = dc_.viewportOrg, vExt = dc_.viewportExt;
  if (wmfViewport_) {
    vOrg = wmfViewport_->topLeft();
    vExt = {wmfViewport_->width(), wmfViewport_->height()};
    if (mode != kMmIsotropic) mode = kMmAnisotropic;
  }
  double sx = 1, sy = 1;
  if (mode == kMmIsotropic || mode == kMmAnisotropic) {
    sx = vExt.x() / dc_.windowExt.x();
    sy = vExt.y() / dc_.windowExt.y();
    if (mode == kMmIsotropic) {
      const double m = std::min(std::abs(sx), std::abs(sy));
      sx = std::copysign(m, sx);
      sy = std::copysign(m, sy);
    }
  } else if (mode != kMmText) {
    sx = MmPerUnit(mode) * pixelsPerMm_.x();
    sy = -MmPerUnit(mode) * pixelsPerMm_.y();  // y grows upwards
  }
  const QTransform page(sx, 0, 0, sy, vOrg.x() - dc_.windowOrg.x() * sx,
                        vOrg.y() - dc_.windowOrg.y() * sy);
  const QTransform t = dc_.world * page * deviceToPicture_;
  return Finite(t) ? t : QTransform(0, 0, 0, 0, -1e6, -1e6);  // draws nothing visible
}

// --- objects ---

void MetaDevice::CreateObject(MetaObject object) {
  // The lowest freed index is reused first, since the set is ordered, and only then nextSlot_.
  // With slots 0 to 3 used and 1 deleted, the next creation takes 1 and the one after takes 4.
  uint32_t slot;
  if (!freed_.empty()) {
    slot = *freed_.begin();
    freed_.erase(freed_.begin());
  } else if (nextSlot_ <= kMaxSlot) {
    slot = nextSlot_++;
  } else {
    return;  // table full: GDI fails the creation
  }
  objects_[slot] = std::move(object);
}

void MetaDevice::PutObject(uint32_t index, MetaObject object) {
  if (index <= kMaxSlot) objects_[index] = std::move(object);
}

const MetaObject* MetaDevice::Object(uint32_t index) const {
  const auto it = objects_.find(index);
  return it == objects_.end() ? nullptr : &it->second;
}

void MetaDevice::SelectObject(uint32_t index) {
  MetaObject stock;
  const MetaObject* object = &stock;
  // Stock handles bypass the table, so a file's objects cannot replace them; 0x80000004 selects
  // the black stock brush.
  if (index & kStockBit)
    stock = StockObject(index & ~kStockBit);
  else
    object = Object(index);
  if (!object) return;
  if (auto* pen = std::get_if<MetaPen>(object)) dc_.pen = *pen;
  if (auto* brush = std::get_if<MetaBrush>(object)) dc_.brush = *brush;
  if (auto* font = std::get_if<MetaFont>(object)) dc_.font = *font;
  if (auto* region = std::get_if<MetaRegion>(object))
    SelectClip(LogicalRectsToPicture(region->rects), 5);
}

void MetaDevice::DeleteObject(uint32_t index) {
  // Only indices below nextSlot_ return to the free set, so EMF slots above it are never handed
  // out by CreateObject.
  if (objects_.erase(index) && index < nextSlot_) freed_.insert(index);
}

// --- saved states ---

void MetaDevice::SaveDC() {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(dc_);
}

void MetaDevice::RestoreDC(int which) {
  const int64_t depth = static_cast<int64_t>(saved_.size());
  // With three saved states, -1 restores saved_[2] and leaves two, while 2 restores saved_[1] and
  // leaves one. A value of 0 or one out of range does nothing.
  const int64_t target = which < 0 ? depth + which : int64_t{which} - 1;
  if (which == 0 || target < 0 || target >= depth) return;
  dc_ = saved_[static_cast<size_t>(target)];
  saved_.resize(static_cast<size_t>(target));
}

// --- clipping ---

QRegion MetaDevice::LogicalRectsToPicture(const std::vector<QRectF>& rects) const {
  QRegion out;
  for (const QRectF& r : rects) {
    const QRectF p = RectToPicture(r);
    // Rectangles under a pixel in either direction are dropped; the rest are rounded to whole
    // pixels.
    if (p.width() >= 1 && p.height() >= 1) out += p.toRect();
  }
  return out;
}

QRegion MetaDevice::DeviceRectsToPicture(const std::vector<QRectF>& rects) const {
  QRegion out;
  for (const QRectF& r : rects) {
    const QRectF p = deviceToPicture_.mapRect(r.normalized());
    const QRectF bounded =
        p.intersected(QRectF(-1, -1, picture_.width() + 2.0, picture_.height() + 2.0));
    // Right and bottom are excluded: device (0, 0) to (10, 10) under the identity becomes pixels 0
    // to 9. An empty rectangle gives an invalid QRect, which is skipped.
    const QRect px(QPoint(qRound(bounded.left()), qRound(bounded.top())),
                   QPoint(qRound(bounded.right()) - 1, qRound(bounded.bottom()) - 1));
    if (px.isValid()) out += px;
  }
  return out;
}

void MetaDevice::IntersectClipRect(const QRectF& r) {
  const QRegion rect = LogicalRectsToPicture({r});
  dc_.clip = dc_.clip ? *dc_.clip & rect : rect;
}

void MetaDevice::ExcludeClipRect(const QRectF& r) {
  const QRegion all(picture_.rect());
  // With no clip yet, excluding starts from the whole picture, while intersecting uses the
  // rectangle alone.
  dc_.clip = (dc_.clip ? *dc_.clip : all) - LogicalRectsToPicture({r});
}

void MetaDevice::SelectClip(const std::optional<QRegion>& region, int mode) {
  const QRegion all(picture_.rect());
  // Copy mode sets the clip outright, and an absent region clears it. Other modes with no region
  // change nothing, except mode 0, which clears it.
  if (mode == 5 || !region) {
    if (mode == 5 || mode == 0) dc_.clip = region;
    return;
  }
  // Modes 1 to 4 combine the region with the current clip, or with the whole picture when none is
  // set.
  const QRegion current = dc_.clip ? *dc_.clip : all;
  switch (mode) {
    case 1:
      dc_.clip = current & *region;
      break;
    case 2:
      dc_.clip = current | *region;
      break;
    case 3:
      dc_.clip = current ^ *region;
      break;
    case 4:
      dc_.clip = current - *region;
      break;
    default:
      break;
  }
}

void MetaDevice::SelectClipPath(int mode) {
  // Cut to the picture first: a region is built scan line by scan line over its polygon.
  QPainterPath frame;
  frame.addRect(QRectF(picture_.rect()).adjusted(-1, -1, 1, 1));
  QRegion region;
  // Each fill polygon is XORed in, so overlapping sub-paths cancel by the odd-even rule; the path
  // is then discarded.
  for (const QPolygonF& polygon : path_.intersected(frame).toFillPolygons())
    region ^= QRegion(polygon.toPolygon(), Qt::OddEvenFill);
  AbortPath();
  SelectClip(region & QRegion(picture_.rect()), mode);
}

// --- paths ---

void MetaDevice::BeginPath() {
  path_ = QPainterPath();
  inPath_ = true;
}

void MetaDevice::AbortPath() {
  path_ = QPainterPath();
  inPath_ = false;
}

void MetaDevice::CloseFigure() {
  if (inPath_) path_.closeSubpath();
}

void MetaDevice::FillPath() {
  // inPath_ is cleared before Draw so the path is painted instead of being added to itself.
  inPath_ = false;
  Draw(path_, true, false);
  path_ = QPainterPath();
}

void MetaDevice::StrokePath() {
  inPath_ = false;
  Draw(path_, false, true);
  path_ = QPainterPath();
}

void MetaDevice::StrokeAndFillPath() {
  inPath_ = false;
  Draw(path_, true, true);
  path_ = QPainterPath();
}

}  // namespace pixolet::metafile
