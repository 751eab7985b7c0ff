#pragma once
// Icon files and icon containers built byte by byte: a DIB icon image with its mask, an ICO
// file of such images, and a 16-bit NE library holding n icons, for the icon readers' and the
// icon extraction's tests.

#include <vector>

#include "support/ByteWriters.h"

namespace pixolet::test {

// A w x h icon image of one colour (0xRRGGBB), 24 or 32 bits, its top-left pixel masked when
// maskCorner is set.
inline Bytes makeIconDib(int w, int h, uint32_t color, bool maskCorner, int bits = 24) {
  Bytes d;
  PutU32LE(d, 40);
  PutU32LE(d, static_cast<uint32_t>(w));
  PutU32LE(d, static_cast<uint32_t>(2 * h));
  PutU16LE(d, 1);
  PutU16LE(d, static_cast<uint32_t>(bits));
  for (int i = 0; i < 6; ++i) PutU32LE(d, 0);
  const int stride = (w * bits + 31) / 32 * 4;
  for (int y = 0; y < h; ++y) {
    Bytes row(stride, 0);
    for (int x = 0; x < w; ++x) {
      row[x * bits / 8] = color & 0xFF;
      row[x * bits / 8 + 1] = color >> 8 & 0xFF;
      row[x * bits / 8 + 2] = color >> 16 & 0xFF;
    }
    Append(d, row);
  }
  const int maskStride = (w + 31) / 32 * 4;
  for (int y = 0; y < h; ++y) {
    Bytes row(maskStride, 0);
    if (maskCorner && y == h - 1) row[0] = 0x80;  // bottom-up: the last row is the top one
    Append(d, row);
  }
  return d;
}

inline Bytes makeIco(const std::vector<Bytes>& images, const std::vector<int>& sizes) {
  Bytes f;
  PutU16LE(f, 0);
  PutU16LE(f, 1);
  PutU16LE(f, static_cast<uint32_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    f.push_back(static_cast<uint8_t>(sizes[i]));
    f.push_back(static_cast<uint8_t>(sizes[i]));
    f.push_back(0);
    f.push_back(0);
    PutU16LE(f, 1);
    PutU16LE(f, 24);
    PutU32LE(f, static_cast<uint32_t>(images[i].size()));
    PutU32LE(f, offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) Append(f, image);
  return f;
}

// A 16-bit NE library with n icons (one 32 x 32 image each, colour i) in 16-byte units.
inline Bytes makeNeLibrary(int n) {
  Bytes f(0x40, 0);
  f[0] = 'M';
  f[1] = 'Z';
  f[0x3C] = 0x40;
  Bytes ne(0x40, 0);
  ne[0] = 'N';
  ne[1] = 'E';
  ne[0x24] = 0x40;  // resource table right after the NE header
  Append(f, ne);
  // Resource table: shift, icon type, group type, end.
  const size_t table = f.size();
  const size_t tableSize = 2 + 2 * (8 + 12 * n) + 2;
  size_t data = (table + tableSize + 15) / 16 * 16;
  std::vector<Bytes> icons, groups;
  for (int i = 0; i < n; ++i) {
    icons.push_back(makeIconDib(32, 32, static_cast<uint32_t>(0x010203 * (i + 1)), false));
    Bytes g;
    PutU16LE(g, 0);
    PutU16LE(g, 1);
    PutU16LE(g, 1);
    Append(g, {32, 32, 0, 0});
    PutU16LE(g, 1);
    PutU16LE(g, 24);
    PutU32LE(g, static_cast<uint32_t>(icons.back().size()));
    PutU16LE(g, static_cast<uint32_t>(i + 1));
    groups.push_back(g);
  }
  Bytes t;
  PutU16LE(t, 4);
  Bytes body;
  auto addType = [&](uint16_t type, const std::vector<Bytes>& items) {
    PutU16LE(t, type);
    PutU16LE(t, static_cast<uint32_t>(items.size()));
    PutU32LE(t, 0);
    for (size_t i = 0; i < items.size(); ++i) {
      const size_t at = data + body.size();
      PutU16LE(t, static_cast<uint32_t>(at >> 4));
      PutU16LE(t, static_cast<uint32_t>((items[i].size() + 15) >> 4));
      PutU16LE(t, 0x1030);
      PutU16LE(t, static_cast<uint32_t>(0x8000 | (i + 1)));
      PutU32LE(t, 0);
      Append(body, items[i]);
      body.resize((body.size() + 15) / 16 * 16, 0);
    }
  };
  addType(0x8003, icons);
  addType(0x800E, groups);
  PutU16LE(t, 0);
  Append(f, t);
  f.resize(data, 0);
  Append(f, body);
  return f;
}

}  // namespace pixolet::test
