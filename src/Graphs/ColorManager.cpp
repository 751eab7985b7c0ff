/*
 * Converts rows of source samples into target rows through a member-function pointer that is
 * chosen lazily. Each setter that changes the description sets changed_. The next ConvertRow then
 * calls SelectConverter, which picks a converter for the scheme and depth pair, building the YCbCr
 * tables if needed, or leaves none so that ConvertRow throws. Converters read samples through
 * RawSample and Sample8, which bring any depth to 8 bits and apply the gamma table, and write
 * through PutColor or packed index cells. The palette builders follow the same depth, byte-order
 * and gamma options.
 */
#include "Graphs/ColorManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/GraphicErrors.h"

namespace pixolet {

namespace {

constexpr const char* kInvalid = "Invalid %s Image";
constexpr const char* kUnsupported = "Unsupported %s Image";

// Gray and gray-with-alpha count as paletted: their targets are gray or index cells, like indexed
// sources, not colour pixels.
bool IsPaletted(uint8_t scheme) {
  return scheme == csIndexed || scheme == csG || scheme == csGA;
}
bool HasAlphaScheme(uint8_t scheme) {
  return scheme == csGA || scheme == csRGBA || scheme == csBGRA;
}
uint8_t Clamp8(int v) {
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

TColorManager::TColorManager() {
  BuildGammaTable();
}

// Each setter checks its new value together with the other current field, starting from the
// defaults of 8 bits and 3 samples.
void TColorManager::Validate(uint8_t bits, uint8_t samples) const {
  if (bits < 1 || bits > 16 || samples < 1 || samples > 4) throw EColorConversionError(kInvalid);
}

// Only a real change marks the converter as stale, so setting the same description again keeps the
// selected converter and its YCbCr tables.
template <typename T>
void TColorManager::Update(T& member, T value) {
  if (member != value) {
    member = value;
    changed_ = true;
  }
}

void TColorManager::SetSourceBitsPerSample(uint8_t v) {
  Validate(v, srcSamples_);
  Update(srcBits_, v);
}
void TColorManager::SetSourceSamplesPerPixel(uint8_t v) {
  Validate(srcBits_, v);
  Update(srcSamples_, v);
}
void TColorManager::SetSourceColorScheme(uint8_t v) {
  Update(srcScheme_, v);
}
void TColorManager::SetSourceOptions(uint32_t v) {
  Update(srcOptions_, v);
}
void TColorManager::SetTargetBitsPerSample(uint8_t v) {
  Validate(v, dstSamples_);
  Update(dstBits_, v);
}
void TColorManager::SetTargetSamplesPerPixel(uint8_t v) {
  Validate(dstBits_, v);
  Update(dstSamples_, v);
}
void TColorManager::SetTargetColorScheme(uint8_t v) {
  Update(dstScheme_, v);
}
void TColorManager::SetTargetOptions(uint32_t v) {
  Update(dstOptions_, v);
}

// Paletted sources keep one sample: 1- to 4-bit depths stay as they are (2 bits gives pf4bit), and
// deeper ones become 8 bits (16-bit gray gives pf8bit). Gray with alpha becomes plain gray. Only
// the gamma option is carried over.
void TColorManager::SetTargetFromSource() {
  if (IsPaletted(srcScheme_)) {
    SetTargetColorScheme(static_cast<uint8_t>(srcScheme_ == csIndexed ? csIndexed : csG));
    SetTargetSamplesPerPixel(1);
    SetTargetBitsPerSample(srcBits_ <= 4 ? srcBits_ : 8);
    SetTargetOptions(srcOptions_ & coApplyGamma);
    return;
  }
  // CMYK with a fifth sample counts as having alpha. The bits are set to 8 before the sample
  // count, and the target options keep only alpha and gamma.
  const bool alpha = HasAlphaScheme(srcScheme_) || (srcOptions_ & coAlpha) ||
                     (srcScheme_ == csCMYK && srcSamples_ > 4);
  SetTargetBitsPerSample(8);
  SetTargetSamplesPerPixel(alpha ? 4 : 3);
  SetTargetColorScheme(alpha ? csBGRA : csBGR);
  SetTargetOptions((alpha ? uint32_t{coAlpha} : 0u) | (srcOptions_ & coApplyGamma));
}

// With one sample: 1 bit gives pf1bit, 2 to 4 bits give pf4bit, and 5 to 7 bits give pfCustom.
// Three samples of at most 5 bits give pf15bit. Two samples, or four below 8 bits, give pfCustom.
TPixelFormat TColorManager::TargetPixelFormat() const {
  const uint8_t b = dstBits_, s = dstSamples_;
  if (s == 1) {
    if (b == 1) return TPixelFormat::pf1bit;
    if (b >= 2 && b <= 4) return TPixelFormat::pf4bit;
    if (b >= 8) return TPixelFormat::pf8bit;
    return TPixelFormat::pfCustom;
  }
  if (s == 3) return b <= 5 ? TPixelFormat::pf15bit : TPixelFormat::pf24bit;
  if (s == 4 && b >= 8) return TPixelFormat::pf32bit;
  return TPixelFormat::pfCustom;
}

// Zero or negative gammas fall back to 1.0 and 2.2. Converters read the table directly, so
// changed_ is left alone.
void TColorManager::SetGamma(float mainGamma, float displayGamma) {
  mainGamma_ = mainGamma > 0 ? mainGamma : 1.0f;
  displayGamma_ = displayGamma > 0 ? displayGamma : 2.2f;
  BuildGammaTable();
}

// Each entry is 255 * (i/255)^(1/(main*display)). With the defaults, i = 128 gives 0.502^0.4545 *
// 255, which is about 186.
void TColorManager::BuildGammaTable() {
  const double exponent = 1.0 / (static_cast<double>(mainGamma_) * displayGamma_);
  for (int i = 0; i < 256; ++i)
    gammaTable_[i] = Clamp8(static_cast<int>(std::lround(std::pow(i / 255.0, exponent) * 255)));
}

// Setting changed_ makes the next conversion rebuild the YCbCr tables from these weights.
void TColorManager::SetYCbCrParameters(float red, float green, float blue) {
  yR_ = red;
  yG_ = green;
  yB_ = blue;
  changed_ = true;
}

// Each factor must be 1, 2 or 4, and vertical may not exceed horizontal: (2, 1) is accepted and
// (1, 2) throws. No conversion is invalidated.
void TColorManager::SetYCbCrSubsampling(uint8_t horizontal, uint8_t vertical) {
  auto valid = [](uint8_t v) { return v == 1 || v == 2 || v == 4; };
  if (!valid(horizontal) || !valid(vertical) || vertical > horizontal)
    throw EColorConversionError(kInvalid);
  ycbcrH_ = horizontal;
  ycbcrV_ = vertical;
}

// The tables are indexed by the raw chroma byte after its zero is subtracted: 128 for YCbCr, 137
// and 156 for Photo YCC. With the default weights crToR is 1.402, so Cr = 255 adds 178 to red. The
// green tables hold negated contributions of about 0.714 and 0.344.
void TColorManager::BuildYCbCrTables() {
  const double crToR = 2 - 2 * yR_, cbToB = 2 - 2 * yB_;
  const double crToG = yR_ * crToR / yG_, cbToG = yB_ * cbToB / yG_;
  const bool photo = srcScheme_ == csPhotoYCC;
  for (int i = 0; i < 256; ++i) {
    const int dr = i - (photo ? 137 : 128), db = i - (photo ? 156 : 128);
    crToR_[i] = static_cast<int>(std::lround(crToR * dr));
    cbToB_[i] = static_cast<int>(std::lround(cbToB * db));
    crToG_[i] = -static_cast<int>(std::lround(crToG * dr));
    cbToG_[i] = -static_cast<int>(std::lround(cbToG * db));
  }
}

// A paletted source needs an indexed or gray target, and a colour source needs neither.
void TColorManager::SelectConverter() {
  convert_ = nullptr;
  if (IsPaletted(srcScheme_) != (dstScheme_ == csIndexed || dstScheme_ == csG))
    throw EColorConversionError(kUnsupported);
  const bool dstColor =
      dstScheme_ == csRGB || dstScheme_ == csRGBA || dstScheme_ == csBGR || dstScheme_ == csBGRA;
  switch (srcScheme_) {
    case csIndexed:
      convert_ = &TColorManager::ConvertIndexed;
      break;
    // Gray needs both depths on the same side of 8 bits: 16 to 8 is accepted, 4 to 16 has no
    // converter.
    case csG:
      if ((srcBits_ <= 8 && dstBits_ <= 8) || (srcBits_ >= 8 && dstBits_ >= 8))
        convert_ = &TColorManager::ConvertGray;
      break;
    case csGA:
      if ((srcBits_ == 8 || srcBits_ == 16) && (dstBits_ == 8 || dstBits_ == 16))
        convert_ = &TColorManager::ConvertGrayAlpha;
      break;
    case csRGB:
    case csRGBA:
    case csBGR:
    case csBGRA:
      if (dstColor) convert_ = &TColorManager::ConvertRGBLike;
      break;
    case csCMYK:
      if (dstColor) convert_ = &TColorManager::ConvertCMYK;
      break;
    case csCIELab:
      if (dstColor) convert_ = &TColorManager::ConvertLab;
      break;
    case csYCbCr:
    case csPhotoYCC:
      if (dstColor) {
        BuildYCbCrTables();
        convert_ = &TColorManager::ConvertYCbCr;
      }
      break;
    default:
      break;  // CMY and unknown schemes have no converter
  }
  // Cleared even when no converter was found, so every later ConvertRow throws until a setter
  // changes something.
  changed_ = false;
}

void TColorManager::ConvertRow(std::span<const uint8_t* const> planes, uint8_t* target,
                               unsigned count) {
  if (changed_) SelectConverter();
  if (!convert_ || planes.empty()) throw EColorConversionError(kUnsupported);
  (this->*convert_)(planes, target, count);
}

// Depths other than 8 and 16 scale by the full range of the depth: a 4-bit 7 gives 7 * 255 / 15 =
// 119.
uint8_t TColorManager::ScaleSample(uint32_t value) const {
  if (srcBits_ == 8) return static_cast<uint8_t>(value);
  if (srcBits_ == 16) return static_cast<uint8_t>(value * 255 / 65535);
  return static_cast<uint8_t>(value * 255 / ((1u << srcBits_) - 1));
}

namespace {

// Sample k of a row of samples of the given depth, MSB-first for depths below 8 bits.
uint32_t RawSample(const uint8_t* row, size_t k, unsigned bits, bool swap16) {
  // 16-bit samples are little-endian unless the byte-swap option is set.
  if (bits == 8) return row[k];
  if (bits == 16) {
    const uint8_t lo = row[2 * k], hi = row[2 * k + 1];
    return swap16 ? static_cast<uint32_t>(lo << 8 | hi) : static_cast<uint32_t>(hi << 8 | lo);
  }
  // Sub-byte samples are read bit by bit, MSB first: a 4-bit sample k = 3 starts at bit 12, the
  // high bit of the low nibble of byte 1.
  const size_t bit = k * bits;
  uint32_t v = 0;
  for (unsigned i = 0; i < bits; ++i) {
    const size_t b = bit + i;
    v = v << 1 | ((row[b >> 3] >> (7 - (b & 7))) & 1);
  }
  return v;
}

}  // namespace

uint8_t TColorManager::Sample8(std::span<const uint8_t* const> planes, unsigned x,
                               unsigned i) const {
  // Planar data takes sample i from plane i (the last plane when there are fewer), indexed by
  // pixel. Interleaved data indexes x * samples + i in the single row.
  const bool planar = planes.size() > 1;
  const uint8_t* row = planar ? planes[std::min<size_t>(i, planes.size() - 1)] : planes[0];
  const size_t k = planar ? x : static_cast<size_t>(x) * srcSamples_ + i;
  uint8_t v = ScaleSample(RawSample(row, k, srcBits_, srcOptions_ & coNeedByteSwap));
  return (srcOptions_ & coApplyGamma) ? gammaTable_[v] : v;
}

void TColorManager::PutColor(uint8_t*& t, uint8_t r, uint8_t g, uint8_t b, uint8_t a) const {
  // Fifteen-bit targets get five bits per channel, written low byte first: pure red is 31 << 10 =
  // 0x7C00, stored as 0x00, 0x7C.
  if (dstBits_ <= 5 && dstSamples_ == 3) {  // x-5-5-5
    const unsigned v = (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    *t++ = static_cast<uint8_t>(v);
    *t++ = static_cast<uint8_t>(v >> 8);
    return;
  }
  const bool bgr = dstScheme_ == csBGR || dstScheme_ == csBGRA;
  *t++ = bgr ? b : r;
  *t++ = g;
  *t++ = bgr ? r : b;
  if (dstSamples_ == 4) *t++ = a;
}

// Indices (and gray values) go into 1-, 4- or 8-bit cells of the target.
void TColorManager::ConvertIndexed(std::span<const uint8_t* const> planes, uint8_t* target,
                                   unsigned count) {
  const TPixelFormat pf = TargetPixelFormat();
  // Eight-bit indices into 8-bit cells are copied as they are, with no scaling or gamma.
  if (srcBits_ == 8 && pf == TPixelFormat::pf8bit) {
    std::memcpy(target, planes[0], count);
    return;
  }
  const bool swap = srcOptions_ & coNeedByteSwap;
  for (unsigned x = 0; x < count; ++x) {
    uint32_t v = RawSample(planes[0], x, srcBits_, swap);
    // Only when the source is deeper than 8 bits and the cells are 8 bits: 16-bit values keep
    // their high byte, and other depths scale, so a 12-bit 4095 gives 255.
    if (srcBits_ > 8 && pf == TPixelFormat::pf8bit)
      v = srcBits_ == 16 ? v >> 8 : v * 255 / ((1u << srcBits_) - 1);
    switch (pf) {
      case TPixelFormat::pf1bit: {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        // The 1- and 4-bit cells are changed by read-modify-write, keeping the neighbouring pixels
        // that share the byte. Pixel 0 takes the high bit or nibble.
        target[x >> 3] = v & 1 ? (target[x >> 3] | bit) : (target[x >> 3] & ~bit);
        break;
      }
      case TPixelFormat::pf4bit: {
        uint8_t& cell = target[x >> 1];
        cell = (x & 1) ? static_cast<uint8_t>((cell & 0xF0) | (v & 15))
                       : static_cast<uint8_t>((cell & 0x0F) | (v & 15) << 4);
        break;
      }
      default:
        target[x] = static_cast<uint8_t>(v);
    }
  }
}

void TColorManager::ConvertGray(std::span<const uint8_t* const> planes, uint8_t* target,
                                unsigned count) {
  // Deep gray into 8-bit cells scales through ScaleSample, without gamma. Every other gray case
  // packs cells like indices.
  if (srcBits_ > 8 && TargetPixelFormat() == TPixelFormat::pf8bit) {
    const bool swap = srcOptions_ & coNeedByteSwap;
    for (unsigned x = 0; x < count; ++x)
      target[x] = ScaleSample(RawSample(planes[0], x, srcBits_, swap));
    return;
  }
  ConvertIndexed(planes, target, count);
}

void TColorManager::ConvertGrayAlpha(std::span<const uint8_t* const> planes, uint8_t* target,
                                     unsigned count) {
  // Only the gray sample is written, one byte per pixel; the alpha sample is dropped.
  for (unsigned x = 0; x < count; ++x) target[x] = Sample8(planes, x, 0);
}

void TColorManager::ConvertRGBLike(std::span<const uint8_t* const> planes, uint8_t* target,
                                   unsigned count) {
  const bool srcBGR = srcScheme_ == csBGR || srcScheme_ == csBGRA;
  const bool srcAlpha = HasAlphaScheme(srcScheme_) || (srcOptions_ & coAlpha);
  const bool dstBGR = dstScheme_ == csBGR || dstScheme_ == csBGRA;
  // The common case of 8-bit interleaved samples, without gamma.
  if (planes.size() == 1 && srcBits_ == 8 && dstBits_ == 8 && !(srcOptions_ & coApplyGamma)) {
    const uint8_t* s = planes[0];
    const unsigned ss = srcSamples_, ds = dstSamples_;
    const unsigned ri = srcBGR ? 2 : 0, bi = srcBGR ? 0 : 2;
    for (unsigned x = 0; x < count; ++x, s += ss, target += ds) {
      const uint8_t r = s[ri], g = s[1], b = s[bi];
      target[0] = dstBGR ? b : r;
      target[1] = g;
      target[2] = dstBGR ? r : b;
      if (ds == 4) target[3] = srcAlpha && ss > 3 ? s[3] : 255;
    }
    return;
  }
  for (unsigned x = 0; x < count; ++x) {
    const uint8_t c0 = Sample8(planes, x, 0), c1 = Sample8(planes, x, 1),
                  c2 = Sample8(planes, x, 2);
    uint8_t a = 255;
    if (srcAlpha && srcSamples_ > 3) {
      // Alpha is never gamma-corrected.
      const bool planar = planes.size() > 1;
      const uint8_t* row = planar ? planes[std::min<size_t>(3, planes.size() - 1)] : planes[0];
      a = ScaleSample(RawSample(row, planar ? x : static_cast<size_t>(x) * srcSamples_ + 3,
                                srcBits_, srcOptions_ & coNeedByteSwap));
    }
    PutColor(target, srcBGR ? c2 : c0, c1, srcBGR ? c0 : c2, a);
  }
}

void TColorManager::ConvertCMYK(std::span<const uint8_t* const> planes, uint8_t* target,
                                unsigned count) {
  for (unsigned x = 0; x < count; ++x) {
    // The key is inverted once, and each channel is (255 - C) * (255 - K) / 255. For example, C =
    // 128 and K = 64 give 127 * 191 / 255 = 95.
    const int k = 255 - Sample8(planes, x, 3);
    const auto channel = [&](unsigned i) {
      return static_cast<uint8_t>((255 - Sample8(planes, x, i)) * k / 255);
    };
    PutColor(target, channel(0), channel(1), channel(2), 255);
  }
}

void TColorManager::ConvertLab(std::span<const uint8_t* const> planes, uint8_t* target,
                               unsigned count) {
  // L is scaled from 0..255 to 0..100. a and b are either offset bytes or signed bytes, then go
  // through Lab to XYZ (D65 white) and the linear sRGB matrix, with the sRGB transfer curve
  // clamped to 0..1.
  const bool byteRange = srcOptions_ & coLabByteRange;
  auto toLinear = [](double t) { return t > 0.206893 ? t * t * t : (t - 16.0 / 116) / 7.787; };
  auto toSRGB = [](double v) {
    v = std::clamp(v, 0.0, 1.0);
    v = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(v * 255));
  };
  for (unsigned x = 0; x < count; ++x) {
    const double L = Sample8(planes, x, 0) * 100.0 / 255;
    const uint8_t ra = Sample8(planes, x, 1), rb = Sample8(planes, x, 2);
    const double a = byteRange ? ra - 128.0 : static_cast<int8_t>(ra);
    const double b = byteRange ? rb - 128.0 : static_cast<int8_t>(rb);
    const double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
    const double X = 0.95047 * toLinear(fx), Y = toLinear(fy), Z = 1.08883 * toLinear(fz);
    PutColor(target, toSRGB(3.2406 * X - 1.5372 * Y - 0.4986 * Z),
             toSRGB(-0.9689 * X + 1.8758 * Y + 0.0415 * Z),
             toSRGB(0.0557 * X - 0.2040 * Y + 1.0570 * Z), 255);
  }
}

void TColorManager::ConvertYCbCr(std::span<const uint8_t* const> planes, uint8_t* target,
                                 unsigned count) {
  for (unsigned x = 0; x < count; ++x) {
    // The chroma bytes index the tables built in SelectConverter, and each sum is clamped: y = 128
    // with Cr = 255 gives red 128 + 178, which is clamped to 255.
    const int y = Sample8(planes, x, 0), cb = Sample8(planes, x, 1), cr = Sample8(planes, x, 2);
    PutColor(target, Clamp8(y + crToR_[cr]), Clamp8(y + crToG_[cr] + cbToG_[cb]),
             Clamp8(y + cbToB_[cb]), 255);
  }
}

std::vector<TRGBQuad> TColorManager::CreateColorPalette(std::span<const uint8_t> colorMap,
                                                        unsigned count, unsigned componentsPerEntry,
                                                        bool bgr, bool planar,
                                                        unsigned bitsPerComponent) {
  // Components above 8 bits take two bytes. The size check covers count entries of
  // componentsPerEntry components, or three planes of count each: 256 entries of three 8-bit
  // components need 768 bytes.
  const unsigned bytes = bitsPerComponent > 8 ? 2 : 1;
  const size_t needed = static_cast<size_t>(count) * (planar ? 3 : componentsPerEntry) * bytes;
  if (count == 0 || componentsPerEntry < 3 || needed > colorMap.size())
    throw EColorConversionError(kInvalid);
  const bool swap = srcOptions_ & coNeedByteSwap;
  auto component = [&](unsigned entry, unsigned c) {
    const size_t k = planar ? static_cast<size_t>(c) * count + entry
                            : static_cast<size_t>(entry) * componentsPerEntry + c;
    uint32_t v;
    if (bytes == 2) {
      const uint8_t lo = colorMap[2 * k], hi = colorMap[2 * k + 1];
      // With byte swapping the first byte is the high one; 16-bit values are brought to 0..255
      // before gamma.
      v = (swap ? (lo << 8 | hi) : (hi << 8 | lo)) * 255u / 65535u;
    } else {
      v = colorMap[k];
    }
    return (srcOptions_ & coApplyGamma) ? gammaTable_[v] : static_cast<uint8_t>(v);
  };
  std::vector<TRGBQuad> palette;
  // At most 256 entries are kept, whatever count says.
  const unsigned n = std::min(count, 256u);
  for (unsigned i = 0; i < n; ++i) {
    const uint8_t c0 = component(i, 0), c1 = component(i, 1), c2 = component(i, 2);
    palette.push_back({bgr ? c0 : c2, c1, bgr ? c2 : c0, 0});
  }
  // A target shallower than the source gets a palette of its own depth.
  if (dstBits_ < srcBits_ && dstBits_ <= 8) {
    // Entry i of the smaller palette is entry i * n / size of the full one: 256 entries resampled
    // for a 4-bit target give 16, entry 1 being old entry 16.
    const unsigned size = 1u << dstBits_;
    std::vector<TRGBQuad> resampled;
    for (unsigned i = 0; i < size; ++i)
      resampled.push_back(palette[std::min<size_t>(i * palette.size() / size, palette.size() - 1)]);
    palette = std::move(resampled);
  }
  return palette;
}

std::vector<TRGBQuad> TColorManager::CreateGrayscalePalette(bool zeroIsWhite) {
  // Validate keeps the depth at 1 or more, so there are at least 2 entries and n - 1 is never
  // zero. A 4-bit ramp has 16 steps, and entry 5 is 85 without gamma.
  const unsigned n = 1u << std::min<unsigned>(srcBits_, 8);
  // Gamma applies when either the source or the target options ask for it, and it is computed
  // directly rather than through the table.
  const bool gamma = (dstOptions_ | srcOptions_) & coApplyGamma;
  const double exponent = 1.0 / (static_cast<double>(mainGamma_) * displayGamma_);
  std::vector<TRGBQuad> palette(n);
  for (unsigned i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / (n - 1);
    const auto v = static_cast<uint8_t>(std::lround((gamma ? std::pow(t, exponent) : t) * 255));
    palette[zeroIsWhite ? n - 1 - i : i] = {v, v, v, 0};
  }
  return palette;
}

}  // namespace pixolet
