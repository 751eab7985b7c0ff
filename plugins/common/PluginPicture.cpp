/*
 * Turns decoded pictures into the C container of ImagePlugin.h and back, and does the whole-file
 * input and output of the plug-ins. AllocatePicture checks a size against the Limits and throws
 * PluginError when it fails; the other functions return result codes instead. HandOver copies a
 * Picture into malloc'ed buffers that the container holds until FreeContainer releases them.
 * TakeOver copies a caller's container into a Picture for saving, with its own vectors.
 */
#include "common/PluginPicture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pixolet::plugin {

void AllocatePicture(Picture& picture, int64_t width, int64_t height, int planes,
                     const Limits& limits) {
  // Dividing maxPixels by height avoids multiplying: with the default 2^28 and a height of 16384,
  // widths up to 16384 pass. The INT32_MAX bounds keep the values within the int fields of
  // Picture.
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
      width > limits.maxPixels / height)
    Fail(IMAGE_BAD_DATA);
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.planes = planes;
  // The buffer is zero-filled, so a decoder that stops early still leaves defined bytes.
  picture.pixels.assign(static_cast<size_t>(width * height) * planes, 0);
}

int ReadWholeFile(const char* name, size_t maxBytes, std::vector<uint8_t>& bytes) {
  FILE* file = name ? std::fopen(name, "rb") : nullptr;
  if (!file) return IMAGE_CANNOT_OPEN;
  bytes.clear();
  uint8_t block[65536];
  size_t got;
  int result = IMAGE_OK;
  // The size check comes before each append, so a file of exactly maxBytes is accepted and one
  // more block gives IMAGE_BAD_DATA. An empty file gives an empty vector and IMAGE_OK.
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    if (bytes.size() + got > maxBytes) {
      result = IMAGE_BAD_DATA;
      break;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  // A read error is reported as IMAGE_CANNOT_OPEN, but only when the size limit has not already
  // set IMAGE_BAD_DATA.
  if (result == IMAGE_OK && std::ferror(file)) result = IMAGE_CANNOT_OPEN;
  std::fclose(file);
  return result;
}

int WriteWholeFile(const char* name, const std::vector<uint8_t>& bytes) {
  FILE* file = name ? std::fopen(name, "wb") : nullptr;
  if (!file) return IMAGE_CANNOT_OPEN;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose runs even after a short write, and a failure of either step gives IMAGE_CANNOT_CLOSE.
  const bool closed = std::fclose(file) == 0;
  return written && closed ? IMAGE_OK : IMAGE_CANNOT_CLOSE;
}

int HandOver(const Picture& picture, TImageContainer* container) {
  void* pixels = std::malloc(picture.pixels.size() + 1);
  void* palette = picture.palette.empty() ? nullptr : std::malloc(768);
  // On a failed allocation both buffers are freed (free of null does nothing), and the container
  // is left untouched.
  if (!pixels || (!picture.palette.empty() && !palette)) {
    std::free(pixels);
    std::free(palette);
    return IMAGE_BAD_DATA;
  }
  std::memcpy(pixels, picture.pixels.data(), picture.pixels.size());
  if (palette) std::memcpy(palette, picture.palette.data(), 768);
  container->Width = picture.width;
  container->Height = picture.height;
  // Rows are unpadded, so the line length equals the width, and PixelType never carries
  // IMAGE_PLANAR.
  container->PixelsPerLine = picture.width;
  container->PixelType = picture.planes;
  container->Pixels = pixels;
  container->Palette = palette;
  return IMAGE_OK;
}

int FreeContainer(TImageContainer* container) {
  if (!container) return IMAGE_OK;
  std::free(container->Pixels);
  std::free(container->Palette);
  // The pointers are cleared, so a second call on the same container frees nothing.
  container->Pixels = nullptr;
  container->Palette = nullptr;
  return IMAGE_OK;
}

int TakeOver(const TImageContainer* container, Picture& picture) {
  if (!container || !container->Pixels) return IMAGE_BAD_DATA;
  const int type = container->PixelType;
  // Only the exact values 1 and 3 pass, so a planar type such as 0x13 gives
  // IMAGE_UNSUPPORTED_PIXELS.
  if (type != 1 && type != 3) return IMAGE_UNSUPPORTED_PIXELS;
  if (container->Width <= 0 || container->Height <= 0) return IMAGE_BAD_DATA;
  picture.width = container->Width;
  picture.height = container->Height;
  picture.planes = type;
  // PixelsPerLine is not read: the rows are taken as unpadded, width * height * type bytes in all.
  const size_t size = static_cast<size_t>(picture.width) * picture.height * type;
  const auto* pixels = static_cast<const uint8_t*>(container->Pixels);
  picture.pixels.assign(pixels, pixels + size);
  picture.palette.clear();
  // A palette is copied only for 8-bit pictures. A null palette leaves it empty, which means the
  // gray ramp.
  if (type == 1 && container->Palette) {
    const auto* palette = static_cast<const uint8_t*>(container->Palette);
    picture.palette.assign(palette, palette + 768);
  }
  return IMAGE_OK;
}

}  // namespace pixolet::plugin
