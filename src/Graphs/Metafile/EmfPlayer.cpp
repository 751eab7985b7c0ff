// EMF records (32-bit coordinates, or 16-bit in the *16 records; offsets from the record start).
#include <algorithm>
#include <bit>
#include <cmath>

#include "Graphs/Metafile/MetaDib.h"
#include "Graphs/Metafile/MetaPlayers.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet::metafile {

namespace {

// Thrown when a record's bytes run out or its counts disagree. PlayEmf catches it around each
// record, so only that record is skipped and playback goes on.
struct RecordError {};

// The four bytes are red, green, blue, then one byte that is read but not used.
QColor ColorRef(ByteReader& r) {
  const auto b = r.Bytes(4);
  return QColor(b[0], b[1], b[2]);
}

QPointF Point(ByteReader& r) {
  const double x = r.I32LE(), y = r.I32LE();
  return {x, y};
}

QRectF Rect(ByteReader& r) {
  const double l = r.I32LE(), t = r.I32LE(), ri = r.I32LE(), b = r.I32LE();
  return QRectF(QPointF(l, t), QPointF(ri, b));
}

// Reinterprets the 32 bits as an IEEE float. The result may be NaN or infinite, which the AngleArc
// case checks.
float Float(ByteReader& r) {
  return std::bit_cast<float>(r.U32LE());
}

// The count is checked against the bytes left before reserving, so a huge count in a short record
// throws instead of allocating. With 100 bytes left, 16-bit points allow at most 25 and 32-bit
// points 12.
QPolygonF Points(ByteReader& r, uint64_t count, bool small) {
  const size_t size = small ? 4 : 8;
  if (count > r.Remaining() / size) throw RecordError();
  QPolygonF out;
  out.reserve(static_cast<qsizetype>(count));
  for (uint64_t i = 0; i < count; ++i) {
    if (small) {
      const double x = r.I16LE(), y = r.I16LE();
      out.append({x, y});
    } else {
      out.append(Point(r));
    }
  }
  return out;
}

// RGNDATA: a 32-byte header, then the rectangles (device units).
std::vector<QRectF> RegionRects(ByteReader& r, uint32_t size) {
  // r.Bytes(size) takes the whole region block at once, so a size past the record end throws
  // through r's handler. g then reads only inside that block. Each rectangle is 16 bytes, which
  // bounds count by what remains after the header.
  ByteReader g(r.Bytes(size), [] { throw RecordError(); });
  g.Skip(8);  // header size, type
  const uint64_t count = g.U32LE();
  g.Skip(20);  // data size, bounds
  if (count > g.Remaining() / 16) throw RecordError();
  std::vector<QRectF> rects;
  for (uint64_t i = 0; i < count; ++i) rects.push_back(Rect(g));
  return rects;
}

// A bitmap that the record locates by offsets and sizes from its own start.
MetaDib RecordDib(std::span<const uint8_t> record, uint32_t offBmi, uint32_t cbBmi,
                  uint32_t offBits, uint32_t cbBits) {
  // Each offset is compared with the record size before its length is compared with what remains,
  // so offset plus length is never computed and cannot wrap. A zero-sized header or any part
  // outside the record gives an empty MetaDib.
  if (cbBmi == 0 || offBmi > record.size() || cbBmi > record.size() - offBmi ||
      offBits > record.size() || cbBits > record.size() - offBits)
    return {};
  return DecodeDib(record.subspan(offBmi, cbBmi), record.subspan(offBits, cbBits));
}

// UTF-16LE text from bytes at any alignment.
QString FromUtf16(std::span<const uint8_t> bytes) {
  // Pairs bytes low then high into one unit each; an odd trailing byte is dropped.
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size() / 2));
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.append(QChar(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8)));
  return out;
}

// Turns one EMF record at a time into calls on the MetaDevice it refers to. It keeps no state of
// its own, so all drawing state lives in the device.
class EmfPlayer {
 public:
  explicit EmfPlayer(MetaDevice& d) : d_(d) {}
  // Returns false at the end-of-file record.
  bool Play(uint32_t type, ByteReader& r, std::span<const uint8_t> record);

 private:
  void Poly(uint32_t type, ByteReader& r);
  void PolyPoly(uint32_t type, ByteReader& r);
  void Text(uint32_t type, ByteReader& r, std::span<const uint8_t> record);
  void Blit(uint32_t type, ByteReader& r, std::span<const uint8_t> record);
  void CreateFont(ByteReader& r);
  void CreatePen(uint32_t type, ByteReader& r);
  void Region(uint32_t type, ByteReader& r);
  MetaDevice& d_;
};

void EmfPlayer::Poly(uint32_t type, ByteReader& r) {
  r.Skip(16);  // bounds
  // Types 85 and up carry 16-bit points. Subtracting 83 folds them onto the 32-bit numbers: 87
  // becomes 4 (Polyline), and 89 becomes 6, which falls to the default PolylineTo.
  const bool small = type >= 85;
  const QPolygonF points = Points(r, r.U32LE(), small);
  switch (small ? type - 83 : type) {
    case 2:
      d_.PolyBezier(points);
      break;
    case 3:
      d_.Polygon(points);
      break;
    case 4:
      d_.Polyline(points);
      break;
    case 5:
      d_.PolyBezierTo(points);
      break;
    default:
      d_.PolylineTo(points);
      break;
  }
}

// After the bounds come the polygon count, the total point count, one count per polygon, then all
// points. The counts must fit the remaining bytes and add up to the total, or the record is
// dropped. Types 90 and 91 carry 16-bit points; 8 and 91 are filled polygons, 7 and 90 polylines.
void EmfPlayer::PolyPoly(uint32_t type, ByteReader& r) {
  r.Skip(16);
  const uint64_t polys = r.U32LE(), total = r.U32LE();
  const bool small = type >= 90;
  if (polys > r.Remaining() / 4) throw RecordError();
  std::vector<uint32_t> counts;
  uint64_t sum = 0;
  // sum is 64-bit, so adding up to 2^32 counts of 32 bits each cannot overflow.
  for (uint64_t i = 0; i < polys; ++i) sum += counts.emplace_back(r.U32LE());
  if (sum != total) throw RecordError();
  std::vector<QPolygonF> all;
  for (uint32_t c : counts) all.push_back(Points(r, c, small));
  if (type == 8 || type == 91)
    d_.PolyPolygon(all);
  else
    d_.PolyPolyline(all);
}

// Reads the fixed fields from r, then opens a second reader over the whole record, because the
// string and advance offsets count from the record's start.
void EmfPlayer::Text(uint32_t type, ByteReader& r, std::span<const uint8_t> record) {
  r.Skip(16 + 12);  // bounds, graphics mode, scales
  const QPointF p = Point(r);
  const uint64_t chars = r.U32LE();
  const uint32_t offString = r.U32LE();
  const unsigned options = r.U32LE();
  const QRectF rect = Rect(r);
  const uint32_t offDx = r.U32LE();
  const bool wide = type == 84;
  ByteReader all(record, [] { throw RecordError(); });
  all.Seek(offString);
  // Wide text takes two bytes per character. A string reaching past the record throws and drops
  // the record.
  const auto bytes = all.Bytes(chars * (wide ? 2 : 1));
  const QString text = wide ? FromUtf16(bytes) : FromAnsi(bytes);
  std::vector<double> dx;
  const unsigned step = (options & 0x2000) ? 2 : 1;  // ETO_PDY: x and y advances
  // Advances are read only when all of them fit. With ETO_PDY each character has an x and a y
  // advance and only x is kept; otherwise dx stays empty.
  if (offDx != 0 && offDx <= record.size() && chars * step <= (record.size() - offDx) / 4) {
    all.Seek(offDx);
    for (uint64_t i = 0; i < chars; ++i) {
      dx.push_back(all.I32LE());
      if (step == 2) all.Skip(4);
    }
  }
  d_.TextOut(p, text, dx, options,
             (options & (kEtoOpaque | kEtoClipped)) ? std::optional<QRectF>(rect) : std::nullopt);
}

// Types 76 and 77 give the destination, raster code and source origin before the bitmap offsets,
// and 77 adds the source size after them. Types 80 and 81 give the source origin and size first,
// and only 81 adds a raster code and destination size.
void EmfPlayer::Blit(uint32_t type, ByteReader& r, std::span<const uint8_t> record) {
  r.Skip(16);
  if (type == 76 || type == 77) {  // BitBlt, StretchBlt
    const double x = r.I32LE(), y = r.I32LE(), w = r.I32LE(), h = r.I32LE();
    const uint32_t rop = r.U32LE();
    const double sx = r.I32LE(), sy = r.I32LE();
    r.Skip(24 + 8);  // source transform, background colour, usage
    const uint32_t offBmi = r.U32LE(), cbBmi = r.U32LE(), offBits = r.U32LE(), cbBits = r.U32LE();
    double sw = w, sh = h;
    if (type == 77) {
      sw = r.I32LE();
      sh = r.I32LE();
    }
    const QRectF dest(x, y, w, h);
    // Without a bitmap header, only the brush and the destination take part.
    if (cbBmi == 0) {
      d_.PatBlt(dest, rop);
      return;
    }
    const MetaDib dib = RecordDib(record, offBmi, cbBmi, offBits, cbBits);
    d_.StretchImage(dib.image, SourceRect(dib, sx, sy, sw, sh), dest, rop);
    return;
  }
  const double x = r.I32LE(), y = r.I32LE(), sx = r.I32LE(), sy = r.I32LE();
  const double sw = r.I32LE(), sh = r.I32LE();
  const uint32_t offBmi = r.U32LE(), cbBmi = r.U32LE(), offBits = r.U32LE(), cbBits = r.U32LE();
  r.Skip(4);  // usage
  // Type 80 has no raster code or destination size, so this fixed code is used and the destination
  // takes the source size.
  uint32_t rop = 0xCC0020;
  double w = sw, h = sh;
  if (type == 81) {  // StretchDIBits
    rop = r.U32LE();
    w = r.I32LE();
    h = r.I32LE();
  }
  const MetaDib dib = RecordDib(record, offBmi, cbBmi, offBits, cbBits);
  d_.StretchImage(dib.image, SourceRect(dib, sx, sy, sw, sh), QRectF(x, y, w, h), rop);
}

void EmfPlayer::CreateFont(ByteReader& r) {
  const uint32_t index = r.U32LE();
  MetaFont font;
  font.height = r.I32LE();
  font.width = r.I32LE();
  font.escapement = r.I32LE();
  r.Skip(4);
  font.weight = r.I32LE();
  font.italic = r.U8();
  font.underline = r.U8();
  font.strikeOut = r.U8();
  font.charSet = r.U8();
  r.Skip(3);
  font.pitchAndFamily = r.U8();
  const QString face = FromUtf16(r.Peek(64));
  // The 64 bytes give 32 UTF-16 units, cut at the first NUL; with no NUL, left(-1) keeps the whole
  // name.
  font.face = face.left(face.indexOf(QChar(0)));
  d_.PutObject(index, font);
}

void EmfPlayer::CreatePen(uint32_t type, ByteReader& r) {
  const uint32_t index = r.U32LE();
  MetaPen pen;
  if (type == 38) {  // LOGPEN: style, width as a point, colour
    pen.style = r.U32LE();
    pen.width = std::abs(r.I32LE());
    r.Skip(4);
    pen.color = ColorRef(r);
  } else {  // EXTLOGPEN after the offsets of an unused bitmap
    r.Skip(16);
    pen.style = r.U32LE();
    pen.width = r.U32LE();
    const uint32_t brushStyle = r.U32LE();
    pen.color = ColorRef(r);
    r.Skip(4);  // hatch
    const uint64_t entries = r.U32LE();
    // User dashes are read only for a user style whose entries all fit in the record, and at most
    // 16 are kept.
    if ((pen.style & 0xF) == kPsUserStyle && entries <= r.Remaining() / 4)
      for (uint64_t i = 0; i < entries && i < 16; ++i) pen.dashes.push_back(r.U32LE());
    if (!(pen.style & kPsGeometric)) pen.width = 0;  // cosmetic pens are one pixel
    // A brush style of 1 makes it a null pen, keeping the style bits above the low four.
    if (brushStyle == 1) pen.style = (pen.style & ~0xFu) | kPsNull;
  }
  d_.PutObject(index, pen);
}

// Type 75 sets the clip from device rectangles; a zero size passes no region, which SelectClip
// turns into no clipping only for modes 0 and 5. The other types paint a region: 73 inverts it, 72
// frames it with a brush object and a w by h border, 71 fills with a brush object, and 74 fills
// with the selected brush. An index that is missing or not a brush draws nothing.
void EmfPlayer::Region(uint32_t type, ByteReader& r) {
  if (type == 75) {  // ExtSelectClipRgn: size, mode, data
    const uint32_t size = r.U32LE();
    const int mode = static_cast<int>(r.U32LE());
    if (size == 0) {
      d_.SelectClip(std::nullopt, mode);
      return;
    }
    d_.SelectClip(d_.DeviceRectsToPicture(RegionRects(r, size)), mode);
    return;
  }
  r.Skip(16);
  const uint32_t size = r.U32LE();
  const MetaBrush* brush = &d_.Dc().brush;
  int w = 1, h = 1;
  if (type == 71 || type == 72) {
    const MetaObject* object = d_.Object(r.U32LE());
    brush = object ? std::get_if<MetaBrush>(object) : nullptr;
    if (type == 72) {
      w = r.I32LE();
      h = r.I32LE();
    }
  }
  const QRegion region = d_.DeviceRectsToPicture(RegionRects(r, size));
  if (type == 73) {
    d_.InvertRegion(region);
  } else if (brush && type == 72) {
    d_.FrameRegion(region, *brush, w, h);
  } else if (brush) {
    d_.FillRegion(region, *brush);
  }
}

// dc lets records that only set a mode or colour write the device state directly; geometry goes
// through the device's methods.
bool EmfPlayer::Play(uint32_t type, ByteReader& r, std::span<const uint8_t> record) {
  MetaDcState& dc = d_.Dc();
  switch (type) {
    case 14:  // EOF
      return false;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
      Poly(type, r);
      break;
    case 7:
    case 8:
    case 90:
    case 91:
      PolyPoly(type, r);
      break;
    case 9:
      d_.SetWindowExt(Point(r));
      break;
    case 10:
      d_.SetWindowOrg(Point(r));
      break;
    case 11:
      d_.SetViewportExt(Point(r));
      break;
    case 12:
      d_.SetViewportOrg(Point(r));
      break;
    case 15: {
      const QPointF p = Point(r);
      d_.SetPixel(p, ColorRef(r));
      break;
    }
    case 17:
      d_.SetMapMode(r.I32LE());
      break;
    case 18:
      dc.bkMode = r.I32LE();
      break;
    case 19:
      dc.polyFillMode = r.I32LE();
      break;
    case 20:
      dc.rop2 = r.I32LE();
      break;
    case 22:
      dc.textAlign = r.U32LE();
      break;
    case 24:
      dc.textColor = ColorRef(r);
      break;
    case 25:
      dc.bkColor = ColorRef(r);
      break;
    case 27:
      d_.MoveTo(Point(r));
      break;
    case 29:
      d_.ExcludeClipRect(Rect(r));
      break;
    case 30:
      d_.IntersectClipRect(Rect(r));
      break;
    case 31:
    case 32: {  // ScaleViewportExtEx, ScaleWindowExtEx
      const double xn = r.I32LE(), xd = r.I32LE(), yn = r.I32LE(), yd = r.I32LE();
      // A zero divisor skips the record. For example, a window extent of (100, 200) with x scaled
      // by 3/2 and y by 1/1 becomes (150, 200).
      if (xd == 0 || yd == 0) break;
      if (type == 32)
        d_.SetWindowExt({dc.windowExt.x() * xn / xd, dc.windowExt.y() * yn / yd});
      else
        d_.SetViewportExt({dc.viewportExt.x() * xn / xd, dc.viewportExt.y() * yn / yd});
      break;
    }
    case 33:
      d_.SaveDC();
      break;
    case 34:
      d_.RestoreDC(r.I32LE());
      break;
    case 35:
    case 36: {
      const double m11 = Float(r), m12 = Float(r), m21 = Float(r), m22 = Float(r);
      const double dx = Float(r), dy = Float(r);
      // Type 35 carries no mode and replaces the transform (mode 4); type 36 reads its mode after
      // the six floats.
      const int mode = type == 35 ? 4 : static_cast<int>(r.U32LE());
      d_.ModifyWorldTransform(QTransform(m11, m12, m21, m22, dx, dy), mode);
      break;
    }
    case 37:
      d_.SelectObject(r.U32LE());
      break;
    case 38:
    case 95:
      CreatePen(type, r);
      break;
    case 39: {
      const uint32_t index = r.U32LE();
      MetaBrush brush;
      const uint32_t style = r.U32LE();
      brush.color = ColorRef(r);
      brush.hatch = static_cast<int>(r.U32LE());
      // Style 1 is null and 2 hatched; every other style becomes a solid brush of the given
      // colour.
      brush.kind = style == 1   ? MetaBrush::Kind::Null
                   : style == 2 ? MetaBrush::Kind::Hatched
                                : MetaBrush::Kind::Solid;
      d_.PutObject(index, brush);
      break;
    }
    case 93:
    case 94: {  // CreateMonoBrush, CreateDIBPatternBrushPt: index, usage, bitmap offsets
      const uint32_t index = r.U32LE();
      r.Skip(4);
      const uint32_t offBmi = r.U32LE(), cbBmi = r.U32LE(), offBits = r.U32LE(), cbBits = r.U32LE();
      MetaBrush brush;
      brush.kind = MetaBrush::Kind::Pattern;
      // The pattern is an empty image when the bitmap offsets do not fit the record.
      brush.color = Qt::black;
      brush.pattern = RecordDib(record, offBmi, cbBmi, offBits, cbBits).image;
      d_.PutObject(index, brush);
      break;
    }
    case 49:  // CreatePalette
      // The palette only occupies its slot, so a later select of that index finds an object that
      // changes nothing.
      d_.PutObject(r.U32LE(), std::monostate{});
      break;
    case 40:
      d_.DeleteObject(r.U32LE());
      break;
    case 41: {  // AngleArc: centre, radius, start and sweep angles (degrees)
      const QPointF c = Point(r);
      const double radius = r.U32LE();
      const double start = Float(r), sweep = Float(r);
      if (!std::isfinite(start) || !std::isfinite(sweep)) break;
      const QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
      QPainterPath arc;
      // A line runs from the current position to the arc's start. The sweep is clamped to ten
      // turns either way, and the first point of the flattened arc is dropped because the line
      // already ends there.
      arc.arcMoveTo(box, start);
      d_.LineTo(arc.currentPosition());
      arc.arcTo(box, start, std::clamp(sweep, -3600.0, 3600.0));
      QPolygonF points;
      for (const QPolygonF& p : arc.toSubpathPolygons()) points += p;
      if (points.size() > 1) d_.PolylineTo(points.mid(1));
      break;
    }
    case 42:
      d_.Ellipse(Rect(r));
      break;
    case 43:
      d_.Rectangle(Rect(r));
      break;
    case 44: {
      const QRectF rect = Rect(r);
      const double w = r.I32LE(), h = r.I32LE();
      d_.RoundRect(rect, QSizeF(w, h));
      break;
    }
    case 45:
    case 46:
    case 47:
    case 55: {
      const QRectF rect = Rect(r);
      const QPointF start = Point(r), end = Point(r);
      // ArcTo is drawn as an arc (without the line from the current position).
      d_.ArcShape(type == 45 || type == 55 ? ArcKind::Arc
                  : type == 46             ? ArcKind::Chord
                                           : ArcKind::Pie,
                  rect, start, end);
      break;
    }
    case 54:
      d_.LineTo(Point(r));
      break;
    case 57:
      // Only the value 2 selects clockwise; any other value counts as counter-clockwise.
      dc.arcClockwise = r.U32LE() == 2;
      break;
    case 59:
      d_.BeginPath();
      break;
    case 60:
      d_.EndPath();
      break;
    case 61:
      d_.CloseFigure();
      break;
    case 62:
      d_.FillPath();
      break;
    case 63:
      d_.StrokeAndFillPath();
      break;
    case 64:
      d_.StrokePath();
      break;
    case 67:
      d_.SelectClipPath(static_cast<int>(r.U32LE()));
      break;
    case 68:
      d_.AbortPath();
      break;
    case 71:
    case 72:
    case 73:
    case 74:
    case 75:
      Region(type, r);
      break;
    case 76:
    case 77:
    case 80:
    case 81:
      Blit(type, r, record);
      break;
    case 82:
      CreateFont(r);
      break;
    case 83:
    case 84:
      Text(type, r, record);
      break;
    default:  // comments, palettes, colour management, modes without effect here, unknown
      break;
  }
  return true;
}

}  // namespace

// Walks the records from header.firstRecord. Each starts with a 32-bit type and a 32-bit size that
// includes those 8 bytes. A size under 8 or past the end stops playback, since the next record
// cannot be located. params starts after the header, while record keeps it for the offset-based
// fields.
void PlayEmf(std::span<const uint8_t> data, const MetafileHeader& header, MetaDevice& device) {
  EmfPlayer player(device);
  size_t at = header.firstRecord;
  while (at + 8 <= data.size()) {
    ByteReader head(data.subspan(at, 8), [] { throw RecordError(); });
    const uint32_t type = head.U32LE();
    const uint32_t size = head.U32LE();
    if (size < 8 || size > data.size() - at) break;
    const auto record = data.subspan(at, size);
    ByteReader params(record.subspan(8), [] { throw RecordError(); });
    try {
      // Play returns false at the end-of-file record, which ends the loop. Only RecordError is
      // caught here, so other exceptions reach the caller.
      if (!player.Play(type, params, record)) break;
    } catch (const RecordError&) {
      // A record shorter than its parameters: skipped.
    }
    at += size;
  }
}

}  // namespace pixolet::metafile
