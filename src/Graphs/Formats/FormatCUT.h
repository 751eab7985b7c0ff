#pragma once
// Dr. Halo CUT pictures (TCUTGraphic; .cut): a 6-byte header (width, height, a reserved word),
// then per scan line a byte count and the line's run-length data, 8-bit indices. The palette
// comes from the Dr. Halo palette file of the same name with the extension ".pal" (FileName()),
// a gray ramp without one (or when loading from a stream without a file name).
//
// Throws EInvalidGraphic "Invalid CUT Image" for a rejected header, EGraphicCompression for a
// run past the end of a line, EOutOfResources for pictures over the pixel limit. Lines after
// the end of the data stay at index 0.

#include <vector>

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TCUTGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;

  // The entries of a Dr. Halo palette file's bytes (40-byte header, then entries of three
  // 16-bit components, low bytes used, in 512-byte blocks no entry crosses); empty when the
  // bytes are not a palette.
  static std::vector<TRGBQuad> ReadHaloPalette(std::span<const uint8_t> bytes);
};

}  // namespace pixolet
