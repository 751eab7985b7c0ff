/*
 * Declares the JPEG loader: reading accepts jpg, jpeg and jpe, while writing accepts only jpg and
 * jpeg and offers just *.jpg. Every save uses the fixed quality constant.
 */
#pragma once
// JPEG in the loader framework: libjpeg-turbo both ways, written at quality 90.

#include "Graphs/ImageSource/LinearBitmap.h"

namespace pixolet {

class TJPEGLoader : public TBitmapLoader {
 public:
  static constexpr int kQuality = 90;

  bool CanLoad(std::string_view extension) const override;
  bool CanSave(std::string_view extension) const override;
  std::string LoadFilter() const override {
    return "JPEG encoded (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe";
  }
  std::string SaveFilter() const override { return "JPEG encoded (*.jpg)|*.jpg"; }
  void LoadFromStream(TStream& stream, std::string_view extension, TLinearBitmap& bitmap) override;
  void SaveToStream(TStream& stream, std::string_view extension,
                    const TLinearBitmap& bitmap) override;
};

}  // namespace pixolet
