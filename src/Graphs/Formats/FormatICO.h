#pragma once
// Icons and cursors (.ico, .cur, .ani): the first icon of the file, large (32 x 32) else the
// nearest size, drawn over white into a 24-bit bitmap of the icon's size. PNG-compressed
// entries are decoded with the registry's PNG reader when there is one, else passed over for
// the next size. Properties: indexed (2), 8 bits per pixel.
// Throws EInvalidGraphic "Invalid ICO Image" (no icon in the file), EOutOfResources.

#include <span>
#include <vector>

#include "Graphs/CommonGraphic.h"
#include "platform/icons/IconResources.h"

namespace pixolet {

class TICOGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

// The group's most wanted entry that can be decoded, as a 32-bit BGRA bitmap; false when none
// can.
bool DecodeIconGroup(const TIconGroup& group, TBitmap& icon);

// Draws a 32-bit icon over target (24 bits) with its alpha at (x, y), clipped to target.
void DrawIcon(const TBitmap& icon, TBitmap& target, int x, int y);

}  // namespace pixolet
