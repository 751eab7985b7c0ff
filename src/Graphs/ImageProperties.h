#pragma once
// What a reader reports about a picture before decoding it, with the codes and the texts the
// image-properties dialog shows for them.

#include <cstdint>
#include <string>

namespace pixolet {

// Options bits.
enum TImageOption : uint32_t {
  ioTiled = 1u << 0,
  ioBigEndian = 1u << 1,
  ioZeroIsWhite = 1u << 2,
  ioReversedBitOrder = 1u << 3,
  ioUseGamma = 1u << 4,
};

// Colour-scheme codes.
enum TColorScheme : uint8_t {
  csUnknown = 0,
  csBW = 1,
  csIndexed = 2,
  csG = 3,
  csGA = 4,
  csRGB = 5,
  csRGBA = 6,
  csBGR = 7,
  csBGRA = 8,
  csCMY = 9,
  csCMYK = 10,
  csCIELab = 11,
  csYCbCr = 12,
  csPhotoYCC = 13,
};

// Compression codes.
enum TCompressionType : uint8_t {
  ctNone = 0,
  ctUnknown = 1,
  ctRLE = 2,
  ctPackedBits = 3,
  ctLZW = 4,
  ctFax3 = 5,
  ctFaxRLE = 6,
  ctFax4 = 7,
  ctFaxRLEW = 8,
  ctLZ77 = 9,
  ctJPEG = 10,
  ctOJPEG = 11,
  ctThunderscan = 12,
  ctNext = 13,
  ctIT8CTPAD = 15,
  ctIT8LW = 16,
  ctIT8MP = 17,
  ctIT8BL = 18,
  ctPixarFilm = 19,
  ctPixarLog = 20,
  ctDCS = 21,
  ctJBIG = 22,
  ctPCDHuffmann = 23,
};

struct TImageProperties {
  int32_t Version = 0;
  uint32_t Options = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t ColorScheme = csUnknown;
  uint8_t BitsPerSample = 0;
  uint8_t SamplesPerPixel = 0;
  uint8_t BitsPerPixel = 0;  // 0 device, 250 vector graphic, 255 custom
  uint8_t Compression = ctNone;
  float FileGamma = 1.0f;
  float XResolution = 0;
  float YResolution = 0;
  bool Interlaced = false;
  bool HasAlpha = false;

  // TIFF
  uint32_t RowsPerStrip = 0;
  uint32_t TileWidth = 0;
  uint32_t TileLength = 0;
  uint16_t PlanarConfig = 1;
  uint16_t Predictor = 1;
  uint8_t YCbCrSubsampling[2] = {2, 2};
  // Photo CD
  bool Overview = false;
  uint8_t Rotation = 0;
};

// An 8-bit indexed picture of one sample (compression stays as it was).
void SetIndexed8Properties(TImageProperties& p, int width, int height);

std::string ColorSchemeText(uint8_t scheme);
std::string CompressionText(uint8_t compression);
std::string BitsPerPixelText(uint8_t bitsPerPixel);  // "24 bits", "< Device >", ...
std::string ColorCountText(uint8_t bitsPerPixel);    // "16,777,216 Colors" or "~"
std::string OptionsText(uint32_t options);           // "Tiled, Big Endian Byte Order"

}  // namespace pixolet
