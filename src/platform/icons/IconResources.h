#pragma once
// Icon groups, as the shell's icon extraction finds them: from ICO and CUR files, ANI animated
// cursors (the first frame), and the RT_GROUP_ICON / RT_ICON resources of PE (PE32, PE32+) and
// 16-bit NE executables and libraries (.exe, .dll, .icl).
//
// Everything here treats the bytes as hostile. ReadIconGroups never throws: a malformed file,
// group or entry is left out, so an empty result means "no icons". Entries refer to the bytes
// given to ReadIconGroups, which must outlive them. No knowledge of picture readers: a
// PNG-compressed entry (Vista icons) is handed back as its PNG bytes for the caller to decode.

#include <cstdint>
#include <span>
#include <vector>

namespace pixolet {

struct TIconEntry {
  int Width = 0;  // from the image itself (the directory's 0 means 256)
  int Height = 0;
  int BitCount = 0;  // 1, 4, 8, 16, 24, 32 (PNG entries: 32)
  bool Png = false;
  std::span<const uint8_t> Data;  // a DIB with its AND mask, or a PNG file
};

// One icon: the same picture in several sizes and depths.
struct TIconGroup {
  std::vector<TIconEntry> Entries;
};

// A decoded icon image: top-down rows of blue, green, red, alpha bytes (4 * Width per row).
struct TIconImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;
};

// The icon groups of a file, in the order the shell numbers them (PE: named groups, then
// numbered ones by id; NE: resource table order). ICO, CUR and ANI files give one group.
std::vector<TIconGroup> ReadIconGroups(std::span<const uint8_t> fileBytes);

// The entries of a group from the most to the least wanted, as the desktop's "large icon,
// else small icon": 32 x 32 first, then the nearest size (the larger one on a tie), the
// deeper colour first among equal sizes.
std::vector<size_t> IconPreferenceOrder(const TIconGroup& group, int preferredSize = 32);

// Decodes a DIB entry: 1, 4, 8, 16, 24 or 32 bits; the AND mask gives the alpha, except for
// 32-bit images whose own alpha is not all zero. Returns false for a PNG entry or a damaged one.
bool DecodeIconImage(const TIconEntry& entry, TIconImage& image);

}  // namespace pixolet
