/*
 * Draws a reduced copy of the first printed page. The printer page is fitted into the box less 5
 * pixels on each side, then a shadow, a white page and its outline are painted. A TPageLayout is
 * built at preview scale from the settings' inch margins, and each cell of the first page gets its
 * thumbnail through DrawCellPicture, the routine the printout uses, plus one stroke per caption
 * line. The thumb callback is called once per drawn cell, in index order.
 */
#include "tools/print/PrintPreview.h"

#include <cmath>

#include "Graphs/ImageOps/Resample.h"
#include "platform/graphics/QImageView.h"
#include "tools/print/PageLayout.h"
#include "tools/print/PrintCaptions.h"
#include "tools/print/PrintCell.h"

namespace pixolet {

namespace {

// Inches to preview pixels, rounded to nearest: 1 inch at 600 dpi with scale 0.1 gives 60.
int Scaled(double inches, int dpi, double scale) {
  return static_cast<int>(std::lrint(dpi * inches * scale));
}

}  // namespace

void DrawPrintPreview(QPainter& painter, const QRect& box, const TPreviewPage& page,
                      const TPrintSettings& settings, int files, const TPreviewThumb& thumb) {
  if (page.Width <= 0 || page.Height <= 0) return;
  // The 10 pixels spare leave room for the 5-pixel shadow to the right and below.
  const TFittedSize size = FitSize(page.Width, page.Height, box.width() - 10, box.height() - 10);
  if (size.Width <= 0 || size.Height <= 0) return;
  // Preview pixels per device pixel; the same factor scales margins in both directions.
  const double s = double(size.Width) / page.Width;
  const QPoint origin(box.left() + (box.width() - size.Width) / 2,
                      box.top() + (box.height() - size.Height) / 2);
  painter.save();
  painter.translate(origin);
  painter.setPen(Qt::black);
  // The shadow strips sit just outside the page, below and to the right, shifted 5 pixels.
  painter.fillRect(QRect(5, size.Height, size.Width, 5), Qt::black);  // shadow
  painter.fillRect(QRect(size.Width, 5, 5, size.Height), Qt::black);
  painter.fillRect(QRect(0, 0, size.Width, size.Height), Qt::white);
  painter.drawRect(QRect(0, 0, size.Width - 1, size.Height - 1));

  TPageLayout layout;
  layout.PageWidth = size.Width;
  layout.PageHeight = size.Height;
  layout.MarginLeft = Scaled(settings.MarginLeft, page.DpiX, s);
  layout.MarginRight = Scaled(settings.MarginRight, page.DpiX, s);
  layout.Spacing = Scaled(settings.MarginBetween, page.DpiX, s);
  layout.MarginTop = Scaled(settings.MarginTop, page.DpiY, s);
  layout.MarginBottom = Scaled(settings.MarginBottom, page.DpiY, s);
  const TGrid grid = LayoutGrid(settings.Layout, settings.Column, settings.Row);
  layout.Columns = grid.Columns;
  layout.Rows = grid.Rows;
  layout.Update();

  const TCaptionOptions captions{
      settings.ShowFileName, settings.HideFileExt,  settings.ShowFilePath,  settings.ShowFileSize,
      settings.ShowFileDate, settings.ShowFileTime, settings.ShowImageSize, settings.ShowImageType};
  const int lines = captions.Lines();
  // Two preview pixels per caption line plus two: three lines take 8 pixels at the cell's bottom.
  const int captionHeight = lines > 0 ? 2 * lines + 2 : 0;
  // Stroke lengths as fractions of the cell width; Lines() is at most 3, so line never passes
  // index 2.
  const double strokes[3] = {0.6, 0.9, 0.8};
  // Only cells the first page holds, and only as many as there are files.
  for (int i = 0; i < std::min(files, layout.Count); ++i) {
    const TRect cell = layout.CellRect(i);
    const TBitmap& picture = thumb(i);
    const TCellPlacement place =
        PlaceInCell(cell, captionHeight, picture.Width(), picture.Height(), settings.Align);
    DrawCellPicture(painter, place, QImageView(picture), settings.ShowFrame, settings.Align, 1);
    painter.setPen(Qt::black);
    for (int line = 0; line < lines; ++line) {
      const int width = static_cast<int>(cell.Width() * strokes[line]);
      const int x = cell.Left + CaptionOffset(cell.Width(), width, settings.Align);
      // The first stroke lies 2 pixels into the caption area, the next ones 2 apart: with Bottom
      // 100 and height 8, y is 94, 96, 98.
      const int y = cell.Bottom - captionHeight + 2 + 2 * line;
      painter.drawLine(x, y, x + width - 1, y);
    }
  }
  painter.restore();
}

}  // namespace pixolet
