/*
 * Turns the numeric fields of TImageProperties into the texts shown for them, and fills the fields
 * of an 8-bit indexed picture. Codes without a text get a fallback instead of failing: the unknown
 * scheme text, "Unknown Compression", a plain bit count, "~" or an empty list.
 */
#include "Graphs/ImageProperties.h"

#include <iterator>
#include <utility>

namespace pixolet {

void SetIndexed8Properties(TImageProperties& p, int width, int height) {
  p.Width = width;
  p.Height = height;
  p.ColorScheme = csIndexed;
  p.BitsPerPixel = 8;
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 1;
}

// The table is indexed by the code, so entries must stay in TColorScheme order. For example, 13
// gives "YCbCr Photo CD", while 14 or more falls back to the first entry.
std::string ColorSchemeText(uint8_t scheme) {
  static const char* const kTexts[] = {
      "Unknown Color Scheme",
      "Unknown Color Scheme",  // two-level black and white has no text of its own
      "Indexed Color",
      "Grayscale",
      "Grayscale with Alpha Channel",
      "Red Green Blue (RGB)",
      "Red Green Blue with Alpha Channel (RGBA)",
      "Blue Green Red (BGR)",
      "Blue Green Red with Alpha Channel (BGRA)",
      "Cyan Magenta Yellow (CMY)",
      "Cyan Magenta Yellow with Black (CMYK)",
      "CIE Lab. Color",
      "YCb with Chromaticities",
      "YCbCr Photo CD",
  };
  return scheme < std::size(kTexts) ? kTexts[scheme] : kTexts[0];
}

std::string CompressionText(uint8_t compression) {
  // ctUnknown (1) and 14, which has no code, both reach the default.
  switch (compression) {
    case ctNone:
      return "No Compression";
    case ctRLE:
      return "Run Length Encoding (RLE)";
    case ctPackedBits:
      return "Macintosh Packed Bits";
    case ctLZW:
      return "Lempel-Zif-Welch (LZW)";
    case ctFax3:
      return "CCITT T.4 / Fax 3";
    case ctFaxRLE:
      return "Modified Huffman / Fax RLE";
    case ctFax4:
      return "CCITT T.6 / Fax 4";
    case ctFaxRLEW:
      return "CCITT T.4 / RLEW";
    case ctLZ77:
      return "Hufman Inflate-Deflate / LZ77";
    case ctJPEG:
      return "JPEG Compression";
    case ctOJPEG:
      return "Old JPEG Compression";
    case ctThunderscan:
      return "Thunderscan Compression";
    case ctNext:
      return "Next Compression";
    case ctIT8CTPAD:
      return "IT8 CTPAD Compression";
    case ctIT8LW:
      return "IT8 LW Compression";
    case ctIT8MP:
      return "IT8 MP Compresion";
    case ctIT8BL:
      return "IT8 BL Compression";
    case ctPixarFilm:
      return "Pixar Film Compression";
    case ctPixarLog:
      return "Pixar Log. Compression";
    case ctDCS:
      return "DCS Compression";
    case ctJBIG:
      return "JBIG Compression";
    case ctPCDHuffmann:
      return "PhotoCD Hufman compression";
    default:
      return "Unknown Compression";
  }
}

std::string BitsPerPixelText(uint8_t bitsPerPixel) {
  switch (bitsPerPixel) {
    case 0:
      return "< Device >";
    case 250:
      return "< Vector Graphic >";
    case 255:
      return "< Custom Bits >";
    default:
      // The uint8_t is promoted to int, so it prints as digits: 24 gives "24 bits".
      return std::to_string(bitsPerPixel) + " bits";
  }
}

std::string ColorCountText(uint8_t bitsPerPixel) {
  // Only the listed depths have a count; 2 or 12, for example, give "~".
  switch (bitsPerPixel) {
    case 1:
      return "2 Colors";
    case 4:
      return "16 Colors";
    case 8:
      return "256 Colors";
    case 15:
      return "32,768 Colors";
    case 16:
      return "65,536 Colors";
    case 24:
      return "16,777,216 Colors";
    case 32:
      return "4,294,967,296 Colors";
    default:
      return "~";
  }
}

std::string OptionsText(uint32_t options) {
  // The list fixes the order of names in the text; ioZeroIsWhite is not listed, so it never
  // appears.
  static const std::pair<uint32_t, const char*> kNames[] = {
      {ioTiled, "Tiled"},
      {ioBigEndian, "Big Endian Byte Order"},
      {ioReversedBitOrder, "Reversed Bit Order"},
      {ioUseGamma, "Uses Gamma Correction"},
  };
  std::string text;
  for (const auto& [bit, name] : kNames) {
    if (!(options & bit)) continue;
    // The separator goes only between names: ioTiled | ioUseGamma gives "Tiled, Uses Gamma
    // Correction", and 0 gives an empty string.
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

}  // namespace pixolet
