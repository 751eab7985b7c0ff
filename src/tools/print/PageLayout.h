#pragma once
// TPageLayout: the grid of equal cells a print job puts on each page, in device pixels (printer
// dots, or the preview's pixels). Integer arithmetic only, so that the preview and the printout
// place their cells by the same rule. Any thread. No Qt.

#include <cstdint>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

class TPageLayout {
 public:
  // Inputs.
  int32_t Columns = 1;
  int32_t Rows = 1;
  int32_t MarginRight = 0;
  int32_t PageHeight = 0;
  int32_t MarginTop = 0;
  int32_t MarginLeft = 0;
  int32_t Spacing = 0;
  int32_t PageWidth = 0;
  int32_t MarginBottom = 0;
  // Computed by Update.
  int32_t Count = 0;
  int32_t CellWidth = 0;
  int32_t CellHeight = 0;

  // Count, CellWidth and CellHeight from the inputs (division truncating toward zero). Columns
  // and rows below 1 count as 1.
  void Update();
  // The rectangle of cell index of a page, filled row by row; empty for an index outside the
  // page.
  TRect CellRect(int index) const;
};

// Where a picture of width x height goes in a cell whose lower captionHeight pixels hold the
// caption: fitted to the image box (aspect kept, small pictures enlarged), placed by the
// alignment (0..8: horizontal part % 3, vertical part / 3). Box is the image box, Image the
// picture's rectangle (empty for an empty picture or box).
struct TCellPlacement {
  TRect Box;
  TRect Image;
};
TCellPlacement PlaceInCell(const TRect& cell, int captionHeight, int width, int height, int align);

// The left offset of a caption line of textWidth in a cell of cellWidth by the alignment's
// horizontal part (centred, right or left); an offset below 1 is 0.
int CaptionOffset(int cellWidth, int textWidth, int align);

// The single-image print: a bitmap of width x height shown at screenDpi is printed at its
// physical size (printer pixels = pixels / screen resolution x printer resolution, halves to
// even), shrunk to the page less 100 pixels when larger (aspect kept), centred on the page.
TRect SingleImageRect(int width, int height, int screenDpiX, int screenDpiY, int printerDpiX,
                      int printerDpiY, int pageWidth, int pageHeight);

}  // namespace pixolet
