#pragma once
// What the shipped image plug-ins share: the decoded picture, the result codes, the decode
// limits, and the hand-over to and from the C container of ImagePlugin.h. Plug-ins are
// self-contained: this code is compiled into each of them, with no Pixolet library.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "ImagePlugin.h"

namespace pixolet::plugin {

// A decoded picture: planes 1 (one byte per pixel: palette index, or gray when the palette is
// empty) or 3 (blue, green, red); lines top to bottom, not padded.
struct Picture {
  int width = 0;
  int height = 0;
  int planes = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;  // 768 bytes of blue, green, red, or empty: gray ramp
};

// A decoder's failure, carrying an ImagePlugin.h result code.
struct PluginError : std::runtime_error {
  explicit PluginError(int code) : std::runtime_error("image plug-in error"), code(code) {}
  int code;
};

[[noreturn]] inline void Fail(int code) {
  throw PluginError(code);
}

struct Limits {
  int64_t maxPixels = int64_t{1} << 28;
};

// Allocates width x height x planes bytes after checking the size against the limits.
void AllocatePicture(Picture& picture, int64_t width, int64_t height, int planes,
                     const Limits& limits);

// The whole file, at most maxBytes (more is bad data); IMAGE_CANNOT_OPEN when unreadable.
int ReadWholeFile(const char* name, size_t maxBytes, std::vector<uint8_t>& bytes);
// Creates or replaces the file; IMAGE_CANNOT_OPEN or IMAGE_CANNOT_CLOSE on failure.
int WriteWholeFile(const char* name, const std::vector<uint8_t>& bytes);

// Moves the picture into malloc'ed buffers of the container (freed by FreeContainer).
int HandOver(const Picture& picture, TImageContainer* container);

// The body of every LibLoadImage: read the file (at most maxBytes), decode it with
// decode(data, size, picture) and hand the picture over, turning failures into result codes.
template <typename Decode>
int LoadFile(const char* fileName, size_t maxBytes, TImageContainer* image, Decode decode) {
  if (!image) return IMAGE_BAD_DATA;
  try {
    std::vector<uint8_t> bytes;
    if (int result = ReadWholeFile(fileName, maxBytes, bytes)) return result;
    Picture picture;
    decode(bytes.data(), bytes.size(), picture);
    return HandOver(picture, image);
  } catch (const PluginError& e) {
    return e.code;
  } catch (...) {
    return IMAGE_BAD_DATA;
  }
}
int FreeContainer(TImageContainer* container);
// A copy of the picture a caller hands in for saving: 8-bit (pixel type 1) or 24-bit (3).
int TakeOver(const TImageContainer* container, Picture& picture);

}  // namespace pixolet::plugin
