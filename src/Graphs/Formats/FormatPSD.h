#pragma once
// Photoshop pictures (TPSDGraphic; .psd, .pdd): the composite image of a version 1 file. Colour
// modes bitmap (1-bit gray, white at index 0), grayscale and duotone (gray), indexed (the
// colour-mode data as palette), RGB and multichannel (RGB, RGBA from a fourth channel; a
// multichannel file of fewer than three channels is gray), CMYK and Lab; 1, 8 and 16 bits per
// channel (16 reduced to 8); raw and PackBits data. At most four channels are used.
//
// Throws EInvalidGraphic "Invalid PSD Image" for a rejected header or data that is cut short
// (raw data missing, or PackBits data too short to fill the picture at its largest expansion),
// "Unsupported PSD Image" for zip-compressed data, EGraphicCompression for corrupt PackBits
// rows and EOutOfResources for pictures over the pixel limit.

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TPSDGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;
};

}  // namespace pixolet
