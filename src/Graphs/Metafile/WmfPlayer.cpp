// WMF records (16-bit coordinates; parameters mostly stored last-first).
#include <algorithm>
#include <exception>

#include "Graphs/Metafile/MetaDib.h"
#include "Graphs/Metafile/MetaPlayers.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet::metafile {

namespace {

// This is thrown when a reader runs past the end of a record, and by the polypolygon case on
// counts that the record cannot hold. PlayWmf catches it and moves on to the next record.
struct RecordError {};

// Only the first three bytes are used, as red, green and blue, but all four must be present or the
// read throws.
QColor ColorRef(ByteReader& r) {
  const auto b = r.Bytes(4);
  return QColor(b[0], b[1], b[2]);
}

// Two 16-bit values stored y first, as most WMF records store a point.
QPointF PointYX(ByteReader& r) {
  const double y = r.I16LE(), x = r.I16LE();
  return {x, y};
}

// A rectangle stored bottom, right, top, left.
QRectF RectBRTL(ByteReader& r) {
  const double b = r.I16LE(), ri = r.I16LE(), t = r.I16LE(), l = r.I16LE();
  return QRectF(QPointF(l, t), QPointF(ri, b));
}

// All points are fetched in one bounds-checked Bytes call, so a short record throws before any
// point is built. Here x comes before y, unlike PointYX.
QPolygonF Points(ByteReader& r, size_t count) {
  const auto bytes = r.Bytes(count * 4);
  QPolygonF out;
  out.reserve(static_cast<qsizetype>(count));
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes.data() + 4 * i;
    out.append(
        QPointF(static_cast<int16_t>(p[0] | p[1] << 8), static_cast<int16_t>(p[2] | p[3] << 8)));
  }
  return out;
}

// The fields are read in order: style, width (its sign dropped), a skipped second width word, then
// the colour.
MetaPen ReadPen(ByteReader& r) {
  MetaPen pen;
  pen.style = r.U16LE();
  pen.width = std::abs(r.I16LE());
  r.Skip(2);
  pen.color = ColorRef(r);
  return pen;
}

// The hatch word is optional, and a record that ends after the colour gets hatch 0. Style 1
// becomes null, 2 becomes hatched, and every other style, pattern styles included, becomes solid.
MetaBrush ReadBrush(ByteReader& r) {
  MetaBrush brush;
  const uint16_t style = r.U16LE();
  brush.color = ColorRef(r);
  brush.hatch = r.Remaining() >= 2 ? r.U16LE() : 0;
  brush.kind = style == 1   ? MetaBrush::Kind::Null
               : style == 2 ? MetaBrush::Kind::Hatched
                            : MetaBrush::Kind::Solid;  // pattern styles need a bitmap record
  return brush;
}

// The fields are read in stored order. The face name is peeked rather than consumed and is cut at
// its first zero byte.
MetaFont ReadFont(ByteReader& r) {
  MetaFont font;
  font.height = r.I16LE();
  font.width = r.I16LE();
  font.escapement = r.I16LE();
  r.Skip(2);  // orientation
  font.weight = r.I16LE();
  font.italic = r.U8();
  font.underline = r.U8();
  font.strikeOut = r.U8();
  font.charSet = r.U8();
  r.Skip(3);  // precisions, quality
  font.pitchAndFamily = r.U8();
  const auto face = r.Peek(32);
  const size_t length = std::find(face.begin(), face.end(), 0) - face.begin();
  font.face = FromAnsi(face.first(length));
  return font;
}

// Each scan is a count, a top and a bottom, then pairs of left and right, then the count again.
// Example: a scan with count 4 yields two rectangles that share its top and bottom. The loop stops
// early once fewer than 6 bytes remain.
MetaRegion ReadRegion(ByteReader& r) {
  MetaRegion region;
  r.Skip(10);  // next in chain, object type, object count, region size
  const size_t scans = r.U16LE();
  r.Skip(10);  // largest scan, bounding box
  for (size_t s = 0; s < scans && r.Remaining() >= 6; ++s) {
    const size_t count = r.U16LE();
    const double top = r.I16LE(), bottom = r.I16LE();
    for (size_t i = 0; i + 1 < count; i += 2) {
      const double left = r.I16LE(), right = r.I16LE();
      region.rects.push_back(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }
    r.Skip(2);  // the count again
  }
  return region;
}

// Decodes the parameters of one record per Play call. All drawing and object state lives in the
// MetaDevice, so the player holds only a reference to it.
class WmfPlayer {
 public:
  explicit WmfPlayer(MetaDevice& d) : d_(d) {}
  void Play(uint16_t function, ByteReader& r, size_t recordWords);

 private:
  void Text(ByteReader& r);
  void ExtText(ByteReader& r);
  void Blit(uint16_t function, ByteReader& r, size_t recordWords);
  // Returns null when the index names no object, or names an object that is not a region.
  const MetaRegion* Region(uint32_t index) {
    return d_.Object(index) ? std::get_if<MetaRegion>(d_.Object(index)) : nullptr;
  }
  MetaDevice& d_;
};

// The layout is a byte length, the string padded to an even length, then y and x.
void WmfPlayer::Text(ByteReader& r) {
  const size_t length = r.U16LE();
  const auto bytes = r.Bytes(length);
  if (length % 2) r.Skip(1);
  const QPointF p = PointYX(r);
  d_.TextOut(p, FromAnsi(bytes), {}, 0, std::nullopt);
}

// The layout is y, x, length and options, then a left-top-right-bottom rectangle only when opaque
// or clipped is set, then the padded string. The dx values are read only when a full length of
// 16-bit words remains; otherwise the font's advances are used.
void WmfPlayer::ExtText(ByteReader& r) {
  const QPointF p = PointYX(r);
  const size_t length = r.U16LE();
  const unsigned options = r.U16LE();
  std::optional<QRectF> rect;
  if (options & (kEtoOpaque | kEtoClipped)) {
    const double l = r.I16LE(), t = r.I16LE(), ri = r.I16LE(), b = r.I16LE();
    rect = QRectF(QPointF(l, t), QPointF(ri, b));
  }
  const auto bytes = r.Bytes(length);
  if (length % 2 && r.Remaining()) r.Skip(1);
  std::vector<double> dx;
  if (r.Remaining() >= length * 2)
    for (size_t i = 0; i < length; ++i) dx.push_back(r.I16LE());
  d_.TextOut(p, FromAnsi(bytes), dx, options, rect);
}

// StretchDIB, DIBStretchBlt, DIBBitBlt and SetDIBitsToDevice; the forms without a bitmap are
// pattern operations.
void WmfPlayer::Blit(uint16_t function, ByteReader& r, size_t recordWords) {
  // The high byte of the function number is taken as the parameter word count of the bitmap-less
  // form. For 0x0B41 that is 11 + 3 = 14 words; any longer record carries a DIB.
  const bool noBitmap = recordWords == static_cast<size_t>((function >> 8) + 3);
  // SetDIBitsToDevice reads no raster operation, so it keeps this default.
  uint32_t rop = 0xCC0020;
  double srcX = 0, srcY = 0, srcW = 0, srcH = 0;
  QRectF dest;
  // Here the destination takes the source's width and height, so there is no stretching.
  if (function == 0x0D33) {  // SetDIBitsToDevice: usage, scans, start scan, then a source
    r.Skip(6);
    srcY = r.I16LE();
    srcX = r.I16LE();
    srcH = r.I16LE();
    srcW = r.I16LE();
    const QPointF at = PointYX(r);
    dest = QRectF(at, QSizeF(srcW, srcH));
  } else {
    rop = r.U32LE();
    if (function == 0x0F43) r.Skip(2);  // colour usage
    // 0x0940 stores no source size. Its size is copied from the destination further down.
    if (function != 0x0940) {
      srcH = r.I16LE();
      srcW = r.I16LE();
    }
    srcY = r.I16LE();
    srcX = r.I16LE();
    // The bitmap-less form has one more word before the destination size, and it is skipped.
    if (noBitmap) r.Skip(2);
    const double h = r.I16LE(), w = r.I16LE();
    const QPointF at = PointYX(r);
    dest = QRectF(at, QSizeF(w, h));
    if (function == 0x0940) {
      srcW = w;
      srcH = h;
    }
  }
  if (noBitmap) {
    d_.PatBlt(dest, rop);
    return;
  }
  // The packed DIB fills the rest of the record. The source rectangle is then worked out against
  // the decoded DIB by SourceRect.
  const MetaDib dib = DecodePackedDib(r.Bytes(r.Remaining()));
  d_.StretchImage(dib.image, SourceRect(dib, srcX, srcY, srcW, srcH), dest, rop);
}

// Parameters are read in stored order, which is mostly reversed, so a point comes as y then x. Any
// read past the record throws RecordError out of this call, which abandons the rest of the record.
void WmfPlayer::Play(uint16_t function, ByteReader& r, size_t recordWords) {
  MetaDcState& dc = d_.Dc();
  switch (function) {
    case 0x0102:
      dc.bkMode = r.U16LE();
      break;
    case 0x0103:
      d_.SetMapMode(r.U16LE());
      break;
    case 0x0104:
      dc.rop2 = r.U16LE();
      break;
    case 0x0106:
      dc.polyFillMode = r.U16LE();
      break;
    case 0x012E:
      dc.textAlign = r.U16LE();
      break;
    case 0x0201:
      dc.bkColor = ColorRef(r);
      break;
    case 0x0209:
      dc.textColor = ColorRef(r);
      break;
    case 0x020B:
      d_.SetWindowOrg(PointYX(r));
      break;
    case 0x020C:
      d_.SetWindowExt(PointYX(r));
      break;
    case 0x020D:
      d_.SetViewportOrg(PointYX(r));
      break;
    case 0x020E:
      d_.SetViewportExt(PointYX(r));
      break;
    case 0x020F:
      // These two records add an offset to the current origin rather than replacing it.
      d_.SetWindowOrg(dc.windowOrg + PointYX(r));
      break;
    case 0x0211:
      d_.SetViewportOrg(dc.viewportOrg + PointYX(r));
      break;
    case 0x0410:
    case 0x0412: {  // ScaleWindowExt, ScaleViewportExt: y denominator, y numerator, x ...
      const double yd = r.I16LE(), yn = r.I16LE(), xd = r.I16LE(), xn = r.I16LE();
      // A zero denominator leaves the extent unchanged. Example: a window extent of 1000 with xn 1
      // and xd 2 becomes 500.
      if (xd == 0 || yd == 0) break;
      if (function == 0x0410)
        d_.SetWindowExt({dc.windowExt.x() * xn / xd, dc.windowExt.y() * yn / yd});
      else
        d_.SetViewportExt({dc.viewportExt.x() * xn / xd, dc.viewportExt.y() * yn / yd});
      break;
    }
    case 0x001E:
      d_.SaveDC();
      break;
    case 0x0127:
      d_.RestoreDC(r.I16LE());
      break;
    case 0x02FA:
      d_.CreateObject(ReadPen(r));
      break;
    case 0x02FC:
      d_.CreateObject(ReadBrush(r));
      break;
    case 0x02FB:
      d_.CreateObject(ReadFont(r));
      break;
    case 0x0142: {  // DIBCreatePatternBrush: style, colour usage, packed DIB
      r.Skip(4);
      MetaBrush brush;
      brush.kind = MetaBrush::Kind::Pattern;
      brush.pattern = DecodePackedDib(r.Bytes(r.Remaining())).image;
      brush.color = Qt::black;
      d_.CreateObject(brush);
      break;
    }
    case 0x06FF:
      d_.CreateObject(ReadRegion(r));
      break;
    // These placeholders keep the object table's indices in step with the file, because later
    // select and delete records name objects by index.
    case 0x00F7:  // CreatePalette
    case 0x01F9:  // CreatePatternBrush (device-dependent bitmap)
      d_.CreateObject(std::monostate{});
      break;
    case 0x012D:
      d_.SelectObject(r.U16LE());
      break;
    case 0x01F0:
      d_.DeleteObject(r.U16LE());
      break;
    case 0x0214:
      d_.MoveTo(PointYX(r));
      break;
    case 0x0213:
      d_.LineTo(PointYX(r));
      break;
    case 0x0325:
    case 0x0324: {
      const size_t count = r.U16LE();
      const QPolygonF points = Points(r, count);
      if (function == 0x0324)
        d_.Polygon(points);
      else
        d_.Polyline(points);
      break;
    }
    case 0x0538: {
      const size_t polygons = r.U16LE();
      std::vector<size_t> counts;
      size_t total = 0;
      // All counts are read first. The record is dropped before any polygon is built unless total
      // * 4 bytes of points remain.
      for (size_t i = 0; i < polygons; ++i) total += counts.emplace_back(r.U16LE());
      if (total * 4 > r.Remaining()) throw RecordError();
      std::vector<QPolygonF> all;
      for (size_t c : counts) all.push_back(Points(r, c));
      d_.PolyPolygon(all);
      break;
    }
    case 0x041B:
      d_.Rectangle(RectBRTL(r));
      break;
    case 0x061C: {
      // The corner is stored height first, so PointYX yields width then height.
      const QPointF corner = PointYX(r);
      d_.RoundRect(RectBRTL(r), QSizeF(corner.x(), corner.y()));
      break;
    }
    case 0x0418:
      d_.Ellipse(RectBRTL(r));
      break;
    case 0x0817:
    case 0x0830:
    case 0x081A: {
      // The end point is stored before the start point, each y first, and the bounding rectangle
      // follows. Only the function number chooses the arc kind.
      const QPointF end = PointYX(r), start = PointYX(r);
      const QRectF rect = RectBRTL(r);
      d_.ArcShape(function == 0x0817   ? ArcKind::Arc
                  : function == 0x0830 ? ArcKind::Chord
                                       : ArcKind::Pie,
                  rect, start, end);
      break;
    }
    case 0x0521:
      Text(r);
      break;
    case 0x0A32:
      ExtText(r);
      break;
    case 0x041F: {
      const QColor c = ColorRef(r);
      d_.SetPixel(PointYX(r), c);
      break;
    }
    case 0x0416:
      d_.IntersectClipRect(RectBRTL(r));
      break;
    case 0x0415:
      d_.ExcludeClipRect(RectBRTL(r));
      break;
    case 0x012C:  // SelectClipRegion: a region object, or none for no clipping
      // Region rectangles are in logical units, so they are mapped to picture pixels before they
      // become the clip.
      if (const MetaRegion* region = Region(r.U16LE()))
        d_.SelectClip(d_.LogicalRectsToPicture(region->rects), 5);
      else
        d_.SelectClip(std::nullopt, 5);
      break;
    case 0x0228: {  // FillRegion: region, brush
      const MetaRegion* region = Region(r.U16LE());
      const MetaObject* brush = d_.Object(r.U16LE());
      // Nothing is drawn when either index names no object, or names an object of the wrong kind.
      if (region && brush && std::holds_alternative<MetaBrush>(*brush))
        d_.FillRegion(d_.LogicalRectsToPicture(region->rects), std::get<MetaBrush>(*brush));
      break;
    }
    case 0x0429: {  // FrameRegion: region, brush, height, width
      const MetaRegion* region = Region(r.U16LE());
      const MetaObject* brush = d_.Object(r.U16LE());
      const int h = r.I16LE(), w = r.I16LE();
      if (region && brush && std::holds_alternative<MetaBrush>(*brush))
        d_.FrameRegion(d_.LogicalRectsToPicture(region->rects), std::get<MetaBrush>(*brush), w, h);
      break;
    }
    case 0x012A:
    case 0x012B:
      // 0x012A inverts the region, while 0x012B fills it with the brush currently selected in the
      // device context.
      if (const MetaRegion* region = Region(r.U16LE())) {
        const QRegion pixels = d_.LogicalRectsToPicture(region->rects);
        if (function == 0x012A)
          d_.InvertRegion(pixels);
        else
          d_.FillRegion(pixels, dc.brush);
      }
      break;
    case 0x061D: {  // PatBlt: rop, height, width, y, x
      const uint32_t rop = r.U32LE();
      const double h = r.I16LE(), w = r.I16LE();
      const QPointF at = PointYX(r);
      d_.PatBlt(QRectF(at, QSizeF(w, h)), rop);
      break;
    }
    case 0x0F43:
    case 0x0B41:
    case 0x0940:
    case 0x0D33:
      Blit(function, r, recordWords);
      break;
    default:  // escapes, palettes, modes without effect here, unknown records
      break;
  }
}

}  // namespace

// Each record starts with a 32-bit size in 16-bit words and a function number. The walk stops at
// function 0, or at a size under 3 words or one that runs past the data. Otherwise it advances by
// the declared size whether or not the record played.
void PlayWmf(std::span<const uint8_t> data, const MetafileHeader& header, MetaDevice& device) {
  WmfPlayer player(device);
  size_t at = header.firstRecord;
  while (at + 6 <= data.size()) {
    ByteReader head(data.subspan(at, 6), [] { throw RecordError(); });
    const uint64_t words = head.U32LE();
    const uint16_t function = head.U16LE();
    if (function == 0x0000) break;  // EOF
    if (words < 3 || words * 2 > data.size() - at) break;
    const size_t bytes = static_cast<size_t>(words) * 2;
    // This reader sees only this record's bytes, so an over-read throws instead of reading into
    // the next record.
    ByteReader params(data.subspan(at + 6, bytes - 6), [] { throw RecordError(); });
    try {
      player.Play(function, params, static_cast<size_t>(words));
    } catch (const RecordError&) {
      // A record shorter than its parameters: skipped.
    }
    at += bytes;
  }
}

QString FromAnsi(std::span<const uint8_t> bytes) {
  // Windows-1252 where it differs from Latin-1 (0x80..0x9F); unassigned codes stay as they are.
  static const char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  // Each byte gives exactly one UTF-16 unit, so the result always has as many characters as there
  // are bytes.
  for (uint8_t b : bytes) out.append(QChar(b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : char16_t{b}));
  return out;
}

}  // namespace pixolet::metafile
