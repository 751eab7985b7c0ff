/*
 * Turns a bitmap into a palette plus one index byte per pixel. IndexPicture tries three ways in
 * turn. An indexed bitmap with a palette keeps its own palette. Otherwise Pixels flattens the
 * pixels to BGRA, and ExactPalette collects them while at most 256 distinct colours appear. Only
 * when that fails does libimagequant pick 256 colours and dither. Transparency travels as all-zero
 * pixels, so both the exact and the quantised palettes can report one transparent index.
 */
#include "Graphs/Export/GifPalette.h"

#include <libimagequant.h>

#include <memory>
#include <unordered_map>

namespace pixolet {

namespace {

// The GIF colour table limit, and the most colours a byte index can address.
constexpr int kMaxColours = 256;

// The index of pixel x in an indexed row.
uint8_t IndexAt(const uint8_t* row, int x, int bits) {
  if (bits == 8) return row[x];
  if (bits == 4) return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Copies the bitmap's palette and unpacks each pixel's index. No colour changes and no transparent
// index is set.
TIndexedPicture OwnPalette(const TBitmap& b, int bits) {
  TIndexedPicture out{b.Width(), b.Height(), b.Palette(), {}, std::nullopt};
  out.Indices.resize(size_t(b.Width()) * b.Height());
  const int entries = static_cast<int>(out.Palette.size());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const uint8_t i = IndexAt(b.ScanLine(y), x, bits);
      // An index past a short palette shows its first colour, as a viewer would.
      out.Indices[size_t(y) * b.Width() + x] = i < entries ? i : 0;
    }
  if (out.Palette.empty()) out.Palette.push_back({});
  return out;
}

// The picture's pixels as blue-green-red-alpha, transparency folded into alpha 0 or 255.
std::vector<TRGBQuad> Pixels(const TBitmap& b, bool alpha) {
  std::vector<TRGBQuad> pixels(size_t(b.Width()) * b.Height());
  const bool direct =
      b.PixelFormat() == TPixelFormat::pf24bit || b.PixelFormat() == TPixelFormat::pf32bit;
  const int step = b.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* row = b.ScanLine(y);
    TRGBQuad* out = pixels.data() + size_t(y) * b.Width();
    for (int x = 0; x < b.Width(); ++x) {
      TRGBQuad c = direct ? TRGBQuad{row[x * step], row[x * step + 1], row[x * step + 2], 255}
                          : b.PixelColor(x, y);
      c.rgbReserved = 255;
      if (alpha && row[x * 4 + 3] < 128) c = {0, 0, 0, 0};
      out[x] = c;
    }
  }
  return pixels;
}

// Alpha is part of the key, so a transparent pixel never merges with opaque black.
uint32_t Key(TRGBQuad c) {
  return uint32_t(c.rgbBlue) | uint32_t(c.rgbGreen) << 8 | uint32_t(c.rgbRed) << 16 |
         uint32_t(c.rgbReserved) << 24;
}

// The exact colours, or false when there are more than 256.
bool ExactPalette(const std::vector<TRGBQuad>& pixels, TIndexedPicture& out) {
  std::unordered_map<uint32_t, uint8_t> index;
  out.Indices.resize(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    auto [at, added] = index.try_emplace(Key(pixels[i]), uint8_t(out.Palette.size()));
    if (added) {
      if (out.Palette.size() == kMaxColours) return false;
      if (pixels[i].rgbReserved == 0) out.Transparent = at->second;
      out.Palette.push_back(pixels[i]);
    }
    out.Indices[i] = at->second;
  }
  return true;
}

struct TLiqFree {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
  void operator()(liq_image* i) const { liq_image_destroy(i); }
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

// Converts the pixels to RGBA, asks for at most 256 colours and remaps with full dithering. Each
// failing step throws EOutOfResources, and the TLiqFree holders release the attribute, image and
// result on every path.
void Quantise(const std::vector<TRGBQuad>& pixels, TIndexedPicture& out) {
  // libimagequant reads red-green-blue-alpha.
  std::vector<uint8_t> rgba(pixels.size() * 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgba[4 * i] = pixels[i].rgbRed;
    rgba[4 * i + 1] = pixels[i].rgbGreen;
    rgba[4 * i + 2] = pixels[i].rgbBlue;
    rgba[4 * i + 3] = pixels[i].rgbReserved;
  }
  std::unique_ptr<liq_attr, TLiqFree> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), kMaxColours) != LIQ_OK)
    throw EOutOfResources("Out of system resources");
  std::unique_ptr<liq_image, TLiqFree> image(
      liq_image_create_rgba(attr.get(), rgba.data(), out.Width, out.Height, 0));
  liq_result* raw = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK)
    throw EOutOfResources("Out of system resources");
  std::unique_ptr<liq_result, TLiqFree> result(raw);
  liq_set_dithering_level(result.get(), 1.0f);
  out.Indices.resize(pixels.size());
  if (liq_write_remapped_image(result.get(), image.get(), out.Indices.data(), out.Indices.size()) !=
      LIQ_OK)
    throw EOutOfResources("Out of system resources");
  const liq_palette* palette = liq_get_palette(result.get());
  // Every entry under half opacity is the one transparent index.
  std::vector<uint8_t> remap(palette->count);
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color c = palette->entries[i];
    remap[i] = uint8_t(i);
    if (c.a >= 128) {
      out.Palette.push_back({c.b, c.g, c.r, 255});
      continue;
    }
    if (!out.Transparent) out.Transparent = uint8_t(i);
    remap[i] = *out.Transparent;
    out.Palette.push_back({0, 0, 0, 0});
  }
  // Points the pixels of folded entries at the shared transparent index.
  for (uint8_t& i : out.Indices) i = remap[i];
}

}  // namespace

// A 32-bit bitmap whose alpha bytes are all zero counts as opaque, so an unused alpha channel does
// not make the whole picture transparent.
bool UsesAlpha(const TBitmap& b) {
  if (b.PixelFormat() != TPixelFormat::pf32bit) return false;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.ScanLine(y)[x * 4 + 3] != 0) return true;
  return false;
}

// keepAlpha only takes effect when UsesAlpha agrees. For example, a 24-bit photo with 300 colours
// fails ExactPalette at its 257th colour and goes to Quantise.
TIndexedPicture IndexPicture(const TBitmap& bitmap, bool keepAlpha) {
  const int bits = BitsPerPixelOf(bitmap.PixelFormat());
  if (bits <= 8 && bits > 0 && !bitmap.Palette().empty()) return OwnPalette(bitmap, bits);
  TIndexedPicture out{bitmap.Width(), bitmap.Height(), {}, {}, std::nullopt};
  const std::vector<TRGBQuad> pixels = Pixels(bitmap, keepAlpha && UsesAlpha(bitmap));
  if (ExactPalette(pixels, out)) return out;
  // ExactPalette leaves up to 256 entries, and perhaps a transparent index, behind when it gives
  // up, so both are cleared before quantising.
  out.Palette.clear();
  out.Transparent.reset();
  Quantise(pixels, out);
  return out;
}

}  // namespace pixolet
