#pragma once
// Windows bitmaps in the loader framework, through the platform bitmap's own codec.

#include "Graphs/ImageSource/LinearBitmap.h"

namespace pixolet {

class TBMPLoader : public TBitmapLoader {
 public:
  bool CanLoad(std::string_view extension) const override;
  bool CanSave(std::string_view extension) const override { return CanLoad(extension); }
  std::string LoadFilter() const override { return "Windows bitmap (*.bmp)|*.bmp"; }
  void LoadFromStream(TStream& stream, std::string_view extension, TLinearBitmap& bitmap) override;
  void SaveToStream(TStream& stream, std::string_view extension,
                    const TLinearBitmap& bitmap) override;
};

// A platform bitmap of any format into a linear one: up to 8 bits become 8-bit paletted,
// deeper ones 24-bit.
void LinearFromBitmap(TBitmap& picture, TLinearBitmap& bitmap);

}  // namespace pixolet
