#pragma once
// Converts rows of source samples in any layout a reader meets into the rows of a TBitmap's
// pixel format: sample depths 1..16, interleaved or planar, indexed, gray, gray with alpha, RGB,
// BGR (with alpha), CMYK, CIE Lab, YCbCr and Photo YCC, with gamma and 16-bit byte order.
//
// A reader describes the source (from its header) and the target (normally 8 bits, BGR, alpha
// kept), gives the bitmap TargetPixelFormat(), and calls ConvertRow for every row. Setters throw
// EColorConversionError "Invalid %s Image" (literal) for a bad description; the first
// conversion after a change selects the converter and throws "Unsupported %s Image" (literal)
// when there is none. One manager per reader; not thread-safe.

#include <cstdint>
#include <span>
#include <vector>

#include "Graphs/ImageProperties.h"
#include "platform/graphics/Bitmap.h"

namespace pixolet {

// Source and target option bits.
enum TConvertOption : uint32_t {
  coAlpha = 1u << 0,
  coApplyGamma = 1u << 1,
  coNeedByteSwap = 1u << 2,  // 16-bit samples stored in the other byte order (big-endian)
  coLabByteRange = 1u << 3,  // Lab a and b as 0..255 with 128 as zero (else signed bytes)
  coLabChromaOnly = 1u << 4,
};

// v * 255 / 65535 for a 16-bit v, as one multiply and shift (floor(v / 257) in integers).
inline uint8_t Scale16To8(uint32_t v) {
  return static_cast<uint8_t>((v * 65281u) >> 24);
}

class TColorManager {
 public:
  TColorManager();

  uint8_t SourceBitsPerSample() const { return srcBits_; }
  uint8_t SourceSamplesPerPixel() const { return srcSamples_; }
  uint8_t SourceColorScheme() const { return srcScheme_; }
  uint32_t SourceOptions() const { return srcOptions_; }
  uint8_t TargetBitsPerSample() const { return dstBits_; }
  uint8_t TargetSamplesPerPixel() const { return dstSamples_; }
  uint8_t TargetColorScheme() const { return dstScheme_; }
  uint32_t TargetOptions() const { return dstOptions_; }

  void SetSourceBitsPerSample(uint8_t bits);
  void SetSourceSamplesPerPixel(uint8_t samples);
  void SetSourceColorScheme(uint8_t scheme);
  void SetSourceOptions(uint32_t options);
  // The whole source description at once.
  void SetSource(uint8_t bitsPerSample, uint8_t samplesPerPixel, uint8_t scheme, uint32_t options) {
    SetSourceBitsPerSample(bitsPerSample);
    SetSourceSamplesPerPixel(samplesPerPixel);
    SetSourceColorScheme(scheme);
    SetSourceOptions(options);
  }
  void SetTargetBitsPerSample(uint8_t bits);
  void SetTargetSamplesPerPixel(uint8_t samples);
  void SetTargetColorScheme(uint8_t scheme);
  void SetTargetOptions(uint32_t options);

  // The usual target of a reader: 8 bits per sample, BGR or BGRA (when the source has alpha) for
  // colour sources, indexed or gray (at the source's depth up to 8 bits) for the others.
  void SetTargetFromSource();

  TPixelFormat TargetPixelFormat() const;

  void SetGamma(float mainGamma, float displayGamma = 2.2f);
  void SetYCbCrParameters(float red, float green, float blue);
  void SetYCbCrSubsampling(uint8_t horizontal, uint8_t vertical);
  uint8_t YCbCrHorizontal() const { return ycbcrH_; }
  uint8_t YCbCrVertical() const { return ycbcrV_; }

  // Converts count pixels. planes holds one pointer for interleaved samples, or one per sample
  // for planar data. target points at the first pixel of the target row.
  void ConvertRow(std::span<const uint8_t* const> planes, uint8_t* target, unsigned count);

  // Palettes for indexed targets. colorMap: entries of 3 or 4 components (in file order RGB,
  // or BGR when bgr), or three planes of count components each (planar); 8- or 16-bit
  // components (16-bit taken from the byte the source options say is high).
  std::vector<TRGBQuad> CreateColorPalette(std::span<const uint8_t> colorMap, unsigned count,
                                           unsigned componentsPerEntry, bool bgr, bool planar,
                                           unsigned bitsPerComponent = 8);
  // A gray ramp of 2^min(bits, 8) entries, descending when zeroIsWhite.
  std::vector<TRGBQuad> CreateGrayscalePalette(bool zeroIsWhite);

  // The 8-bit value of one sample of the source depth (16-bit: value * 255 / 65535).
  uint8_t ScaleSample(uint32_t value) const;

 private:
  void Validate(uint8_t bits, uint8_t samples) const;
  template <typename T>
  void Update(T& member, T value);
  void SelectConverter();
  void BuildGammaTable();
  void BuildYCbCrTables();

  uint8_t srcBits_ = 8, srcSamples_ = 3, srcScheme_ = csRGB;
  uint32_t srcOptions_ = 0;
  uint8_t dstBits_ = 8, dstSamples_ = 3, dstScheme_ = csBGR;
  uint32_t dstOptions_ = 0;
  float mainGamma_ = 1.0f, displayGamma_ = 2.2f;
  uint8_t gammaTable_[256] = {};
  float yR_ = 0.299f, yG_ = 0.587f, yB_ = 0.114f;
  uint8_t ycbcrH_ = 1, ycbcrV_ = 1;
  int crToR_[256] = {}, cbToB_[256] = {}, crToG_[256] = {}, cbToG_[256] = {};
  bool changed_ = true;
  void (TColorManager::*convert_)(std::span<const uint8_t* const>, uint8_t*, unsigned) = nullptr;

  // Converters.
  void ConvertIndexed(std::span<const uint8_t* const>, uint8_t*, unsigned);
  void ConvertGray(std::span<const uint8_t* const>, uint8_t*, unsigned);
  void ConvertGrayAlpha(std::span<const uint8_t* const>, uint8_t*, unsigned);
  void ConvertRGBLike(std::span<const uint8_t* const>, uint8_t*, unsigned);
  void ConvertCMYK(std::span<const uint8_t* const>, uint8_t*, unsigned);
  void ConvertLab(std::span<const uint8_t* const>, uint8_t*, unsigned);
  void ConvertYCbCr(std::span<const uint8_t* const>, uint8_t*, unsigned);

  // Sample i of pixel x of the source (interleaved or planar), brought to 8 bits.
  uint8_t Sample8(std::span<const uint8_t* const> planes, unsigned x, unsigned i) const;
  void PutColor(uint8_t*& target, uint8_t r, uint8_t g, uint8_t b, uint8_t a) const;
};

}  // namespace pixolet
