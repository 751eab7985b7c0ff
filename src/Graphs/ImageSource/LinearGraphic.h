#pragma once
// A TLinearBitmap usable wherever a platform graphic is expected. Streams carry Windows bitmap
// data; the framework's format wrappers (PNG, PCX, HIPS, plug-ins) override the loading.

#include "Graphs/ImageSource/LinearBitmap.h"
#include "platform/graphics/Graphic.h"

namespace pixolet {

class TLinearGraphic : public TGraphic {
 public:
  bool Empty() const override { return !bitmap_.Present(); }
  int Width() const override { return bitmap_.Width(); }
  int Height() const override { return bitmap_.Height(); }
  // Resize keeping the top-left content over black.
  void SetWidth(int width) override;
  void SetHeight(int height) override;

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void AssignTo(TBitmap& target) const override { bitmap_.AssignToBitmap(target); }
  void AssignTo(TLinearGraphic& target) const { bitmap_.CopyTo(target.bitmap_); }
  void Draw(TBitmap& target, const TRect& rect) const override { bitmap_.Draw(target, rect); }

  TLinearBitmap& Bitmap() { return bitmap_; }
  const TLinearBitmap& Bitmap() const { return bitmap_; }

 protected:
  TLinearBitmap bitmap_;
};

}  // namespace pixolet
