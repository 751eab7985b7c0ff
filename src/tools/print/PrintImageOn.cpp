/*
 * Prints one bitmap as a one-page document. SingleImageRect places it from the screen and printer
 * resolutions and the page size; the picture is drawn smoothed into that rectangle and outlined.
 * An empty bitmap, or a rectangle with no area, returns before the document is begun, so nothing
 * is printed.
 */
#include <QPen>

#include "platform/graphics/QImageView.h"
#include "tools/print/PageLayout.h"
#include "tools/print/PrintCell.h"
#include "tools/print/PrintImage.h"
#include "tools/print/PrintTarget.h"

namespace pixolet {

void PrintBitmapOn(TPrintTarget& target, const TBitmap& bitmap, int screenDpiX, int screenDpiY) {
  if (bitmap.Empty()) return;
  const TRect r =
      SingleImageRect(bitmap.Width(), bitmap.Height(), screenDpiX, screenDpiY, target.DpiX(),
                      target.DpiY(), target.PageWidth(), target.PageHeight());
  if (r.Width() <= 0 || r.Height() <= 0) return;
  QPainter& painter = target.Begin();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(ToQRect(r), QImageView(bitmap));
  // One pixel of black along the picture's edges.
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  // The half-pixel offset puts the pen's centre on the first and last pixel rows and columns of r,
  // so the line covers them and stays inside r.
  painter.drawRect(QRectF(r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1));
  target.End();
}

}  // namespace pixolet
