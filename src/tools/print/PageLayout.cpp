/*
 * Integer geometry shared by the printout and the preview. Update derives the cell count and cell
 * size from the page, margins and spacing, and CellRect then places cells row by row. PlaceInCell
 * fits a picture into the part of a cell above its caption and aligns it. CaptionOffset aligns
 * caption lines in the same way. SingleImageRect centres one picture at its physical size.
 */
#include "tools/print/PageLayout.h"

#include <algorithm>
#include <cmath>

#include "Graphs/ImageOps/Resample.h"

namespace pixolet {

void TPageLayout::Update() {
  Columns = std::max(Columns, 1);
  Rows = std::max(Rows, 1);
  Count = Columns * Rows;
  // Division truncates, so leftover pixels stay at the right and bottom. For example, a 2400-pixel
  // page with 300-pixel side margins, 60 spacing and 2 columns gives (2400 - 600 - 60) / 2 = 870.
  CellWidth = (PageWidth - MarginLeft - MarginRight - (Columns - 1) * Spacing) / Columns;
  CellHeight = (PageHeight - MarginTop - MarginBottom - (Rows - 1) * Spacing) / Rows;
}

TRect TPageLayout::CellRect(int index) const {
  if (index < 0 || index >= Count) return {};
  // Row-major order: with 3 columns, index 4 is column 1 of row 1.
  const int column = index % Columns, row = index / Columns;
  TRect r;
  r.Left = MarginLeft + column * (CellWidth + Spacing);
  r.Top = MarginTop + row * (CellHeight + Spacing);
  r.Right = r.Left + CellWidth;
  r.Bottom = r.Top + CellHeight;
  return r;
}

TCellPlacement PlaceInCell(const TRect& cell, int captionHeight, int width, int height, int align) {
  TCellPlacement p;
  p.Box = {cell.Left, cell.Top, cell.Right, cell.Bottom - captionHeight};
  const TFittedSize size = FitSize(width, height, p.Box.Width(), p.Box.Height());
  // A picture or box with no area leaves Image empty, and callers draw nothing.
  if (size.Width <= 0 || size.Height <= 0) return p;
  int x = cell.Left, y = cell.Top;
  // align % 3 picks left, centre or right, and align / 3 picks top, middle or bottom, so the
  // default 4 centres both ways. Vertical positions use the height above the caption band.
  switch (align % 3) {
    case 1:
      x = cell.Left + (cell.Width() - size.Width) / 2;
      break;
    case 2:
      x = cell.Right - size.Width;
      break;
  }
  switch (align / 3) {
    case 1:
      y = cell.Top + (cell.Height() - captionHeight - size.Height) / 2;
      break;
    case 2:
      y = cell.Bottom - captionHeight - size.Height;
      break;
  }
  p.Image = {x, y, x + size.Width, y + size.Height};
  return p;
}

int CaptionOffset(int cellWidth, int textWidth, int align) {
  int d = 0;
  if (align % 3 == 1) d = (cellWidth - textWidth) / 2;
  if (align % 3 == 2) d = cellWidth - textWidth;
  // A line wider than the cell gives a negative offset, which becomes 0.
  return d < 1 ? 0 : d;
}

TRect SingleImageRect(int width, int height, int screenDpiX, int screenDpiY, int printerDpiX,
                      int printerDpiY, int pageWidth, int pageHeight) {
  if (width <= 0 || height <= 0 || screenDpiX <= 0 || screenDpiY <= 0) return {};
  // For example, 960 pixels at 96 dpi on a 600 dpi printer become 6000 printer pixels.
  double w = std::nearbyint(double(width) / screenDpiX * printerDpiX);
  double h = std::nearbyint(double(height) / screenDpiY * printerDpiY);
  const double maxW = pageWidth - 100, maxH = pageHeight - 100;
  // Scales by the smaller ratio: the side that overshoots more is set to its limit and the other
  // side is truncated in proportion.
  if ((w > maxW || h > maxH) && w > 0 && h > 0 && maxW > 0 && maxH > 0) {
    const double a = maxW / w, b = maxH / h;
    if (a > b) {
      w = std::trunc(w * b);
      h = maxH;
    } else {
      h = std::trunc(h * a);
      w = maxW;
    }
  }
  const int iw = static_cast<int>(w), ih = static_cast<int>(h);
  const int left = (pageWidth - iw) / 2, top = (pageHeight - ih) / 2;
  return {left, top, left + iw, top + ih};
}

}  // namespace pixolet
