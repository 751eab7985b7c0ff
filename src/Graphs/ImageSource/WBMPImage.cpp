/*
 * Reads and writes type 0 WBMP pictures: a zero type, a fixed header byte, width and height as
 * multi-byte integers, then rows of 1-bit pixels padded to whole bytes. Construction, loading and
 * Assign each leave a 1-bit bitmap with the two-entry black-and-white palette, and the size
 * setters throw. Loading builds its bitmap aside and swaps it in only after every row has been
 * read.
 */
#include "Graphs/ImageSource/WBMPImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/ByteReader.h"
#include "platform/graphics/Picture.h"

namespace pixolet {

namespace {

constexpr std::string_view kWBMP = "WBMP";
constexpr int kMaxIntegerBytes = 5;  // enough for 32 bits

[[noreturn]] void Invalid() {
  ThrowInvalid(kWBMP);
}

// Seven bits per byte, most significant group first, high bit set on all but the last; 0x81 0x00
// gives 128. The 64-bit accumulator cannot overflow in five bytes, and values above 0x7FFFFFFF are
// rejected so they fit an int.
uint32_t ReadInteger(ByteReader& r) {
  uint64_t value = 0;
  for (int i = 0; i < kMaxIntegerBytes; ++i) {
    const uint8_t b = r.U8();
    value = value << 7 | (b & 0x7F);
    if (!(b & 0x80)) {
      if (value > 0x7FFFFFFF) Invalid();
      return static_cast<uint32_t>(value);
    }
  }
  // Five bytes all carrying the continuation bit.
  Invalid();
}

// Groups are collected low end first and emitted high end first with 0x80 on all but the last; 300
// gives 0x82 0x2C, and 0 still writes one byte.
void WriteInteger(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t groups[kMaxIntegerBytes];
  int n = 0;
  do {
    groups[n++] = value & 0x7F;
    value >>= 7;
  } while (value);
  while (n > 1) out.push_back(groups[--n] | 0x80);
  out.push_back(groups[0]);
}

// Index 0 is black and index 1 white, so a set bit is a white pixel.
const std::vector<TRGBQuad>& BlackWhite() {
  static const std::vector<TRGBQuad> palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  return palette;
}

}  // namespace

TWBMPImage::TWBMPImage() {
  bitmap_.SetPixelFormat(TPixelFormat::pf1bit);
  bitmap_.SetPalette(BlackWhite());
}

void TWBMPImage::SetWidth(int) {
  throw EInvalidGraphicOperation("Invalid operation: Change size.");
}

void TWBMPImage::SetHeight(int) {
  throw EInvalidGraphicOperation("Invalid operation: Change size.");
}

void TWBMPImage::LoadFromStream(TStream& stream) {
  std::vector<uint8_t> holder;
  const auto data = StreamBytes(stream, holder);
  ByteReader r(data, [] { Invalid(); });
  if (ReadInteger(r) != 0) Invalid();  // type 0 only
  if (r.U8() & 0x80) Invalid();        // no extension headers in type 0
  const uint32_t width = ReadInteger(r);
  const uint32_t height = ReadInteger(r);
  if (width == 0 || height == 0) Invalid();
  const size_t rowBytes = (width + 7) / 8;
  // Rejects before allocating any picture that claims more rows than the remaining bytes hold;
  // width 9 needs 2 bytes a row.
  if (height > r.Remaining() / rowBytes) Invalid();  // bounded by the data present
  TBitmap picture;
  picture.SetPixelFormat(TPixelFormat::pf1bit);
  picture.SetPalette(BlackWhite());
  picture.SetSize(static_cast<int>(width), static_cast<int>(height));
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(picture.ScanLine(static_cast<int>(y)), r.Bytes(rowBytes).data(), rowBytes);
  }
  bitmap_ = std::move(picture);
  stream.SetPosition(stream.Position() + static_cast<int64_t>(r.Position()));
}

void TWBMPImage::SaveToStream(TStream& stream) const {
  std::vector<uint8_t> out = {0, 0};  // type 0, fixed header
  WriteInteger(out, static_cast<uint32_t>(bitmap_.Width()));
  WriteInteger(out, static_cast<uint32_t>(bitmap_.Height()));
  const size_t rowBytes = (size_t(bitmap_.Width()) + 7) / 8;
  for (int y = 0; y < bitmap_.Height(); ++y) {
    const uint8_t* row = bitmap_.ScanLine(y);
    out.insert(out.end(), row, row + rowBytes);
  }
  stream.Write(out.data(), out.size());
}

// Any other format or palette is widened to 24 bits and thresholded with weights 1, 6 and 3 on the
// three bytes, scaled by 10: all bytes 128 sum to 1280 and turn white, all 127 sum to 1270 and
// stay black.
void TWBMPImage::Assign(const TBitmap& source) {
  TBitmap picture(source);
  if (picture.PixelFormat() != TPixelFormat::pf1bit || picture.Palette() != BlackWhite()) {
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    TBitmap mono;
    mono.SetPixelFormat(TPixelFormat::pf1bit);
    mono.SetPalette(BlackWhite());
    mono.SetSize(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
      uint8_t* row = mono.ScanLine(y);
      const uint8_t* in = picture.ScanLine(y);
      for (int x = 0; x < picture.Width(); ++x, in += 3) {
        // Pixel 0 of each byte is its top bit, 0x80.
        if (in[0] + 6 * in[1] + 3 * in[2] >= 10 * 128) row[x / 8] |= uint8_t(0x80 >> (x % 8));
      }
    }
    picture = std::move(mono);
  }
  bitmap_ = std::move(picture);
}

void RegisterWBMPFormat() {
  // A function-static object gives the registration an address that lasts as long as the program.
  static const int owner = 0;
  TPicture::RegisterFileFormat(
      "WBMP", "WBmp image", [] { return std::make_unique<TWBMPImage>(); }, &owner);
}

}  // namespace pixolet
