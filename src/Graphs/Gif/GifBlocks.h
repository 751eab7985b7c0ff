#pragma once
// The blocks of a GIF file, shared by the still reader (first image) and the animation (every
// frame). All reads go through the caller's ByteReader, so a file cut short fails the way the
// caller chose; a bad signature fails the same way.

#include <cstdint>
#include <span>
#include <vector>

#include "Graphs/ColorManager.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

// The header and logical screen descriptor, with the global colour table.
struct TGifScreen {
  int Version = 0;  // 87 or 89 (the two digits of the version field)
  uint16_t Width = 0, Height = 0;
  std::span<const uint8_t> GlobalTable;  // 3 bytes per entry, empty without one
  unsigned GlobalBits = 0;               // 0 without a global table
};

// An image descriptor (after its 0x2C introducer), with the local colour table.
struct TGifDescriptor {
  uint16_t Left = 0, Top = 0;
  uint16_t Width = 0, Height = 0;  // as stored: 0 means the logical screen's
  bool Interlaced = false;
  std::span<const uint8_t> LocalTable;
  unsigned LocalBits = 0;
};

TGifScreen ReadGifScreen(ByteReader& r);
TGifDescriptor ReadGifDescriptor(ByteReader& r);

void SkipGifSubBlocks(ByteReader& r);
// The data sub-blocks, joined; a file cut short gives what is there (no failure).
std::vector<uint8_t> GatherGifSubBlocks(ByteReader& r);

// The picture row of the n-th row stored in an interlaced image of the given height.
uint32_t GifInterlacedRow(uint32_t n, uint32_t height);

// 256 entries: the colour table (3 bytes per entry) padded with black, or a gray ramp when the
// table is empty. cm's source must be 8-bit indexed.
std::vector<TRGBQuad> GifPalette(TColorManager& cm, std::span<const uint8_t> table);

}  // namespace pixolet
