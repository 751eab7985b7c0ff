/*
 * Parses the fixed parts of a GIF: the header and logical screen, image descriptors and sub-block
 * chains. It also gives the interlaced row order and expands colour tables into palettes. Every
 * read goes through the caller's ByteReader, so its failure rule decides what a short file does.
 */
#include "Graphs/Gif/GifBlocks.h"

namespace pixolet {

TGifScreen ReadGifScreen(ByteReader& r) {
  TGifScreen s;
  const auto signature = r.Text(6);
  // Only "GIF" and two digits are checked; the sixth byte is not.
  if (signature.substr(0, 3) != "GIF" || signature[3] < '0' || signature[3] > '9' ||
      signature[4] < '0' || signature[4] > '9')
    r.Fail();
  s.Version = (signature[3] - '0') * 10 + (signature[4] - '0');
  s.Width = r.U16LE();
  s.Height = r.U16LE();
  const uint8_t flags = r.U8();
  r.Skip(2);  // background colour index, aspect ratio
  if (flags & 0x80) {
    // The low three bits give the size: flags 0x82 gives 3 bits, 8 entries and 24 bytes.
    s.GlobalBits = (flags & 7u) + 1;
    s.GlobalTable = r.Bytes(3u << s.GlobalBits);
  }
  return s;
}

TGifDescriptor ReadGifDescriptor(ByteReader& r) {
  TGifDescriptor d;
  d.Left = r.U16LE();
  d.Top = r.U16LE();
  d.Width = r.U16LE();
  d.Height = r.U16LE();
  const uint8_t flags = r.U8();
  d.Interlaced = flags & 0x40;
  if (flags & 0x80) {
    d.LocalBits = (flags & 7u) + 1;
    d.LocalTable = r.Bytes(3u << d.LocalBits);
  }
  return d;
}

void SkipGifSubBlocks(ByteReader& r) {
  for (uint8_t size = r.U8(); size != 0; size = r.U8()) r.Skip(size);
}

std::vector<uint8_t> GatherGifSubBlocks(ByteReader& r) {
  std::vector<uint8_t> data;
  // Stops at the end of the data without failing. Skipping block.size() instead of size stays
  // within what Peek returned.
  while (!r.AtEnd()) {
    const uint8_t size = r.U8();
    if (size == 0) break;
    const auto block = r.Peek(size);
    data.insert(data.end(), block.begin(), block.end());
    r.Skip(block.size());
  }
  return data;
}

uint32_t GifInterlacedRow(uint32_t n, uint32_t height) {
  static constexpr uint32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    // Rows in each pass. For height 10 the passes hold 2, 1, 2 and 5 rows, so n=3 leaves 1 after
    // pass 0 and 0 after pass 1, and maps to row 2.
    const uint32_t rows =
        height > kStart[pass] ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (n < rows) return kStart[pass] + n * kStep[pass];
    n -= rows;
  }
  return height;  // not reached for n < height
}

std::vector<TRGBQuad> GifPalette(TColorManager& cm, std::span<const uint8_t> table) {
  if (table.empty()) return cm.CreateGrayscalePalette(false);
  auto palette =
      cm.CreateColorPalette(table, static_cast<unsigned>(table.size() / 3), 3, false, false);
  // Lets any index 0..255 be looked up without a bounds check by the callers.
  palette.resize(256);  // indices past the table are black
  return palette;
}

}  // namespace pixolet
