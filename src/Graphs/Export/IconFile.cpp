/*
 * Builds the bytes of a single-image icon file from a bitmap. MaskedColours blacks out the pixels
 * whose alpha is under 128, but only when the picture uses alpha, and records them in a flag per
 * pixel. IndexPicture then reduces the colours to a palette of indices. IconFileBytes writes the
 * file header and directory entry, the 40-byte image header, a 256-entry colour table, the index
 * rows and the 1-bit mask rows. Both sets of rows run bottom-up and are padded to 32 bits. PutU16
 * and PutU32 write little-endian values.
 */
#include "Graphs/Export/IconFile.h"

#include "Graphs/Export/GifPalette.h"

namespace pixolet {

namespace {

void PutU16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

size_t RowBytes(int width, int bits) {
  // Bits are rounded up to a multiple of 32 and given in bytes: width 10 at 8 bits gives
  // (80+31)/32*4 = 12, and at 1 bit gives (10+31)/32*4 = 4.
  return (size_t(width) * bits + 31) / 32 * 4;
}

// The colours with the masked pixels black, as an AND-mask icon draws them.
TBitmap MaskedColours(const TBitmap& picture, bool alpha, std::vector<bool>& masked) {
  TBitmap colours;
  colours.SetSize(picture.Width(), picture.Height());
  masked.assign(size_t(picture.Width()) * picture.Height(), false);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      TRGBQuad c = picture.PixelColor(x, y);
      if (alpha && c.rgbReserved < 128) {
        masked[size_t(y) * picture.Width() + x] = true;
        // Zeroing all four components makes a masked pixel black in the colour rows.
        c = {};
      }
      colours.SetPixelColor(x, y, c);
    }
  return colours;
}

}  // namespace

std::vector<uint8_t> IconFileBytes(const TBitmap& picture) {
  const int w = picture.Width(), h = picture.Height();
  // 256 is the largest side a one-byte directory field can carry, since 256 is stored as 0.
  if (picture.Empty() || w > 256 || h > 256) throw EInvalidGraphic("Bitmap image is not valid");
  std::vector<bool> masked;
  const TIndexedPicture indexed =
      IndexPicture(MaskedColours(picture, UsesAlpha(picture), masked), false);
  const size_t colourRow = RowBytes(w, 8), maskRow = RowBytes(w, 1);
  // The image is the 40-byte header, the 1024-byte table and both row sets; a 16 x 16 icon has
  // colourRow 16 and maskRow 4, so 40 + 1024 + 20*16 = 1384 bytes.
  const uint32_t imageBytes = uint32_t(40 + 256 * 4 + (colourRow + maskRow) * h);

  std::vector<uint8_t> out;
  out.reserve(22 + imageBytes);
  PutU16(out, 0);             // reserved
  PutU16(out, 1);             // icon
  PutU16(out, 1);             // one image
  out.push_back(uint8_t(w));  // 256 is written as 0
  out.push_back(uint8_t(h));
  out.push_back(0);  // 256 colours
  out.push_back(0);
  PutU16(out, 1);  // planes
  PutU16(out, 8);  // bits per pixel
  PutU32(out, imageBytes);
  // The image starts after the 6-byte file header and the one 16-byte directory entry.
  PutU32(out, 22);

  PutU32(out, 40);
  PutU32(out, uint32_t(w));
  PutU32(out, uint32_t(h) * 2);  // colour rows and mask rows
  PutU16(out, 1);
  PutU16(out, 8);
  PutU32(out, 0);  // uncompressed
  PutU32(out, uint32_t((colourRow + maskRow) * h));
  for (int i = 0; i < 4; ++i) PutU32(out, 0);  // resolution, colours used and important
  for (int i = 0; i < 256; ++i) {
    // Entries past the reduced palette are written black, so the table always has exactly 256
    // entries.
    const TRGBQuad c = i < int(indexed.Palette.size()) ? indexed.Palette[i] : TRGBQuad{};
    out.insert(out.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, 0});
  }
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* row = indexed.Indices.data() + size_t(y) * w;
    out.insert(out.end(), row, row + w);
    // Zero bytes pad the row from w up to colourRow.
    out.resize(out.size() + colourRow - w, 0);
  }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> bits(maskRow, 0);
    for (int x = 0; x < w; ++x)
      if (masked[size_t(y) * w + x]) bits[x / 8] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), bits.begin(), bits.end());
  }
  return out;
}

}  // namespace pixolet
