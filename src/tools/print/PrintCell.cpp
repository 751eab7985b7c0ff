/*
 * Draws one cell's picture stretched into its image rectangle, then, when asked, a black frame
 * whose pen lies wholly inside the framed rectangle. Align 4 frames the whole image box even when
 * no picture was drawn; any other alignment frames only a drawn picture.
 */
#include "tools/print/PrintCell.h"

#include <QPen>
#include <algorithm>

namespace pixolet {

void DrawCellPicture(QPainter& painter, const TCellPlacement& place, const QImage& picture,
                     bool frame, int align, int penWidth) {
  const bool drawn = !picture.isNull() && place.Image.Width() > 0 && place.Image.Height() > 0;
  if (drawn) painter.drawImage(ToQRect(place.Image), picture);
  if (!frame) return;
  // Align 4 is the centred button of the nine.
  const TRect& around = align == 4 ? place.Box : place.Image;
  if (align != 4 && !drawn) return;
  if (around.Width() <= 0 || around.Height() <= 0) return;
  painter.save();
  QPen pen(Qt::black);
  // A width of 0 or less still gives a one-pixel frame.
  pen.setWidth(std::max(penWidth, 1));
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The pen's middle runs half its width inside the edges, so the frame stays within them.
  const double inset = pen.widthF() / 2;
  painter.drawRect(QRectF(around.Left + inset, around.Top + inset, around.Width() - 2 * inset,
                          around.Height() - 2 * inset));
  painter.restore();
}

}  // namespace pixolet
