#pragma once
// Source pictures of the converter's tests: photo-like (smooth gradients with a few hard
// edges), written as bitmaps or JPEGs, optionally with EXIF orientation and an ICC profile.

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Graphs/Formats/JPEGEncoder.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Stream.h"

namespace pixolet::test {

inline TBitmap PhotoLike(int width, int height, int seed = 0) {
  TBitmap b;
  b.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      double r = 128 + 100 * std::sin(6.0 * u + seed), g = 40 + 180 * v,
             bl = 128 + 90 * std::cos(5.0 * (u + v) + seed);
      if ((x / 37 + y / 29) % 5 == 0) r = 255 - r;  // hard edges
      row[3 * x] = static_cast<uint8_t>(std::clamp(bl, 0.0, 255.0));
      row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
      row[3 * x + 2] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
    }
  }
  return b;
}

// Four quadrants of red, green, blue and white (top-left, top-right, bottom-left, bottom-right),
// so that every turn and mirror can be told apart after JPEG coding.
inline TBitmap Quadrants(int width, int height) {
  TBitmap b;
  b.SetSize(width, height);
  const TRGBQuad colours[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {255, 255, 255, 0}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.SetPixelColor(x, y, colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)]);
  return b;
}

inline void SaveJpegFile(const TBitmap& b, const std::filesystem::path& file, int quality = 95) {
  TMemoryStream s;
  SaveJpeg(b, s, quality);
  s.SaveToFile(file);
}

// Adds EXIF (orientation, a camera make, an embedded preview) and an ICC profile to a JPEG file.
inline void AddMetadata(const std::filesystem::path& file, int orientation,
                        const std::vector<uint8_t>& icc) {
  auto image = Exiv2::ImageFactory::open(file.string());
  image->readMetadata();
  Exiv2::ExifData& exif = image->exifData();
  exif["Exif.Image.Orientation"] = static_cast<uint16_t>(orientation);
  exif["Exif.Image.Make"] = std::string("PixoletTestCam");
  exif["Exif.Photo.PixelXDimension"] = static_cast<uint32_t>(4000);
  exif["Exif.Photo.PixelYDimension"] = static_cast<uint32_t>(3000);
  // A tiny JPEG as the embedded preview.
  TMemoryStream thumb;
  SaveJpeg(Quadrants(16, 16), thumb, 80);
  Exiv2::ExifThumb(exif).setJpegThumbnail(thumb.Data().data(), static_cast<long>(thumb.Size()));
  if (!icc.empty()) {
    Exiv2::DataBuf buf(icc.data(), static_cast<long>(icc.size()));
    image->setIccProfile(buf, false);
  }
  image->writeMetadata();
}

// A made-up ICC profile: header with its size, data colour space and signature, then filler.
inline std::vector<uint8_t> FakeIcc(const char* space = "RGB ") {
  std::vector<uint8_t> icc(560);
  for (size_t i = 0; i < icc.size(); ++i) icc[i] = static_cast<uint8_t>(i * 7);
  icc[0] = 0, icc[1] = 0, icc[2] = 0x02, icc[3] = 0x30;  // 560 bytes
  std::copy(space, space + 4, icc.begin() + 16);
  icc[36] = 'a', icc[37] = 'c', icc[38] = 's', icc[39] = 'p';
  return icc;
}

}  // namespace pixolet::test
