/*
 * Decodes a PNG held in memory into the bitmap of TPNGGraphic. Parse walks the chunks twice: up to
 * the first IDAT to fill the properties, then over the whole file to collect the IDAT spans,
 * palette, tRNS, gAMA and bKGD into a PngHeader. LoadFromStream pulls each filtered row through
 * IdatStream, which inflates the IDAT spans in order across chunk boundaries, unfilters it against
 * the row before, and hands it to RowConverter. RowConverter picks one conversion path per picture
 * and sets the colour manager's target before the bitmap is prepared. Interlaced rows are placed
 * pass by pass, either after conversion or as raw pixels in a whole raw image converted at the
 * end.
 */
#include "Graphs/Formats/FormatPNG.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Graphs/Decoders/LZ77Decoder.h"
#include "Graphs/Formats/PNGFilters.h"
#include "Graphs/Formats/PngLayout.h"
#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

using namespace png;

// Name passed to ThrowInvalid and ThrowUnsupported, so every error of this reader carries it.
constexpr std::string_view kPNG = "PNG";

// Also given to each ByteReader as its failure action, so a read past the end of a span throws the
// same invalid-image error as a rejected value.
[[noreturn]] void Invalid() {
  ThrowInvalid(kPNG);
}

// Upper-case names: chunk names are compared without regard to case.
constexpr uint32_t kGAMA = Tag("GAMA"), kTRNS = Tag("TRNS"), kBKGD = Tag("BKGD");
// The registered ancillary chunks, skipped without looking at them.
constexpr uint32_t kAncillary[] = {Tag("CHRM"), Tag("ICCP"), Tag("SBIT"), Tag("SRGB"), Tag("CICP"),
                                   Tag("MDCV"), Tag("CLLI"), Tag("HIST"), Tag("EXIF"), Tag("PHYS"),
                                   Tag("SPLT"), Tag("TIME"), Tag("ITXT"), Tag("TEXT"), Tag("ZTXT"),
                                   Tag("ACTL"), Tag("FCTL"), Tag("FDAT"), Tag("OFFS"), Tag("PCAL"),
                                   Tag("SCAL"), Tag("STER"), Tag("GIFG"), Tag("GIFX"), Tag("DSIG")};

// Our colour schemes by PNG colour type.
constexpr uint8_t kSchemes[7] = {csG, csUnknown, csRGB, csIndexed, csGA, csUnknown, csRGBA};

// One chunk as ReadChunk returns it; data views the parsed bytes and is not copied into the chunk.
struct Chunk {
  uint32_t name = 0;      // upper-cased
  // A stored "IDAT" is critical and a stored "gAMA" is not, although both names are upper-cased.
  bool critical = false;  // by the case of the first letter as stored
  bool crcOk = false;
  std::span<const uint8_t> data;
};

// Filled by Parse; its spans view the caller's byte buffer, so the buffer must outlive the header.
struct PngHeader : png::Layout {
  std::span<const uint8_t> palette;
  std::span<const uint8_t> trns;
  bool hasTrns = false;
  float gamma = 0;  // 0 when the file has none
  std::optional<std::array<uint16_t, 3>> background;
  std::vector<std::span<const uint8_t>> idat;
  // Counts empty IDAT chunks too (adding zero); FitsCompressedSize checks the picture against this
  // total.
  uint64_t idatBytes = 0;
  // In header-only mode this is the start of the first IDAT instead, see Parse.
  size_t end = 0;  // bytes up to the end of the last chunk read

  // A tRNS of any colour type counts, so an indexed picture with tRNS reports alpha.
  bool HasAlpha() const { return colorType == kGrayAlpha || colorType == kRGBAlpha || hasTrns; }
};

// Reads the 13 IHDR bytes in order; the caller has already checked the length and CRC.
void ParseIHDR(std::span<const uint8_t> data, PngHeader& h) {
  ByteReader r(data, [] { Invalid(); });
  h.width = r.U32BE();
  h.height = r.U32BE();
  h.depth = r.U8();
  h.colorType = r.U8();
  const uint8_t compression = r.U8(), filter = r.U8();
  h.interlace = r.U8();
  // Each side must be 1 to 2^31 - 1, so it fits the int32_t properties later.
  if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFF || h.height > 0x7FFFFFFF) Invalid();
  if (!png::DepthValid(h.colorType, h.depth) || filter != 0 || h.interlace > 1) Invalid();
  // Only a non-zero compression method is "unsupported"; every other bad field is "invalid".
  if (compression != 0) ThrowUnsupported(kPNG);
  // The product is taken in 64 bits: 100000 x 100000 = 10^10 would overflow 32 bits.
  if (static_cast<uint64_t>(h.width) * h.height > static_cast<uint64_t>(kMaxBitmapPixels))
    Invalid();
}

// Reads length, type, data and CRC, consuming exactly 12 + length bytes; a bad CRC is only
// recorded, the caller decides.
Chunk ReadChunk(ByteReader& r) {
  const uint32_t length = r.U32BE();
  // Lengths above 2^31 - 1 are rejected.
  if (length > 0x7FFFFFFF) Invalid();
  const auto type = r.Bytes(4);
  Chunk c;
  for (uint8_t ch : type) {
    // Clearing bit 0x20 upper-cases letters ('a' 0x61 becomes 'A' 0x41); anything else leaves A..Z
    // and fails, e.g. '1' 0x31 becomes 0x11.
    const uint8_t upper = static_cast<uint8_t>(ch & ~0x20);
    if (upper < 'A' || upper > 'Z') Invalid();
    // Packs the four letters first-to-last into the high-to-low bytes, matching the Tag constants.
    c.name = c.name << 8 | upper;
  }
  // Case of the first letter as stored, before upper-casing.
  c.critical = !(type[0] & 0x20);
  c.data = r.Bytes(length);
  // The CRC covers the type and the data, not the length.
  uLong crc = crc32(0, type.data(), 4);
  // (crc32 with a null buffer would return the initial value)
  if (length != 0) crc = crc32(crc, c.data.data(), static_cast<uInt>(length));
  c.crcOk = crc == r.U32BE();
  return c;
}

// Reads the next chunk's length without consuming it; Parse only calls it with at least 12 bytes
// left, so the zero fallback does not arise there.
uint32_t PeekLength(const ByteReader& r) {
  const auto b = r.Peek(4);
  return b.size() < 4 ? 0
                      : static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                            static_cast<uint32_t>(b[2]) << 8 | b[3];
}

// Accepted sizes: 2 bytes for gray, 6 for RGB, at most one alpha byte per palette entry for
// indexed; an indexed tRNS before PLTE is dropped because the palette is still empty.
void ReadTrns(const Chunk& c, PngHeader& h) {
  const size_t n = c.data.size();
  const bool ok = (h.colorType == kGray && n == 2) || (h.colorType == kRGB && n == 6) ||
                  (h.colorType == kPalette && !h.palette.empty() && n <= h.palette.size() / 3);
  if (!ok) return;  // a malformed tRNS is ignored, as other decoders do
  h.trns = c.data;
  h.hasTrns = true;
}

// The palette index, gray level or red sample goes in the first element; a size that does not fit
// the colour type leaves an earlier value in place.
void ReadBackground(const Chunk& c, PngHeader& h) {
  ByteReader r(c.data, [] { Invalid(); });
  if (h.colorType == kPalette && c.data.size() == 1) h.background = {{r.U8(), 0, 0}};
  if ((h.colorType == kGray || h.colorType == kGrayAlpha) && c.data.size() == 2)
    h.background = {{r.U16BE(), 0, 0}};
  if ((h.colorType == kRGB || h.colorType == kRGBAlpha) && c.data.size() == 6) {
    const uint16_t red = r.U16BE(), green = r.U16BE(), blue = r.U16BE();
    h.background = {{red, green, blue}};
  }
}

// Walks the chunks: the header only (up to the first image data) or the whole file.
PngHeader Parse(std::span<const uint8_t> data, bool wholeFile) {
  // The 8-byte signature must match before any chunk is read.
  ByteReader r(data, [] { Invalid(); });
  if (std::memcmp(r.Bytes(8).data(), kSignature, 8) != 0) Invalid();
  PngHeader h;
  const Chunk ihdr = ReadChunk(r);
  // IHDR must be the first chunk, intact and exactly 13 bytes.
  if (ihdr.name != kIHDR || !ihdr.crcOk || ihdr.data.size() != 13) Invalid();
  ParseIHDR(ihdr.data, h);
  bool seenIdat = false;
  // Fewer than 12 bytes cannot hold a chunk, so such a tail is ignored.
  while (r.Remaining() >= 12) {
    const size_t chunkStart = r.Position();
    // A file cut short after its image data still has a picture.
    if (seenIdat && uint64_t{PeekLength(r)} + 12 > r.Remaining()) break;
    const Chunk c = ReadChunk(r);
    // Updated after every chunk, so it ends after IEND, or after the last whole chunk when the
    // loop stops early.
    h.end = r.Position();
    const bool known = c.name == kIHDR || c.name == kPLTE || c.name == kIDAT || c.name == kIEND;
    // Names are compared case-insensitively, so a stored "idat" is ancillary by case yet still
    // known; the known test makes its bad CRC fatal too.
    if ((known || c.critical) && !c.crcOk) Invalid();
    if (c.name == kIEND) break;
    // A second IHDR is invalid.
    if (c.name == kIHDR) Invalid();
    if (c.name == kIDAT) {
      // The header pass stops at the first image data and records its start, not its end.
      if (!wholeFile) {
        h.end = chunkStart;
        break;
      }
      seenIdat = true;
      // Empty IDAT chunks are not stored, so IdatStream never gets a zero-length span.
      if (!c.data.empty()) h.idat.push_back(c.data);
      h.idatBytes += c.data.size();
      continue;
    }
    if (c.name == kPLTE) {
      // A palette must have 1 to 256 whole entries.
      if (c.data.size() % 3 != 0 || c.data.empty() || c.data.size() > 768) Invalid();
      // Gray types ignore PLTE, and a PLTE after image data is ignored; a second PLTE before image
      // data replaces the first.
      if (!seenIdat && h.colorType != kGray && h.colorType != kGrayAlpha) h.palette = c.data;
      continue;
    }
    // Ancillary chunks after the image data are not read, so a late tRNS or gAMA has no effect.
    if (!c.crcOk || seenIdat) continue;  // a damaged ancillary chunk is ignored
    if (c.name == kGAMA && c.data.size() == 4) {
      const uint32_t g = ByteReader(c.data, [] { Invalid(); }).U32BE();
      // The stored value is gamma times 100000: 45455 gives 0.45455; zero leaves the picture
      // without gamma.
      if (g != 0) h.gamma = static_cast<float>(g / 100000.0);
    } else if (c.name == kTRNS) {
      ReadTrns(c, h);
    } else if (c.name == kBKGD) {
      ReadBackground(c, h);
    } else if (c.critical && std::find(std::begin(kAncillary), std::end(kAncillary), c.name) ==
                                 std::end(kAncillary)) {
      Invalid();
    }
  }
  if (wholeFile) {
    // Loading needs at least one non-empty IDAT, and a palette for an indexed picture.
    if (h.idat.empty() || (h.colorType == kPalette && h.palette.empty())) Invalid();
  }
  return h;
}

// ---- Image data -------------------------------------------------------------------------------

// Inflates the concatenated IDAT data into the caller's rows.
class IdatStream {
 public:
  // Keeps a reference to the span list, which must outlive this object; inflation state persists
  // across Fill calls.
  explicit IdatStream(const std::vector<std::span<const uint8_t>>& idat) : idat_(idat) {}

  // Fills target completely, moving on to the next IDAT whenever the current one is used up, so a
  // zlib stream split across chunks decodes as one.
  void Fill(std::span<uint8_t> target) {
    size_t got = 0;
    while (got < target.size()) {
      if (chunk_ == idat_.size()) Invalid();  // the data ends before the picture
      const auto source = idat_[chunk_].subspan(offset_);
      size_t used = 0;
      try {
        // Decode returns the input bytes it used; Produced gives the bytes it wrote in this call.
        used = z_.Decode(source, target.subspan(got));
      } catch (const EGraphicCompression&) {
        Invalid();
      }
      offset_ += used;
      got += z_.Produced();
      if (got == target.size()) break;
      // Stream finished while the target is still short, so the data cannot hold the picture.
      if (z_.StreamEnded()) Invalid();
      if (offset_ == idat_[chunk_].size()) {
        ++chunk_;
        offset_ = 0;
      } else if (used == 0 && z_.Produced() == 0) {
        Invalid();  // no progress possible
      }
    }
  }

 private:
  const std::vector<std::span<const uint8_t>>& idat_;
  size_t chunk_ = 0, offset_ = 0;
  TLZ77Decoder z_;
};

// Copies count pixels of B bytes each; with B = 3, x0 = 4 and dx = 8, pixel i lands at byte (4 +
// 8i) x 3.
template <unsigned B>
void ScatterBytes(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t x0, uint32_t dx) {
  uint8_t* d = dst + static_cast<size_t>(x0) * B;
  for (uint32_t i = 0; i < count; ++i, src += B, d += static_cast<size_t>(dx) * B)
    std::memcpy(d, src, B);
}

// Places the count pixels of an interlace pass row at x0, x0 + dx, ... of a full row.
void Scatter(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t x0, uint32_t dx,
             unsigned bpp) {
  // Whole-byte depths are 8, 16, 24, 32, 48 or 64 bits; the default case takes 8-byte pixels.
  if (bpp >= 8) {
    switch (bpp / 8) {
      case 1:
        return ScatterBytes<1>(src, dst, count, x0, dx);
      case 2:
        return ScatterBytes<2>(src, dst, count, x0, dx);
      case 3:
        return ScatterBytes<3>(src, dst, count, x0, dx);
      case 4:
        return ScatterBytes<4>(src, dst, count, x0, dx);
      case 6:
        return ScatterBytes<6>(src, dst, count, x0, dx);
      default:
        return ScatterBytes<8>(src, dst, count, x0, dx);
    }
  }
  // Sub-byte pixels are packed first pixel in the high bits. With bpp 2, i = 3 reads bits 6..7 of
  // src[0] (shift 0); with x0 = 1 and dx = 2 it goes to pixel 7, bit 14, the low two bits of
  // dst[1].
  const unsigned mask = (1u << bpp) - 1;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t sb = static_cast<size_t>(i) * bpp;
    const size_t db = (static_cast<size_t>(x0) + static_cast<size_t>(i) * dx) * bpp;
    const unsigned v = (src[sb >> 3] >> (8 - bpp - (sb & 7))) & mask;
    const unsigned shift = 8 - bpp - static_cast<unsigned>(db & 7);
    // Only the pixel's own bits change, so pixels placed by earlier passes in the same byte stay.
    dst[db >> 3] = static_cast<uint8_t>((dst[db >> 3] & ~(mask << shift)) | v << shift);
  }
}

// ---- Row conversion ---------------------------------------------------------------------------

inline uint8_t Scale16(const uint8_t* p) {
  // Big-endian 16-bit sample to 8 bits, truncating: 65535 gives 255, 257 gives 1, 256 gives 0.
  return static_cast<uint8_t>((static_cast<uint32_t>(p[0]) << 8 | p[1]) * 255 / 65535);
}
inline uint16_t Raw16(const uint8_t* p) {
  // Unscaled big-endian value, used to compare samples with the tRNS key.
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Turns raw (unfiltered) rows into bitmap rows: through the colour manager, or here where the
// manager has no way (alpha from tRNS or gray with alpha into BGRA) or for speed (8-bit RGB and
// RGBA, with the manager's gamma table).
class RowConverter {
 public:
  // The order matters: the source and gamma are set first, the target is copied from the source,
  // and the direct paths other than kRGB8 and kRGB16 then override it with 8-bit BGRA with alpha.
  RowConverter(const PngHeader& h, TColorManager& cm) : h_(h), cm_(cm) {
    const bool gamma = h.gamma > 0;
    cm.SetSource(h.depth, static_cast<uint8_t>(h.Samples()), kSchemes[h.colorType],
                 (h.depth == 16 ? uint32_t{coNeedByteSwap} : 0u) |
                     (gamma ? uint32_t{coApplyGamma} : 0u) |
                     (h.colorType == kRGBAlpha ? uint32_t{coAlpha} : 0u));
    if (gamma) cm.SetGamma(h.gamma, 2.2f);
    cm.SetTargetFromSource();
    BuildGammaTable(gamma ? h.gamma : 1.0f, gamma);
    kind_ = SelectKind();
    if (kind_ != kManager && kind_ != kRGB8 && kind_ != kRGB16) {
      cm.SetTargetBitsPerSample(8);
      cm.SetTargetSamplesPerPixel(4);
      cm.SetTargetColorScheme(csBGRA);
      cm.SetTargetOptions(coAlpha | (gamma ? uint32_t{coApplyGamma} : 0u));
    }
    if (h.hasTrns) {
      // Reads up to three 16-bit key samples; only the gray and RGB paths compare against key_.
      for (unsigned i = 0; i < 3 && 2 * i + 1 < h.trns.size(); ++i) key_[i] = Raw16(&h.trns[2 * i]);
      BuildLookup();
    }
  }

  // The bitmap's palette for indexed and gray results, else empty.
  std::vector<TRGBQuad> Palette() {
    // Direct paths write BGRA and need no palette; gray or indexed on the manager path keep their
    // depth and need one.
    if (kind_ != kManager || (h_.colorType != kGray && h_.colorType != kPalette)) return {};
    if (h_.colorType == kGray) return cm_.CreateGrayscalePalette(false);
    auto palette = cm_.CreateColorPalette(h_.palette, static_cast<unsigned>(h_.palette.size() / 3),
                                          3, false, false, 8);
    // Padded to 2^depth entries, so a 4-bit picture with a 5-entry PLTE still gets 16; indices
    // past PLTE then point at added entries.
    palette.resize(std::max<size_t>(palette.size(), size_t{1} << h_.depth));
    return palette;
  }

  // s is one unfiltered row in file layout, d the bitmap row; width is the pixel count.
  void Convert(const uint8_t* s, uint8_t* d, uint32_t width) {
    switch (kind_) {
      case kManager: {
        const uint8_t* planes[1] = {s};
        cm_.ConvertRow(planes, d, width);
        return;
      }
      case kRGB8:
        // With an identity gamma table only the R and B order is swapped.
        if (identity_) {
          for (uint32_t x = 0; x < width; ++x, s += 3, d += 3) {
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
          }
        } else {
          for (uint32_t x = 0; x < width; ++x, s += 3, d += 3) {
            d[0] = gamma_[s[2]], d[1] = gamma_[s[1]], d[2] = gamma_[s[0]];
          }
        }
        return;
      case kRGBA8:
        // Alpha passes through without gamma.
        for (uint32_t x = 0; x < width; ++x, s += 4, d += 4) {
          d[0] = gamma_[s[2]], d[1] = gamma_[s[1]], d[2] = gamma_[s[0]], d[3] = s[3];
        }
        return;
      case kLookup:  // gray up to 8 bits with tRNS, or indexed with tRNS
        ConvertLookup(s, d, width);
        return;
      case kGrayKey16:
        for (uint32_t x = 0; x < width; ++x, s += 2, d += 4) {
          // The colour comes from the 8-bit reduced sample; transparency is decided on the full
          // 16-bit value.
          const TRGBQuad& c = lut_[Scale16(s)];
          d[0] = c.rgbBlue, d[1] = c.rgbGreen, d[2] = c.rgbRed;
          d[3] = Raw16(s) == key_[0] ? 0 : 255;
        }
        return;
      case kGrayAlpha8:
        for (uint32_t x = 0; x < width; ++x, s += 2, d += 4) {
          d[0] = d[1] = d[2] = gamma_[s[0]];
          d[3] = s[1];
        }
        return;
      case kGrayAlpha16:
        for (uint32_t x = 0; x < width; ++x, s += 4, d += 4) {
          d[0] = d[1] = d[2] = gamma_[Scale16(s)];
          d[3] = Scale16(s + 2);
        }
        return;
      case kRGBKey8:
        for (uint32_t x = 0; x < width; ++x, s += 3, d += 4) {
          d[0] = gamma_[s[2]], d[1] = gamma_[s[1]], d[2] = gamma_[s[0]];
          // Keys are 16-bit values, so a key above 255 never matches an 8-bit sample.
          d[3] = s[0] == key_[0] && s[1] == key_[1] && s[2] == key_[2] ? 0 : 255;
        }
        return;
      case kRGBKey16:
        for (uint32_t x = 0; x < width; ++x, s += 6, d += 4) {
          d[0] = gamma_[Scale16(s + 4)], d[1] = gamma_[Scale16(s + 2)], d[2] = gamma_[Scale16(s)];
          const bool key =
              Raw16(s) == key_[0] && Raw16(s + 2) == key_[1] && Raw16(s + 4) == key_[2];
          d[3] = key ? 0 : 255;
        }
        return;
      case kRGB16:
        for (uint32_t x = 0; x < width; ++x, s += 6, d += 3) {
          d[0] = gamma_[Scale16(s + 4)], d[1] = gamma_[Scale16(s + 2)], d[2] = gamma_[Scale16(s)];
        }
        return;
      case kRGBA16:
        for (uint32_t x = 0; x < width; ++x, s += 8, d += 4) {
          d[0] = gamma_[Scale16(s + 4)], d[1] = gamma_[Scale16(s + 2)], d[2] = gamma_[Scale16(s)];
          d[3] = Scale16(s + 6);
        }
        return;
    }
  }

 private:
  enum Kind {
    kManager,
    kRGB8,
    kRGBA8,
    kRGB16,
    kRGBA16,
    kLookup,
    kGrayKey16,
    kGrayAlpha8,
    kGrayAlpha16,
    kRGBKey8,
    kRGBKey16
  };

  // Gray and indexed without tRNS stay on the colour manager; everything with alpha, and RGB, gets
  // a direct path.
  Kind SelectKind() const {
    const bool wide = h_.depth == 16;
    switch (h_.colorType) {
      case kGray:
        // 8-bit or smaller gray with tRNS uses the lookup table, 16-bit gray its own key path.
        return !h_.hasTrns ? kManager : wide ? kGrayKey16 : kLookup;
      case kPalette:
        return h_.hasTrns ? kLookup : kManager;
      case kGrayAlpha:
        return wide ? kGrayAlpha16 : kGrayAlpha8;
      case kRGB:
        return h_.hasTrns ? (wide ? kRGBKey16 : kRGBKey8) : (wide ? kRGB16 : kRGB8);
      default:
        // Colour type 6, RGB with alpha.
        return wide ? kRGBA16 : kRGBA8;
    }
  }

  // The colour manager's table (same formula, same float parameters).
  void BuildGammaTable(float mainGamma, bool apply) {
    // Exponent 1 / (file gamma x 2.2): for gAMA 100000 (gamma 1.0) it is about 0.4545, and entry
    // 64 becomes about 136.
    const double exponent = 1.0 / (static_cast<double>(mainGamma) * 2.2f);
    identity_ = true;
    for (int i = 0; i < 256; ++i) {
      const long v = apply ? std::lround(std::pow(i / 255.0, exponent) * 255) : i;
      gamma_[i] = static_cast<uint8_t>(std::clamp<long>(v, 0, 255));
      // identity_ stays true only if every entry maps to itself, letting kRGB8 skip the table.
      identity_ = identity_ && gamma_[i] == i;
    }
  }

  // Colours (through the manager's palettes, so gamma matches) with the tRNS alpha.
  void BuildLookup() {
    // Unset entries are opaque black, so indices past the palette give opaque black.
    lut_.fill(TRGBQuad{0, 0, 0, 255});
    if (h_.colorType == kPalette) {
      const auto palette = cm_.CreateColorPalette(
          h_.palette, static_cast<unsigned>(h_.palette.size() / 3), 3, false, false, 8);
      for (size_t i = 0; i < palette.size(); ++i) {
        lut_[i] = palette[i];
        // Palette entries past the end of tRNS stay opaque.
        lut_[i].rgbReserved = i < h_.trns.size() ? h_.trns[i] : 255;
      }
      return;
    }
    // Other colour types leave the table unused.
    if (h_.colorType != kGray) return;
    const auto ramp = cm_.CreateGrayscalePalette(false);
    for (size_t i = 0; i < ramp.size() && i < lut_.size(); ++i) {
      lut_[i] = ramp[i];
      // The one gray level equal to the key becomes transparent; 16-bit gray is keyed in Convert
      // instead.
      lut_[i].rgbReserved = h_.depth < 16 && i == key_[0] ? 0 : 255;
    }
  }

  // Unpacks indices first pixel in the high bits: with 4 bits, x = 3 is the low nibble of s[1].
  void ConvertLookup(const uint8_t* s, uint8_t* d, uint32_t width) const {
    const unsigned bits = h_.depth, mask = (1u << bits) - 1;
    for (uint32_t x = 0; x < width; ++x, d += 4) {
      unsigned v;
      if (bits == 8) {
        v = s[x];
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        v = (s[bit >> 3] >> (8 - bits - (bit & 7))) & mask;
      }
      const TRGBQuad& c = lut_[v];
      d[0] = c.rgbBlue, d[1] = c.rgbGreen, d[2] = c.rgbRed, d[3] = c.rgbReserved;
    }
  }

  // References only: the header and colour manager must outlive the converter.
  const PngHeader& h_;
  TColorManager& cm_;
  Kind kind_ = kManager;
  std::array<uint8_t, 256> gamma_{};
  bool identity_ = true;
  std::array<TRGBQuad, 256> lut_{};
  uint16_t key_[3] = {0, 0, 0};
};

// The properties describe the file as stored (depth, samples, interlace), not the converted
// bitmap.
void FillProperties(const PngHeader& h, TImageProperties& p) {
  p.Width = static_cast<int32_t>(h.width);
  p.Height = static_cast<int32_t>(h.height);
  p.ColorScheme = kSchemes[h.colorType];
  p.BitsPerSample = h.depth;
  p.SamplesPerPixel = static_cast<uint8_t>(h.Samples());
  p.BitsPerPixel = static_cast<uint8_t>(h.BitsPerPixel());
  p.Compression = ctLZ77;
  p.Interlaced = h.interlace == 1;
  p.HasAlpha = h.HasAlpha();
  if (h.gamma > 0) {
    p.FileGamma = h.gamma;
    p.Options |= ioUseGamma;
  }
}

}  // namespace

// Header-only parse; an EInvalidGraphic becomes false with its message kept for LoadFromStream,
// while other exceptions pass through.
bool TPNGGraphic::ReadProperties(TStream& stream, int imageIndex) {
  TCommonGraphic::ReadProperties(stream, imageIndex);
  // Cleared so nothing from an earlier stream remains after a failure.
  headerError_.clear();
  background_.reset();
  try {
    std::vector<uint8_t> holder;
    const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
    const PngHeader h = Parse(bytes, false);
    FillProperties(h, properties_);
    background_ = h.background;
    return true;
  } catch (const EInvalidGraphic& e) {
    headerError_ = e.what();
    return false;
  }
}

void TPNGGraphic::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  if (!ReadProperties(stream, 0))
    throw EInvalidGraphic(headerError_.empty() ? InvalidImageText(kPNG) : headerError_);
  // ReadProperties consumed the stream, so the whole file is read again from its start.
  stream.SetPosition(start);
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> bytes = StreamBytes(stream, holder);
  const PngHeader h = Parse(bytes, true);
  // Refuse a header whose picture the compressed data cannot possibly hold.
  if (!h.FitsCompressedSize(h.idatBytes)) Invalid();

  // Built before PrepareBitmap so the colour manager's target is set when the bitmap is prepared.
  RowConverter converter(h, colorManager_);
  PrepareBitmap(static_cast<int>(h.width), static_cast<int>(h.height));
  if (auto palette = converter.Palette(); !palette.empty()) SetPalette(std::move(palette));

  const unsigned bpp = h.BitsPerPixel();
  // Byte distance for the filters, at least 1: 2-bit gray gives 1, 16-bit RGBA gives 8.
  const unsigned filterBytes = std::max(1u, bpp / 8);
  const size_t rowBytes = h.RowBytes(h.width);
  IdatStream idat(h.idat);
  // One extra byte per row for the filter type; the two buffers swap so the previous row stays for
  // the Up, Average and Paeth filters, and bufferB starts zeroed as the first row's predecessor.
  std::vector<uint8_t> bufferA(rowBytes + 1), bufferB(rowBytes + 1);

  if (h.interlace == 0) {
    uint8_t *cur = bufferA.data(), *prev = bufferB.data();
    for (uint32_t y = 0; y < h.height; ++y) {
      idat.Fill({cur, rowBytes + 1});
      // A false return means an unknown filter type.
      if (!PngUnfilter(cur[0], cur + 1, prev + 1, rowBytes, filterBytes)) Invalid();
      converter.Convert(cur + 1, ScanLine(static_cast<int>(y)), h.width);
      std::swap(cur, prev);
    }
  } else if (const int targetBits = BitsPerPixelOf(PixelFormat());
             targetBits >= 8 && targetBits % 8 == 0) {
    // Each pass row is converted once and its pixels placed straight into the bitmap rows.
    const unsigned targetBytes = static_cast<unsigned>(targetBits) / 8;
    // One converted pass row in the bitmap's pixel format, wide enough for the whole picture.
    std::vector<uint8_t> converted(static_cast<size_t>(h.width) * targetBytes);
    for (const Pass& p : kAdam7) {
      const uint32_t w = PassSize(h.width, p.x0, p.dx), rows = PassSize(h.height, p.y0, p.dy);
      // A picture narrower or shorter than a pass's start has no data for that pass, so it is
      // skipped.
      if (w == 0 || rows == 0) continue;
      const size_t passBytes = h.RowBytes(w);
      // Each pass starts with a zero previous row; filters do not reach into the previous pass.
      std::fill_n(bufferB.begin(), passBytes + 1, 0);
      uint8_t *cur = bufferA.data(), *prev = bufferB.data();
      for (uint32_t row = 0; row < rows; ++row) {
        idat.Fill({cur, passBytes + 1});
        if (!PngUnfilter(cur[0], cur + 1, prev + 1, passBytes, filterBytes)) Invalid();
        uint8_t* line = ScanLine(static_cast<int>(p.y0 + static_cast<size_t>(row) * p.dy));
        // A pass with dx 1 covers every column, so it is converted straight into the bitmap row.
        if (p.dx == 1) {
          converter.Convert(cur + 1, line, w);
        } else {
          converter.Convert(cur + 1, converted.data(), w);
          Scatter(converted.data(), line, w, p.x0, p.dx, 8 * targetBytes);
        }
        std::swap(cur, prev);
      }
    }
  } else {
    // Every pixel belongs to one pass, so whole-byte pixels need no clearing first.
    const size_t imageBytes = rowBytes * h.height;
    // Sub-byte pixels are merged into bytes that Scatter reads first, so that image starts zeroed.
    auto image = bpp >= 8 ? std::make_unique_for_overwrite<uint8_t[]>(imageBytes)
                          : std::make_unique<uint8_t[]>(imageBytes);
    for (const Pass& p : kAdam7) {
      const uint32_t w = PassSize(h.width, p.x0, p.dx), rows = PassSize(h.height, p.y0, p.dy);
      if (w == 0 || rows == 0) continue;
      const size_t passBytes = h.RowBytes(w);
      std::fill_n(bufferB.begin(), passBytes + 1, 0);
      uint8_t *cur = bufferA.data(), *prev = bufferB.data();
      for (uint32_t row = 0; row < rows; ++row) {
        idat.Fill({cur, passBytes + 1});
        if (!PngUnfilter(cur[0], cur + 1, prev + 1, passBytes, filterBytes)) Invalid();
        const size_t y = p.y0 + static_cast<size_t>(row) * p.dy;
        Scatter(cur + 1, image.get() + y * rowBytes, w, p.x0, p.dx, bpp);
        std::swap(cur, prev);
      }
    }
    // Conversion waits until every pass has placed its pixels, since a raw row is complete only
    // then.
    for (uint32_t y = 0; y < h.height; ++y)
      converter.Convert(image.get() + y * rowBytes, ScanLine(static_cast<int>(y)), h.width);
  }
  background_ = h.background;
  // Leaves the stream just after the last chunk read, normally after IEND.
  stream.SetPosition(start + static_cast<int64_t>(h.end));
}

}  // namespace pixolet
