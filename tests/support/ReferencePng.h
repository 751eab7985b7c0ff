#pragma once
// Reference decodes of the corpus (8-bit RGBA or gray PNGs) through libpng, for comparing our
// readers with them. Tests that include this link PNG::PNG.

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pixolet::test {

struct ReferencePicture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // R, G, B, A (or one gray byte) per pixel
};

// An empty picture when the file cannot be read.
inline ReferencePicture ReadReferencePng(const std::filesystem::path& file, bool gray = false) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ReferencePicture out;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
  image.format = gray ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return {};
  out.width = image.width;
  out.height = image.height;
  return out;
}

}  // namespace pixolet::test
