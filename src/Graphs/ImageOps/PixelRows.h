#pragma once
// Row walking shared by the image operations: a 24-bit target of the source's size, and a
// row-by-row transform spread over the cores (ParallelRows). No Qt.

#include <cstdint>

#include "Graphs/ImageOps/ParallelRows.h"
#include "platform/graphics/Bitmap.h"

namespace pixolet {

// Makes target a 24-bit picture of source's size and returns the 24-bit pixels to read: source
// itself when it is 24-bit (target's pixels are then left to be overwritten), else target, which
// then holds a converted copy of source. target may be source.
const TBitmap& PrepareTarget24(const TBitmap& source, TBitmap& target);

// op(in, out, width) turns one row of width 24-bit pixels into another; in may equal out.
template <typename RowOp>
void TransformRows(const TBitmap& source, TBitmap& target, RowOp op) {
  const TBitmap& src = PrepareTarget24(source, target);
  const int width = src.Width();
  ParallelRows(src.Height(), int64_t{width} * src.Height(), [&](int first, int last) {
    for (int y = first; y < last; ++y) op(src.ScanLine(y), target.ScanLine(y), width);
  });
}

}  // namespace pixolet
