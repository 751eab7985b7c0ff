#include "Graphs/ImageOps/PixelRows.h"

namespace pixolet {

const TBitmap& PrepareTarget24(const TBitmap& source, TBitmap& target) {
  if (source.PixelFormat() != TPixelFormat::pf24bit) {
    if (&target != &source) target.Assign(source);
    target.SetPixelFormat(TPixelFormat::pf24bit);
    return target;
  }
  if (&target != &source &&
      (target.PixelFormat() != TPixelFormat::pf24bit || target.Width() != source.Width() ||
       target.Height() != source.Height())) {
    target = TBitmap();  // drops the old pixels and format before the new allocation
    target.SetSize(source.Width(), source.Height());
  }
  return source;
}

}  // namespace pixolet
