#pragma once
// Drawing one cell of a print job or of its preview: the picture stretched into its place, and
// the frame, around the whole image box when centred, else around the picture. Shared by the
// printout and the dialog's preview so that both follow one rule. Needs a QGuiApplication.

#include <QImage>
#include <QPainter>

#include "tools/print/PageLayout.h"

namespace pixolet {

void DrawCellPicture(QPainter& painter, const TCellPlacement& place, const QImage& picture,
                     bool frame, int align, int penWidth);

// A rectangle of pixels as Qt's, right and bottom exclusive.
inline QRect ToQRect(const TRect& r) {
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

}  // namespace pixolet
