/*
 * Draws the basket's glyphs with QPainter on transparent square pixmaps. BasketGlyph picks a
 * drawing function by exact name, and BasketMark draws a check or a dash.
 */
#include "files/BasketGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <cstring>

namespace pixolet {

namespace {

// Filling with transparent keeps the pixels outside the drawn shape see-through on any button.
QPixmap Canvas(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// One seven-point outline serves both ways. For up, the tip is at y 3, the head's base at y 9 and
// the shaft ends at y 13; for down these become 13, 7 and 3. The head spans x 3 to 13 and the
// shaft x 6 to 10.
QPixmap Arrow(bool up) {
  QPixmap pixmap = Canvas(16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  const double tip = up ? 3 : 13, base = up ? 9 : 7, end = up ? 13 : 3;
  path.moveTo(8, tip);
  path.lineTo(13, base);
  path.lineTo(10, base);
  path.lineTo(10, end);
  path.lineTo(6, end);
  path.lineTo(6, base);
  path.lineTo(3, base);
  path.closeSubpath();
  p.setPen(QPen(QColor(20, 60, 130), 1));
  p.setBrush(QColor(70, 130, 210));
  p.drawPath(path);
  return pixmap;
}

// Two round-capped diagonals from (4, 4) to (12, 12) and from (12, 4) to (4, 12).
QPixmap Cross() {
  QPixmap pixmap = Canvas(16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(190, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 4), QPointF(12, 12));
  p.drawLine(QPointF(12, 4), QPointF(4, 12));
  return pixmap;
}

// A basket emptied: its outline with a sweep line through it.
QPixmap Broom() {
  QPixmap pixmap = Canvas(16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 60, 30), 1));
  p.setBrush(QColor(230, 200, 140));
  QPolygonF basket({QPointF(2, 6), QPointF(14, 6), QPointF(12, 14), QPointF(4, 14)});
  p.drawPolygon(basket);
  p.setPen(QPen(QColor(90, 60, 30), 1));
  // Qt angles are in sixteenths of a degree, so 180 * 16 draws the upper half circle as the
  // basket's handle.
  p.drawArc(QRectF(4, 1, 8, 9), 0, 180 * 16);
  p.setPen(QPen(QColor(190, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(3, 13), QPointF(13, 3));
  return pixmap;
}

}  // namespace

// Names are compared exactly and case-sensitively with strcmp.
QIcon BasketGlyph(const char* name) {
  if (!std::strcmp(name, "BASKETUP")) return QIcon(Arrow(true));
  if (!std::strcmp(name, "BASKETDOWN")) return QIcon(Arrow(false));
  if (!std::strcmp(name, "BASKETDELETE")) return QIcon(Cross());
  if (!std::strcmp(name, "BASKETCLEAR")) return QIcon(Broom());
  return {};
}

QPixmap BasketMark(int index) {
  QPixmap pixmap = Canvas(9);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Index 1 draws a green check; any other index draws the grey dash.
  if (index == 1) {
    p.setPen(QPen(QColor(30, 140, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(1.5, 4.5), QPointF(3.5, 7), QPointF(7.5, 1.5)}));
  } else {
    p.setPen(QPen(QColor(150, 150, 150), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 4.5), QPointF(7, 4.5));
  }
  return pixmap;
}

}  // namespace pixolet
