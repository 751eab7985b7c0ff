#pragma once
// The GDI objects a metafile creates, selects and deletes: pens, brushes, fonts and clip
// regions, as plain values. Sizes are in the metafile's logical units. An object the renderer does
// not use (a palette, an unknown kind) still takes its slot in the object table, as a monostate.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <variant>
#include <vector>

namespace pixolet::metafile {

// Pen styles (low four bits), end caps, joins and the geometric flag of a pen's style word.
enum : uint32_t {
  kPsSolid = 0,
  kPsDash = 1,
  kPsDot = 2,
  kPsDashDot = 3,
  kPsDashDotDot = 4,
  kPsNull = 5,
  kPsInsideFrame = 6,
  kPsUserStyle = 7,
  kPsAlternate = 8,
  kPsEndCapMask = 0xF00,
  kPsEndCapSquare = 0x100,
  kPsEndCapFlat = 0x200,
  kPsJoinMask = 0xF000,
  kPsJoinBevel = 0x1000,
  kPsJoinMiter = 0x2000,
  kPsGeometric = 0x10000,
};

struct MetaPen {
  uint32_t style = kPsSolid;
  double width = 0;  // logical units; 0 is one pixel
  QColor color = Qt::black;
  std::vector<double> dashes;  // user style, in pen widths
  bool IsNull() const { return (style & 0xF) == kPsNull; }
};

struct MetaBrush {
  enum class Kind { Solid, Null, Hatched, Pattern };
  Kind kind = Kind::Solid;
  QColor color = Qt::white;
  int hatch = 0;   // HS_ code for hatched brushes
  QImage pattern;  // pattern brushes, in picture pixels
};

struct MetaFont {
  int height = 0;      // < 0 character height, > 0 cell height, 0 default
  int width = 0;       // average character width, 0 for the font's own
  int escapement = 0;  // tenths of a degree, counter-clockwise
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  uint8_t charSet = 0;
  uint8_t pitchAndFamily = 0;
  QString face;
};

// A region as rectangles: logical units in a WMF, reference-device pixels in an EMF.
struct MetaRegion {
  std::vector<QRectF> rects;
};

using MetaObject = std::variant<std::monostate, MetaPen, MetaBrush, MetaFont, MetaRegion>;

}  // namespace pixolet::metafile
