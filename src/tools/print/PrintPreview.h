#pragma once
// The print dialog's preview of the first page: the printer's page fitted into a box, white with
// a black outline and shadow, and the cells of the first page drawn by the printing rules, with
// thumbnails for pictures and short strokes for caption lines. Needs a QGuiApplication.

#include <QPainter>
#include <QRect>
#include <functional>

#include "platform/graphics/Bitmap.h"
#include "tools/print/PrintSettings.h"

namespace pixolet {

struct TPreviewPage {
  int Width = 0;  // the printer's page in device pixels
  int Height = 0;
  int DpiX = 0;  // the printer's resolution
  int DpiY = 0;
};

// The thumbnail of file index (a 100 x 100 thumbnail, or an empty bitmap for a file that does
// not load); called for the cells of the first page only, as they are drawn.
using TPreviewThumb = std::function<const TBitmap&(int index)>;

void DrawPrintPreview(QPainter& painter, const QRect& box, const TPreviewPage& page,
                      const TPrintSettings& settings, int files, const TPreviewThumb& thumb);

}  // namespace pixolet
