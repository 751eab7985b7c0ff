#pragma once
// TIFF pictures (TTIFFGraphic): the first image directory of a TIFF 6.0 file in Intel or
// Motorola byte order. Strips in both planar configurations; bilevel, gray (min-is-white too),
// palette, RGB, CMYK, YCbCr (with subsampling) and CIE Lab; 1 to 16 bits per sample; no
// compression, PackBits, LZW, CCITT T.4 and modified Huffman, deflate, ThunderScan and
// new-style JPEG (decoded through libjpeg), with horizontal-differencing prediction. Tiled
// pictures load no pixels. Other compressions throw "Unsupported TIFF Image", a rejected
// header "Invalid TIFF Image", and so do strips too short to decode to the picture at their
// compression's largest expansion (uncompressed: to half of it); missing data otherwise leaves
// rows of zeros.

#include <cstdint>
#include <span>
#include <vector>

#include "Graphs/CommonGraphic.h"

namespace pixolet {

class TTIFFGraphic : public TCommonGraphic {
 public:
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;

  // The directory values the decoder needs beyond the properties record.
  struct TDirectory {
    uint16_t compression = 1;
    uint16_t photometric = 1;
    uint16_t fillOrder = 1;
    uint32_t t4Options = 0;
    uint16_t planar = 1;
    uint16_t predictor = 1;
    uint32_t rowsPerStrip = 0;
    bool associatedAlpha = false;  // extra sample 1: colours premultiplied by alpha
    uint8_t subsampling[2] = {2, 2};
    float coefficients[3] = {0.299f, 0.587f, 0.114f};
    std::vector<uint64_t> stripOffsets;
    std::vector<uint64_t> stripByteCounts;
    std::span<const uint8_t> colorMap;  // raw 16-bit components in file order
    std::span<const uint8_t> jpegTables;
  };

 protected:
  // The same on a TIFF held in bytes (the EPS reader's preview section).
  bool ReadTIFFProperties(std::span<const uint8_t> tiff);
  void DecodeTIFF(std::span<const uint8_t> tiff);

 private:
  void DecodeStrips(std::span<const uint8_t> tiff);
  void DecodeJPEGStrips(std::span<const uint8_t> tiff);
  size_t DecodeStrip(std::span<const uint8_t> tiff, size_t index, std::span<uint8_t> target);
  void DescribeColors();
  void PrepareColors();

  TDirectory directory_;
};

}  // namespace pixolet
