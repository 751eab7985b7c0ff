#pragma once
// TBitmapProp: what the image-properties dialog's "General" page shows of a picture, made for
// one file: a 24-bit preview of at most 120 x 120 pixels and six texts from the reader's
// properties record. A JPEG is decoded at the smallest scale larger than the preview (its
// dimension is still the file's); an icon container tells its icon count. A file without a
// reader, or one its reader rejects, leaves the texts and the preview empty. Any thread.

#include <filesystem>
#include <string>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

constexpr int kPropPreviewSize = 120;

class TBitmapProp : public TBitmap {
 public:
  explicit TBitmapProp(const std::filesystem::path& file);

  std::string Dimension;
  std::string ColorSchemeText;
  std::string CompressionText;
  std::string BitsPerPixelText;
  std::string MaxColorText;
  std::string OtherInfo;
};

// The largest size of the picture's aspect inside box x box (the limiting side becomes box), or
// the picture's own size when it fits.
void PreviewSize(int width, int height, int box, int& outWidth, int& outHeight);

}  // namespace pixolet
