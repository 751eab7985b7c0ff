/*
 * Both stream methods pass through a temporary platform bitmap. On an empty graphic either
 * resizing setter leaves it empty, because the other side is still 0 and ResizeCanvas clears on a
 * zero size.
 */
#include "Graphs/ImageSource/LinearGraphic.h"

namespace pixolet {

void TLinearGraphic::SetWidth(int width) {
  bitmap_.ResizeCanvas(width, bitmap_.Height(), 0, 0, 0);
}

void TLinearGraphic::SetHeight(int height) {
  bitmap_.ResizeCanvas(bitmap_.Width(), height, 0, 0, 0);
}

void TLinearGraphic::LoadFromStream(TStream& stream) {
  TBitmap picture;
  picture.LoadFromStream(stream);
  bitmap_.AssignFromBitmap(picture);
}

void TLinearGraphic::SaveToStream(TStream& stream) const {
  TBitmap picture;
  picture.SetPixelFormat(bitmap_.PixelFormat());  // an 8-bit picture stays 8-bit
  bitmap_.AssignToBitmap(picture);
  picture.SaveToStream(stream);
}

}  // namespace pixolet
