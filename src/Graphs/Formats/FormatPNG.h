#pragma once
// Portable Network Graphics reader: every colour type and bit depth, both interlace methods and
// the five filters. Chunk names are compared without regard to case; chunk CRCs are checked (a
// bad one in a chunk the picture needs is corrupt data, a bad ancillary chunk is ignored).
//
// Result: gray and indexed pictures without tRNS keep their depth (1, 4 or 8 bits with a
// palette); RGB gives 24 bits; anything with alpha (gray or RGB with alpha, or tRNS of any
// colour type) gives 32-bit BGRA. 16-bit samples are reduced to 8 bits. gAMA sets FileGamma and
// ioUseGamma and is applied for a display gamma of 2.2. bKGD is read, not applied.
// Throws EInvalidGraphic "Invalid PNG Image" (bad signature, header, chunk or data),
// "Unsupported PNG Image" (compression method other than 0), EOutOfResources.

#include <array>
#include <optional>

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TPNGGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;

  // The bKGD colour as stored (palette index, or gray, or red, green, blue), when present.
  const std::optional<std::array<uint16_t, 3>>& Background() const { return background_; }

 private:
  std::optional<std::array<uint16_t, 3>> background_;
  std::string headerError_;
};

}  // namespace pixolet
