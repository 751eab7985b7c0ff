#pragma once
// Encapsulated PostScript previews (TEPSGraphic): DOS EPS files (signature C5 D0 D3 C6) whose
// 30-byte header locates a TIFF preview, which is read with the TIFF reader bounded to that
// section. Anything else throws "Invalid EPS Image".

#include "Graphs/Formats/FormatTIF.h"

namespace pixolet {

class TEPSGraphic : public TTIFFGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;

 private:
  // The TIFF section of a DOS EPS file, empty when there is none.
  static std::span<const uint8_t> TIFFSection(std::span<const uint8_t> file);
};

}  // namespace pixolet
