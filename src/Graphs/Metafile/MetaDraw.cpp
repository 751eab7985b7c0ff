// The device context's drawing calls: shapes, lines, raster operations, in GDI's pixel rules.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Graphs/Metafile/MetaDevice.h"

namespace pixolet::metafile {

namespace {

// Coordinates beyond this are clamped: far outside any picture, well inside the rasterizer's
// fixed-point range.
constexpr double kCoordLimit = 1 << 22;

// Non-finite values such as NaN or infinity become 0 rather than the limit; finite ones are held
// within ±2^22, that is ±4194304.
double Clamp(double v) {
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -kCoordLimit, kCoordLimit);
}

// The path is taken by value, so only the copy is changed; every element is clamped, curve control
// points included.
QPainterPath ClampPath(QPainterPath path) {
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    path.setElementPositionAt(i, Clamp(e.x), Clamp(e.y));
  }
  return path;
}

// The composition mode of a binary raster operation (R2_ codes 1..16); false for R2_NOP.
bool ModeOfRop2(int rop2, QPainter::CompositionMode& mode) {
  using M = QPainter::CompositionMode;
  // Indexed by the R2_ code minus one. Code 11 (R2_NOP) and code 13 (copy pen) both sit at
  // SourceOver, which is plain drawing.
  static const M kModes[] = {
      M::RasterOp_ClearDestination,        M::RasterOp_NotSourceAndNotDestination,
      M::RasterOp_NotSourceAndDestination, M::RasterOp_NotSource,
      M::RasterOp_SourceAndNotDestination, M::RasterOp_NotDestination,
      M::RasterOp_SourceXorDestination,    M::RasterOp_NotSourceOrNotDestination,
      M::RasterOp_SourceAndDestination,    M::RasterOp_NotSourceXorDestination,
      M::CompositionMode_SourceOver,  // R2_NOP, not drawn
      M::RasterOp_NotSourceOrDestination,  M::CompositionMode_SourceOver,
      M::RasterOp_SourceOrNotDestination,  M::RasterOp_SourceOrDestination,
      M::RasterOp_SetDestination,
  };
  // Returning false tells the caller to draw nothing at all. Codes outside 1..16, such as 0 or 17,
  // fall back to ordinary source-over and still draw.
  if (rop2 == 11) return false;
  mode = rop2 >= 1 && rop2 <= 16 ? kModes[rop2 - 1] : M::CompositionMode_SourceOver;
  return true;
}

// The composition mode of a ternary raster operation's source part (SRCCOPY and its kin).
QPainter::CompositionMode ModeOfSourceRop(uint32_t rop) {
  using M = QPainter::CompositionMode;
  // The third byte of a ternary code selects the operation. For example, SRCCOPY 0x00CC0020 gives
  // 0xCC, which reaches the default and draws plainly.
  switch (rop >> 16 & 0xFF) {
    case 0xEE:
      return M::RasterOp_SourceOrDestination;
    case 0x88:
      return M::RasterOp_SourceAndDestination;
    case 0x66:
      return M::RasterOp_SourceXorDestination;
    case 0x33:
      return M::RasterOp_NotSource;
    case 0x44:
      return M::RasterOp_SourceAndNotDestination;
    case 0x11:
      return M::RasterOp_NotSourceAndNotDestination;
    case 0xBB:
      return M::RasterOp_NotSourceOrDestination;
    case 0x22:
      return M::RasterOp_NotSourceAndDestination;
    case 0x99:
      return M::RasterOp_NotSourceXorDestination;
    default:
      return M::CompositionMode_SourceOver;
  }
}

// Hatch 5 and any out-of-range value both give the diagonal cross.
Qt::BrushStyle HatchStyle(int hatch) {
  switch (hatch) {
    case 0:
      return Qt::HorPattern;
    case 1:
      return Qt::VerPattern;
    case 2:  // "\\\\"
      return Qt::FDiagPattern;
    case 3:
      return Qt::BDiagPattern;
    case 4:
      return Qt::CrossPattern;
    default:
      return Qt::DiagCrossPattern;
  }
}

// GDI's cosmetic dash patterns, in pixels.
QList<qreal> DashesOf(uint32_t style) {
  // Only the low four bits choose the dash style, since the higher bits carry the cap and join. An
  // unknown style gives an empty list, so the line is drawn solid.
  switch (style & 0xF) {
    case kPsDash:
      return {18, 6};
    case kPsDot:
      return {3, 3};
    case kPsDashDot:
      return {9, 6, 3, 6};
    case kPsDashDotDot:
      return {9, 3, 3, 3, 3, 3};
    case kPsAlternate:
      return {1, 1};
    default:
      return {};
  }
}

}  // namespace

// --- mapping helpers ---

QPointF MetaDevice::ToPicture(QPointF logical) const {
  // The point is clamped before rounding so the rounded value stays inside the rasterizer's range.
  // Rounding puts points on whole device pixels.
  const QPointF p = LogicalToPicture().map(logical);
  return {std::round(Clamp(p.x())), std::round(Clamp(p.y()))};
}

// Works like the single-point overload, but fetches the transform once for the whole polygon.
QPolygonF MetaDevice::ToPicture(const QPolygonF& logical) const {
  const QTransform t = LogicalToPicture();
  QPolygonF out;
  out.reserve(logical.size());
  for (const QPointF& l : logical) {
    const QPointF p = t.map(l);
    out.append({std::round(Clamp(p.x())), std::round(Clamp(p.y()))});
  }
  return out;
}

// Normalizing keeps the width and height positive when the mapping flips an axis. Only the two
// corners are mapped, so callers use this only when AxisAligned() holds.
QRectF MetaDevice::RectToPicture(const QRectF& logical) const {
  return QRectF(ToPicture(logical.topLeft()), ToPicture(logical.bottomRight())).normalized();
}

// Unlike ToPicture, this path is not rounded to pixels; it serves rotated or sheared mappings and
// curved shapes.
QPainterPath MetaDevice::ShapePath(const QPainterPath& logicalPath) const {
  return ClampPath(LogicalToPicture().map(logicalPath));
}

// Mirroring and scaling still count as aligned; only rotation or shear terms make this false.
bool MetaDevice::AxisAligned() const {
  const QTransform t = LogicalToPicture();
  return t.m12() == 0 && t.m21() == 0;
}

// This is the length of the image of the unit x vector, since QTransform maps (1,0) to (m11, m12).
// Pen widths scale by it.
double MetaDevice::ScaleX() const {
  const QTransform t = LogicalToPicture();
  return std::hypot(t.m11(), t.m12());
}

double MetaDevice::ScaleY() const {
  const QTransform t = LogicalToPicture();
  return std::hypot(t.m21(), t.m22());
}

// --- painting ---

void MetaDevice::BeginPaint() {
  // Every paint starts from a known state, because StretchImage, InvertRegion and SetRopMode leave
  // the painter changed. Geometry is already in picture pixels, so the transform is the identity.
  painter_.setTransform(QTransform());
  if (dc_.clip)
    painter_.setClipRegion(*dc_.clip);
  else
    painter_.setClipping(false);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.setBrushOrigin(0, 0);
  painter_.setOpacity(1);
}

bool MetaDevice::SetRopMode(int rop2) {
  QPainter::CompositionMode mode;
  if (!ModeOfRop2(rop2, mode)) return false;
  painter_.setCompositionMode(mode);
  return true;
}

QPen MetaDevice::PenOf(const MetaPen& pen) const {
  // Wider than the picture's diagonal looks the same and costs the stroker more.
  const double widest = 2.0 * (picture_.width() + picture_.height());
  const double width = std::min(pen.width * ScaleX(), widest);
  QPen q(pen.color);
  // Writing it as !(width >= 1.5) also treats NaN as thin. For example, width 1 at scale 1.2 gives
  // 1.2, which becomes a cosmetic one-pixel pen.
  const bool thin = !(width >= 1.5);
  q.setWidthF(thin ? 0 : width);  // 0: one pixel whatever the transform
  QList<qreal> dashes = DashesOf(pen.style);
  if ((pen.style & 0xF) == kPsUserStyle)
    for (double d : pen.dashes) dashes.append(std::clamp(d, 1.0, 1e4));
  // Qt dash patterns come in dash and gap pairs, so an odd list repeats its last entry, e.g.
  // {5,2,3} becomes {5,2,3,3}.
  if (dashes.size() % 2) dashes.append(dashes.back());
  // Qt measures dashes in pen widths, and a zero-width pen counts as one. So the built-in pixel
  // patterns are applied only to thin pens, and wide pens with built-in styles draw solid. User
  // styles always dash.
  if (!dashes.isEmpty() && (thin || (pen.style & 0xF) == kPsUserStyle)) q.setDashPattern(dashes);
  if (thin) {
    q.setCapStyle(Qt::FlatCap);
  } else {
    const uint32_t cap = pen.style & kPsEndCapMask, join = pen.style & kPsJoinMask;
    q.setCapStyle(cap == kPsEndCapSquare ? Qt::SquareCap
                  : cap == kPsEndCapFlat ? Qt::FlatCap
                                         : Qt::RoundCap);
    q.setJoinStyle(join == kPsJoinBevel   ? Qt::BevelJoin
                   : join == kPsJoinMiter ? Qt::MiterJoin
                                          : Qt::RoundJoin);
  }
  return q;
}

// A Null brush paints nothing, and a Pattern brush without an image falls back to its solid
// colour.
void MetaDevice::FillWithBrush(const QPainterPath& path, const MetaBrush& brush) {
  switch (brush.kind) {
    case MetaBrush::Kind::Null:
      return;
    case MetaBrush::Kind::Solid:
      painter_.fillPath(path, brush.color);
      return;
    case MetaBrush::Kind::Hatched:
      // With an opaque background, the gaps between the hatch lines show the background colour.
      if (dc_.bkMode == kOpaque) painter_.fillPath(path, dc_.bkColor);
      painter_.fillPath(path, QBrush(brush.color, HatchStyle(brush.hatch)));
      return;
    case MetaBrush::Kind::Pattern:
      if (brush.pattern.isNull())
        painter_.fillPath(path, brush.color);
      else
        painter_.fillPath(path, QBrush(brush.pattern));
      return;
  }
}

// While a path bracket is open, shapes are only collected in path_, and the fill and stroke flags
// are ignored. strokePath lets Rectangle and Ellipse stroke a smaller outline than they fill.
void MetaDevice::Draw(const QPainterPath& path, bool fill, bool stroke,
                      const QPainterPath* strokePath) {
  if (inPath_) {
    path_.addPath(path);
    return;
  }
  BeginPaint();
  if (!SetRopMode(dc_.rop2)) return;
  if (fill && dc_.brush.kind != MetaBrush::Kind::Null) {
    QPainterPath filled = path;
    filled.setFillRule(dc_.polyFillMode == kWinding ? Qt::WindingFill : Qt::OddEvenFill);
    FillWithBrush(filled, dc_.brush);
  }
  if (stroke && !dc_.pen.IsNull()) {
    const QPainterPath& outline = strokePath ? *strokePath : path;
    const QPen pen = PenOf(dc_.pen);
    // Dashed lines on an opaque background are first stroked solid in the background colour, so
    // the gaps show it beneath the dashes.
    if (pen.style() != Qt::SolidLine && dc_.bkMode == kOpaque) {
      QPen gaps = pen;
      gaps.setStyle(Qt::SolidLine);
      gaps.setColor(dc_.bkColor);
      painter_.strokePath(outline, gaps);
    }
    painter_.strokePath(outline, pen);
  }
}

// --- lines ---

void MetaDevice::MoveTo(QPointF p) {
  // The current position stays in logical units; it is converted to pixels only when added to a
  // path.
  dc_.current = p;
  if (inPath_) path_.moveTo(ToPicture(p));
}

void MetaDevice::LineTo(QPointF p) {
  PolylineTo(QPolygonF{p});
}

void MetaDevice::Polyline(const QPolygonF& points) {
  // A single point draws nothing.
  if (points.size() < 2) return;
  QPainterPath path;
  path.addPolygon(ToPicture(points));
  Draw(path, false, true);
}

void MetaDevice::PolylineTo(const QPolygonF& points) {
  if (points.isEmpty()) return;
  // The line starts at the current position, and the current position moves to the last point in
  // both the path and the painting case.
  QPolygonF all{dc_.current};
  all += points;
  dc_.current = points.back();
  if (inPath_) {
    // An empty path is first given a start point at the previous current position.
    if (path_.elementCount() == 0) path_.moveTo(ToPicture(all.front()));
    for (const QPointF& p : ToPicture(points)) path_.lineTo(p);
    return;
  }
  Polyline(all);
}

void MetaDevice::PolyBezier(const QPolygonF& points) {
  if (points.size() < 4) return;
  const QPolygonF p = ToPicture(points);
  QPainterPath path(p[0]);
  // The first point starts the curve, and each following triple makes one curve; one or two
  // left-over points are ignored. For example, 6 points give one curve, and points 4 and 5 are
  // dropped.
  for (qsizetype i = 1; i + 2 < p.size(); i += 3) path.cubicTo(p[i], p[i + 1], p[i + 2]);
  Draw(path, false, true);
}

void MetaDevice::PolyBezierTo(const QPolygonF& points) {
  if (points.size() < 3) return;
  if (inPath_) {
    const QPolygonF p = ToPicture(points);
    if (path_.elementCount() == 0) path_.moveTo(ToPicture(dc_.current));
    for (qsizetype i = 0; i + 2 < p.size(); i += 3) path_.cubicTo(p[i], p[i + 1], p[i + 2]);
  } else {
    QPolygonF all{dc_.current};
    all += points;
    PolyBezier(all);
  }
  // The current position becomes the end of the last complete triple. For example, 5 points give
  // (5/3)*3-1 = 2, the third point. The size check above keeps this index at 2 or more.
  dc_.current = points[(points.size() / 3) * 3 - 1];
}

// Lines with fewer than two points are skipped, and all the others go into one path, which is
// stroked once.
void MetaDevice::PolyPolyline(const std::vector<QPolygonF>& lines) {
  QPainterPath path;
  for (const QPolygonF& l : lines)
    if (l.size() >= 2) path.addPolygon(ToPicture(l));
  Draw(path, false, true);
}

// --- shapes ---

void MetaDevice::Polygon(const QPolygonF& points) {
  PolyPolygon({points});
}

// All the polygons share one path, so the fill rule applies across them together; with odd-even
// filling, overlaps become holes.
void MetaDevice::PolyPolygon(const std::vector<QPolygonF>& polygons) {
  QPainterPath path;
  for (const QPolygonF& p : polygons) {
    if (p.size() < 2) continue;
    path.addPolygon(ToPicture(p));
    path.closeSubpath();
  }
  Draw(path, true, true);
}

void MetaDevice::Rectangle(const QRectF& r) {
  QPainterPath fill, outline;
  // Under rotation or shear the rectangle is mapped as a shape, and the fill and the outline use
  // the same path.
  if (AxisAligned()) {
    const QRectF p = RectToPicture(r);
    fill.addRect(p);
    outline.addRect(p.adjusted(0, 0, -1, -1));  // GDI leaves out the right and bottom edges
  } else {
    QPainterPath logical;
    logical.addRect(r);
    fill = outline = ShapePath(logical);
  }
  Draw(fill, true, true, &outline);
}

void MetaDevice::RoundRect(const QRectF& r, QSizeF corner) {
  // The corner is given as a full ellipse size, so it is halved into radii and capped at half the
  // rectangle. For example, corner 40x20 on a 30x100 rectangle gives rx = min(20,15) = 15 and ry =
  // 10.
  const double rx = std::min(std::abs(corner.width()) / 2, std::abs(r.width()) / 2);
  const double ry = std::min(std::abs(corner.height()) / 2, std::abs(r.height()) / 2);
  QPainterPath logical;
  logical.addRoundedRect(r.normalized(), rx, ry);
  const QPainterPath path = ShapePath(logical);
  Draw(path, true, true);
}

void MetaDevice::Ellipse(const QRectF& r) {
  QPainterPath fill, outline;
  if (AxisAligned()) {
    const QRectF p = RectToPicture(r);
    fill.addEllipse(p);
    outline.addEllipse(p.adjusted(0, 0, -1, -1));
  } else {
    QPainterPath logical;
    logical.addEllipse(r);
    fill = outline = ShapePath(logical);
  }
  Draw(fill, true, true, &outline);
}

void MetaDevice::ArcShape(ArcKind kind, const QRectF& rect, QPointF start, QPointF end) {
  const QRectF r = rect.normalized();
  if (r.width() <= 0 || r.height() <= 0) return;
  const QPointF c = r.center();
  const double rx = r.width() / 2, ry = r.height() / 2;
  // Qt's angles are the ellipse's parameter, counter-clockwise, in degrees.
  auto angle = [&](QPointF p) {
    // Dividing by the radii measures the angle on the ellipse's parameter, so start and end points
    // off the ellipse count by their direction from the centre.
    return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180 / std::numbers::pi;
  };
  const double a0 = angle(start), a1 = angle(end);
  // Adding 720 keeps the argument positive; the difference lies within ±360. For example, a0 = 350
  // and a1 = 10 give fmod(380,360) = 20.
  double sweep = std::fmod(a1 - a0 + 720, 360);
  // Equal start and end angles draw the full ellipse.
  if (sweep <= 1e-9) sweep = 360;
  // Clockwise drawing turns the sweep negative, e.g. 20 becomes -340.
  if (dc_.arcClockwise) sweep -= 360;
  QPainterPath logical;
  logical.arcMoveTo(r, a0);
  // A pie restarts the path at the centre and draws a line to the arc's start, so closing it
  // returns to the centre. A chord closes straight from the arc's end to its start.
  if (kind == ArcKind::Pie) {
    const QPointF first = logical.currentPosition();
    logical = QPainterPath(c);
    logical.lineTo(first);
  }
  logical.arcTo(r, a0, sweep);
  if (kind != ArcKind::Arc) logical.closeSubpath();
  const QPainterPath path = ShapePath(logical);
  Draw(path, kind != ArcKind::Arc, true);
}

void MetaDevice::SetPixel(QPointF p, QColor c) {
  if (inPath_) return;
  BeginPaint();
  const QPointF d = ToPicture(p);
  // Fills exactly one device pixel at the rounded point.
  painter_.fillRect(QRectF(d.x(), d.y(), 1, 1), c);
}

void MetaDevice::FillRegion(const QRegion& region, const MetaBrush& brush) {
  if (inPath_) return;
  BeginPaint();
  QPainterPath path;
  path.addRegion(region);
  FillWithBrush(path, brush);
}

void MetaDevice::FrameRegion(const QRegion& region, const MetaBrush& brush, int w, int h) {
  // Frame sizes are held to 1..64. The inner part is what stays in the region when it is shifted
  // fw left and right and fh up and down. Removing it leaves a border band of that width.
  const int fw = std::clamp(w, 1, 64), fh = std::clamp(h, 1, 64);
  const QRegion inner = region.translated(fw, 0) & region.translated(-fw, 0) &
                        region.translated(0, fh) & region.translated(0, -fh);
  FillRegion(region - inner, brush);
}

void MetaDevice::InvertRegion(const QRegion& region) {
  if (inPath_) return;
  BeginPaint();
  painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
  QPainterPath path;
  path.addRegion(region);
  // NotDestination ignores the source, so the colour passed here has no effect.
  painter_.fillPath(path, Qt::black);
}

// --- raster operations ---

void MetaDevice::PatBlt(const QRectF& r, uint32_t rop) {
  if (inPath_) return;
  QPainterPath path;
  if (AxisAligned()) {
    path.addRect(RectToPicture(r));
  } else {
    QPainterPath logical;
    logical.addRect(r);
    path = ShapePath(logical);
  }
  BeginPaint();
  using M = QPainter::CompositionMode;
  // The third byte of the code decides the operation: 0x00 fills black, 0xFF fills white, 0x55
  // inverts, and 0xAA leaves the destination as it is. The others combine the brush with the
  // destination.
  switch (rop >> 16 & 0xFF) {
    case 0x00:
      painter_.fillPath(path, Qt::black);
      return;
    case 0xFF:
      painter_.fillPath(path, Qt::white);
      return;
    case 0x55:
      painter_.setCompositionMode(M::RasterOp_NotDestination);
      painter_.fillPath(path, Qt::black);
      return;
    case 0xAA:
      return;
    case 0x5A:
      painter_.setCompositionMode(M::RasterOp_SourceXorDestination);
      break;
    case 0xA0:
      painter_.setCompositionMode(M::RasterOp_SourceAndDestination);
      break;
    case 0xFA:
      painter_.setCompositionMode(M::RasterOp_SourceOrDestination);
      break;
    case 0x0F:
      painter_.setCompositionMode(M::RasterOp_NotSource);
      break;
    default:  // PATCOPY and the rest
      break;
  }
  FillWithBrush(path, dc_.brush);
}

void MetaDevice::StretchImage(const QImage& image, const QRectF& source, const QRectF& dest,
                              uint32_t rop) {
  // A zero-size source would divide by zero in the scale below, so nothing is drawn.
  if (inPath_ || image.isNull() || source.width() == 0 || source.height() == 0) return;
  const uint32_t code = rop >> 16 & 0xFF;
  if (code == 0xAA) return;
  // These codes draw without the source: 0xF0 and 0x5A use the brush, and the others use fixed
  // colours.
  if (code == 0x00 || code == 0xFF || code == 0x55 || code == 0xF0 || code == 0x5A) {
    PatBlt(dest, rop);  // raster operations that ignore the source
    return;
  }
  BeginPaint();
  QTransform t;
  if (AxisAligned()) {
    // In the aligned case the scale comes from the rounded picture corners. For example, a 10x10
    // source at the origin with destination corners at (100,50) and (120,70) gives sx = sy = 2 and
    // an offset of (100,50).
    const QPointF a = ToPicture(dest.topLeft()), b = ToPicture(dest.bottomRight());
    const double sx = (b.x() - a.x()) / source.width(), sy = (b.y() - a.y()) / source.height();
    t = QTransform(sx, 0, 0, sy, a.x() - source.x() * sx, a.y() - source.y() * sy);
  } else {
    const double sx = dest.width() / source.width(), sy = dest.height() / source.height();
    t = QTransform(sx, 0, 0, sy, dest.x() - source.x() * sx, dest.y() - source.y() * sy) *
        LogicalToPicture();
  }
  // Transforms that magnify more than 1e5 times, or move the image past the coordinate limit, are
  // not drawn.
  if (std::abs(t.m11()) + std::abs(t.m12()) > 1e5 || std::abs(t.m21()) + std::abs(t.m22()) > 1e5 ||
      std::abs(t.dx()) > kCoordLimit || std::abs(t.dy()) > kCoordLimit)
    return;
  painter_.setTransform(t);
  painter_.setCompositionMode(ModeOfSourceRop(rop));
  // The image is drawn to its own source rectangle, so the transform t alone carries it onto the
  // picture.
  painter_.drawImage(source, image, source);
  painter_.setTransform(QTransform());
}

}  // namespace pixolet::metafile
