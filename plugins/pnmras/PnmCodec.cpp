// Netpbm: P1/P4 bitmaps (1 is black), P2/P5 gray, P3/P6 RGB, P7 PAM with the tuple types
// BLACKANDWHITE, GRAYSCALE and RGB (with or without _ALPHA). Samples above 255 are two bytes,
// most significant first; every sample is scaled from 0..maxval to 0..255.

#include <algorithm>
#include <string>

#include "pnmras/PnmRasCodec.h"

namespace pixolet::pnmras {
namespace {

using plugin::Fail;
using plugin::Picture;

// The six white-space characters of the C locale, tested without depending on the current locale.
bool IsSpace(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// A cursor over the file: every read checks pos_ against size_ and throws PluginError on malformed
// input.
class Text {
 public:
  Text(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Position() const { return pos_; }
  size_t Left() const { return size_ - pos_; }
  const uint8_t* Here() const { return data_ + pos_; }

  // A comment runs from '#' to the line end and counts as white space, so "P2 # note\n3" reads as
  // 3 next.
  void SkipSpace() {
    while (pos_ < size_) {
      if (data_[pos_] == '#') {
        while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
      } else if (IsSpace(data_[pos_])) {
        ++pos_;
      } else {
        break;
      }
    }
  }

  // A decimal number below 2^31.
  uint32_t Number() {
    SkipSpace();
    if (pos_ >= size_ || !IsDigit(data_[pos_])) Fail(IMAGE_BAD_DATA);
    uint64_t value = 0;
    while (pos_ < size_ && IsDigit(data_[pos_])) {
      value = value * 10 + (data_[pos_++] - '0');
      // The check after each digit keeps the value below ten times 2^31, so it cannot overflow
      // uint64.
      if (value > INT32_MAX) Fail(IMAGE_BAD_DATA);
    }
    return static_cast<uint32_t>(value);
  }

  // One digit of a plain bitmap: the digits need no separator.
  uint32_t Bit() {
    SkipSpace();
    // Because no separator is needed, "0110" gives four pixels.
    if (pos_ >= size_ || (data_[pos_] != '0' && data_[pos_] != '1')) Fail(IMAGE_BAD_DATA);
    return data_[pos_++] - '0';
  }

  // The single white-space character that ends a raw header.
  void EndOfHeader() {
    // Exactly one character is consumed, so raw data whose first byte happens to be a white-space
    // value stays data.
    if (pos_ >= size_ || !IsSpace(data_[pos_])) Fail(IMAGE_BAD_DATA);
    ++pos_;
  }

  // The next word on the line (PAM headers), or "" at the end of the line.
  std::string Word() {
    while (pos_ < size_ && (data_[pos_] == ' ' || data_[pos_] == '\t')) ++pos_;
    // Stops at any white space, including a line end, and leaves the cursor on it. After "WIDTH 3"
    // the next Word therefore returns "" and the header loop skips the line end.
    std::string word;
    while (pos_ < size_ && !IsSpace(data_[pos_])) word.push_back(static_cast<char>(data_[pos_++]));
    return word;
  }

  // Clamped, so skipping past the end leaves the cursor at the end.
  void Skip(size_t count) { pos_ += std::min(count, Left()); }

  void SkipLine() {
    while (pos_ < size_ && data_[pos_] != '\n') ++pos_;
    if (pos_ < size_) ++pos_;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct Layout {
  int64_t width = 0, height = 0;
  uint32_t depth = 0;   // samples per pixel in the file
  uint32_t maxval = 0;  // 1 for bitmaps
  int planes = 1;       // 1 gray, 3 RGB in the picture
  bool bitmap = false;  // 1 is black (P1, P4)
};

uint8_t Scale(uint32_t value, uint32_t maxval) {
  // Samples above maxval are capped at 255. With maxval 65535, 32768 gives (32768 * 255 + 32767) /
  // 65535 = 128.
  if (value >= maxval) return 255;
  return static_cast<uint8_t>((uint64_t{value} * 255 + maxval / 2) / maxval);
}

// The size is checked first, so that bytesNeeded (computed before) cannot have overflowed.
void Allocate(Picture& picture, const Layout& layout, uint64_t bytesNeeded, size_t bytesLeft,
              const plugin::Limits& limits) {
  // The dimensions are checked before bytesNeeded is compared, and the caller's estimate of needed
  // bytes must fit in what is left of the file.
  if (layout.width <= 0 || layout.height <= 0 || layout.width > limits.maxPixels / layout.height)
    Fail(IMAGE_BAD_DATA);
  if (bytesNeeded > bytesLeft) Fail(IMAGE_BAD_DATA);
  plugin::AllocatePicture(picture, layout.width, layout.height, layout.planes, limits);
}

// Stores pixel i from its samples (the first one or three of depth).
void Store(Picture& picture, const Layout& layout, size_t i, const uint32_t* samples) {
  if (layout.planes == 1) {
    // In bitmaps any nonzero sample is black (0). PAM BLACKANDWHITE is not marked as a bitmap, so
    // with maxval 1 its 1 scales to 255.
    picture.pixels[i] = layout.bitmap ? (samples[0] ? 0 : 255) : Scale(samples[0], layout.maxval);
    return;
  }
  uint8_t* out = &picture.pixels[i * 3];
  // Samples come in red, green, blue order and are stored as blue, green, red; a fourth (alpha)
  // sample is ignored.
  out[0] = Scale(samples[2], layout.maxval);
  out[1] = Scale(samples[1], layout.maxval);
  out[2] = Scale(samples[0], layout.maxval);
}

void ReadPlain(Text& text, const Layout& layout, const plugin::Limits& limits, Picture& picture) {
  // Each sample needs at least one character, so a 100 x 100 P3 file with fewer than 30000
  // characters left fails before allocation.
  const uint64_t count = uint64_t(layout.width) * uint64_t(layout.height) * layout.depth;
  // Every sample takes at least one character.
  Allocate(picture, layout, count, text.Left(), limits);
  uint32_t samples[4] = {};
  const size_t pixels = size_t(layout.width) * size_t(layout.height);
  for (size_t i = 0; i < pixels; ++i) {
    for (uint32_t s = 0; s < layout.depth; ++s)
      samples[s] = layout.bitmap ? text.Bit() : text.Number();
    Store(picture, layout, i, samples);
  }
}

void ReadRaw(Text& text, const Layout& layout, const plugin::Limits& limits, Picture& picture) {
  // Samples for a maxval above 255 take two bytes, most significant first.
  const uint32_t bytes = layout.maxval > 255 ? 2 : 1;
  const uint64_t count = uint64_t(layout.width) * uint64_t(layout.height) * layout.depth * bytes;
  Allocate(picture, layout, count, text.Left(), limits);
  const uint8_t* in = text.Here();
  uint32_t samples[8] = {};
  const size_t pixels = size_t(layout.width) * size_t(layout.height);
  // The input advances exactly the count of bytes that Allocate checked against Left.
  for (size_t i = 0; i < pixels; ++i) {
    for (uint32_t s = 0; s < layout.depth; ++s, in += bytes)
      samples[s < 8 ? s : 7] = bytes == 2 ? uint32_t(in[0]) << 8 | in[1] : in[0];
    Store(picture, layout, i, samples);
  }
}

void ReadRawBitmap(Text& text, const Layout& layout, const plugin::Limits& limits,
                   Picture& picture) {
  // Lines are padded to whole bytes: a width of 10 uses 2 bytes per line, and bit 7 of the first
  // byte is x = 0.
  const uint64_t lineBytes = (uint64_t(layout.width) + 7) / 8;
  Allocate(picture, layout, lineBytes * uint64_t(layout.height), text.Left(), limits);
  const uint8_t* in = text.Here();
  uint8_t* out = picture.pixels.data();
  for (int64_t y = 0; y < layout.height; ++y, in += lineBytes)
    for (int64_t x = 0; x < layout.width; ++x) *out++ = (in[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
}

// The PAM header up to ENDHDR and its line end.
Layout ReadPamHeader(Text& text) {
  Layout layout;
  std::string tupleType;
  bool ended = false, haveWidth = false, haveHeight = false, haveDepth = false, haveMax = false;
  // Skips the "P7" line itself.
  text.SkipLine();
  while (!ended && text.Left() > 0) {
    const std::string key = text.Word();
    // An empty word (a line end after a value) and comment lines are skipped whole.
    if (key.empty() || key[0] == '#') {
      text.SkipLine();
    } else if (key == "ENDHDR") {
      text.SkipLine();
      ended = true;
    } else if (key == "WIDTH") {
      layout.width = text.Number(), haveWidth = true;
    } else if (key == "HEIGHT") {
      layout.height = text.Number(), haveHeight = true;
    } else if (key == "DEPTH") {
      layout.depth = text.Number(), haveDepth = true;
    } else if (key == "MAXVAL") {
      layout.maxval = text.Number(), haveMax = true;
    } else if (key == "TUPLTYPE") {
      // Only the first word counts; the rest of the line is dropped.
      tupleType = text.Word();
      text.SkipLine();
    } else {
      text.SkipLine();
    }
  }
  if (!ended || !haveWidth || !haveHeight || !haveDepth || !haveMax) Fail(IMAGE_BAD_DATA);
  if (layout.maxval == 0 || layout.maxval > 65535 || layout.depth == 0) Fail(IMAGE_BAD_DATA);
  // These are prefix matches, so RGB_ALPHA and GRAYSCALE_ALPHA are accepted.
  const bool rgb = tupleType.rfind("RGB", 0) == 0;
  const bool gray =
      tupleType.rfind("GRAYSCALE", 0) == 0 || tupleType.rfind("BLACKANDWHITE", 0) == 0;
  if (rgb && layout.depth < 3) Fail(IMAGE_BAD_DATA);
  if (!rgb && !gray && !tupleType.empty()) Fail(IMAGE_UNSUPPORTED_PIXELS);
  if (layout.depth > 4) Fail(IMAGE_UNSUPPORTED_PIXELS);
  // Without a tuple type, a depth of three or more is read as RGB and anything less as gray.
  layout.planes = rgb || (tupleType.empty() && layout.depth >= 3) ? 3 : 1;
  return layout;
}

}  // namespace

void DecodePnm(const uint8_t* data, size_t size, const plugin::Limits& limits, Picture& picture) {
  // Needs 'P' followed by a digit from 1 to 7.
  if (size < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '7') Fail(IMAGE_BAD_DATA);
  const int kind = data[1] - '0';
  Text text(data, size);
  if (kind == 7) {
    const Layout layout = ReadPamHeader(text);
    ReadRaw(text, layout, limits, picture);
    return;
  }
  // Skips the two magic characters; Number then skips white space and comments between the fields.
  text.Skip(2);
  Layout layout;
  layout.width = text.Number();
  layout.height = text.Number();
  layout.bitmap = kind == 1 || kind == 4;
  // Bitmaps have no maxval field in the header.
  layout.maxval = layout.bitmap ? 1 : text.Number();
  if (layout.maxval == 0 || layout.maxval > 65535) Fail(IMAGE_BAD_DATA);
  layout.depth = kind == 3 || kind == 6 ? 3 : 1;
  layout.planes = static_cast<int>(layout.depth);
  // Kinds 1 to 3 are plain text, read sample by sample.
  if (kind <= 3) {
    ReadPlain(text, layout, limits, picture);
    return;
  }
  // Raw kinds need the single white-space character before binary data starts.
  text.EndOfHeader();
  if (kind == 4)
    ReadRawBitmap(text, layout, limits, picture);
  else
    ReadRaw(text, layout, limits, picture);
}

}  // namespace pixolet::pnmras
