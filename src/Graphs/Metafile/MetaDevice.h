#pragma once
// The GDI device context a metafile plays into, drawn with a QPainter on the picture: the object
// table, the selected pen, brush and font, colours and modes, the saved-state stack, the mapping
// from logical units to the metafile's device (map mode, window, viewport, world transform) and
// from that device to the picture's pixels, clipping, paths and the current position.
//
// Drawing follows GDI, not Qt: no antialiasing, device coordinates rounded to whole pixels, a
// rectangle's right and bottom edges excluded, one-pixel lines for pens thinner than a pixel.
// Every entry point accepts any value (the players pass what a hostile file says): indices out
// of range and calls out of order are ignored, coordinates are clamped. Nothing here throws.
// Text needs a QGuiApplication (fonts); without one, text is skipped. One device per picture
// and thread.

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "Graphs/Metafile/MetaObjects.h"

namespace pixolet::metafile {

// Map modes, background modes, poly-fill modes, arc kinds and text alignment bits.
enum : int {
  kMmText = 1,
  kMmLoMetric = 2,
  kMmHiMetric = 3,
  kMmLoEnglish = 4,
  kMmHiEnglish = 5,
  kMmTwips = 6,
  kMmIsotropic = 7,
  kMmAnisotropic = 8,
};
enum : int { kTransparent = 1, kOpaque = 2 };
enum : int { kAlternate = 1, kWinding = 2 };
enum class ArcKind { Arc, Chord, Pie };
enum : unsigned {
  kTaUpdateCp = 1,
  kTaRight = 2,
  kTaCenter = 6,
  kTaBottom = 8,
  kTaBaseline = 24,
};
// ExtTextOut options.
enum : unsigned { kEtoOpaque = 2, kEtoClipped = 4 };

struct MetaDcState {
  MetaPen pen;
  MetaBrush brush;
  MetaFont font;
  QColor textColor = Qt::black;
  QColor bkColor = Qt::white;
  int bkMode = kOpaque;
  unsigned textAlign = 0;
  int polyFillMode = kAlternate;
  int rop2 = 13;  // R2_COPYPEN
  int mapMode = kMmText;
  QPointF windowOrg{0, 0}, windowExt{1, 1}, viewportOrg{0, 0}, viewportExt{1, 1};
  QTransform world;
  std::optional<QRegion> clip;  // picture pixels; none is no clipping
  QPointF current;              // logical
  bool arcClockwise = false;
};

class MetaDevice {
 public:
  // Draws on picture (a 32-bit image); deviceToPicture maps the metafile's device units to its
  // pixels, pixelsPerMm is the reference device's resolution (for the metric map modes).
  MetaDevice(QImage& picture, const QTransform& deviceToPicture, QPointF pixelsPerMm);

  MetaDcState& Dc() { return dc_; }

  // Mapping. A WMF's viewport is the whole picture: its own viewport records and map modes
  // other than isotropic do not apply (as when Windows plays it into a picture frame).
  void SetWmfViewport(const QRectF& pictureRect);
  void SetMapMode(int mode);
  void SetWindowOrg(QPointF p) { dc_.windowOrg = p; }
  void SetWindowExt(QPointF e);
  void SetViewportOrg(QPointF p);
  void SetViewportExt(QPointF e);
  // EMF world transforms; mode as MWT_IDENTITY 1, MWT_LEFTMULTIPLY 2, MWT_RIGHTMULTIPLY 3, 4 set.
  void ModifyWorldTransform(const QTransform& t, int mode);
  QTransform LogicalToPicture() const;
  QTransform DeviceToPicture() const { return deviceToPicture_; }

  // Objects. A WMF creates into the lowest free slot; an EMF names the slot (below 65536).
  // Stock objects are EMF handles with the top bit set.
  void CreateObject(MetaObject object);
  void PutObject(uint32_t index, MetaObject object);
  void SelectObject(uint32_t index);
  void DeleteObject(uint32_t index);
  const MetaObject* Object(uint32_t index) const;

  void SaveDC();
  void RestoreDC(int which);  // < 0 relative to the top, > 0 absolute depth

  // Clipping. Rectangles are logical; regions are logical (WMF) or device (EMF) rectangles.
  void IntersectClipRect(const QRectF& r);
  void ExcludeClipRect(const QRectF& r);
  // mode: RGN_AND 1, RGN_OR 2, RGN_XOR 3, RGN_DIFF 4, RGN_COPY 5; none means no clipping.
  void SelectClip(const std::optional<QRegion>& pictureRegion, int mode);
  QRegion DeviceRectsToPicture(const std::vector<QRectF>& rects) const;
  QRegion LogicalRectsToPicture(const std::vector<QRectF>& rects) const;
  void SelectClipPath(int mode);

  // Paths: between BeginPath and EndPath the drawing calls add to the path instead.
  void BeginPath();
  void EndPath() { inPath_ = false; }
  void AbortPath();
  void CloseFigure();
  void FillPath();
  void StrokePath();
  void StrokeAndFillPath();

  // Drawing, in logical units.
  void MoveTo(QPointF p);
  void LineTo(QPointF p);
  void Polyline(const QPolygonF& points);
  void PolylineTo(const QPolygonF& points);
  void PolyBezier(const QPolygonF& points);
  void PolyBezierTo(const QPolygonF& points);
  void Polygon(const QPolygonF& points);
  void PolyPolygon(const std::vector<QPolygonF>& polygons);
  void PolyPolyline(const std::vector<QPolygonF>& lines);
  void Rectangle(const QRectF& r);
  void RoundRect(const QRectF& r, QSizeF corner);
  void Ellipse(const QRectF& r);
  void ArcShape(ArcKind kind, const QRectF& r, QPointF start, QPointF end);
  void SetPixel(QPointF p, QColor c);
  void FillRegion(const QRegion& pictureRegion, const MetaBrush& brush);
  void FrameRegion(const QRegion& pictureRegion, const MetaBrush& brush, int w, int h);
  void InvertRegion(const QRegion& pictureRegion);

  // Raster operations (ternary ROP codes) over a logical rectangle: with the brush, or with an
  // image whose source rectangle (image pixels, top-down) is stretched onto it.
  void PatBlt(const QRectF& r, uint32_t rop);
  void StretchImage(const QImage& image, const QRectF& source, const QRectF& dest, uint32_t rop);

  // Text at a logical point, with optional advances (logical) and an ExtTextOut rectangle.
  void TextOut(QPointF p, const QString& text, const std::vector<double>& dx, unsigned options,
               const std::optional<QRectF>& rect);

 private:
  QPointF ToPicture(QPointF logical) const;
  QPolygonF ToPicture(const QPolygonF& logical) const;
  QRectF RectToPicture(const QRectF& logical) const;
  QPainterPath ShapePath(const QPainterPath& logicalPath) const;
  bool AxisAligned() const;
  double ScaleX() const;
  double ScaleY() const;

  // Fills and/or strokes a path in picture pixels with the selected brush and pen, or adds it
  // to the open path. strokePath, when given, is the outline to stroke instead of path.
  void Draw(const QPainterPath& path, bool fill, bool stroke,
            const QPainterPath* strokePath = nullptr);
  void BeginPaint();  // clip and mode for a drawing call
  QPen PenOf(const MetaPen& pen) const;
  bool SetRopMode(int rop2);
  void FillWithBrush(const QPainterPath& path, const MetaBrush& brush);
  QFont FontOf(const MetaFont& font) const;

  QImage& picture_;
  QPainter painter_;
  QTransform deviceToPicture_;
  QPointF pixelsPerMm_;
  std::optional<QRectF> wmfViewport_;
  MetaDcState dc_;
  std::vector<MetaDcState> saved_;
  std::map<uint32_t, MetaObject> objects_;
  std::set<uint32_t> freed_;  // WMF slots below nextSlot_ that are free again
  uint32_t nextSlot_ = 0;
  QPainterPath path_;  // picture pixels
  bool inPath_ = false;
  bool canDrawText_ = false;
};

}  // namespace pixolet::metafile
