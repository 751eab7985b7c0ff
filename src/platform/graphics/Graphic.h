#pragma once
// The picture class family: a graphic knows its size, loads and saves itself from streams and
// files, and hands its pixels to a platform bitmap. TPicture (Picture.h) picks the graphic
// class for a file by its extension.

#include <filesystem>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Stream.h"

namespace pixolet {

class TGraphic {
 public:
  virtual ~TGraphic() = default;

  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual void SetHeight(int height) = 0;

  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) const = 0;
  // Read the whole file into memory, and write through an atomic replace.
  virtual void LoadFromFile(const std::filesystem::path& file);
  virtual void SaveToFile(const std::filesystem::path& file) const;

  // Gives the picture to a platform bitmap (the bitmap takes the graphic's size and format).
  virtual void AssignTo(TBitmap& target) const = 0;
  // Stretches the picture into a rectangle of the target.
  virtual void Draw(TBitmap& target, const TRect& rect) const;
};

}  // namespace pixolet
