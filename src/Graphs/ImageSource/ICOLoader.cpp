/*
 * Reads and writes icon and cursor files and converts their images to and from TLinearBitmap. Such
 * a file is a directory of entries, each pointing to an info header, palette, colour bitmap and
 * mask. TIconList::LoadFromStream walks the directory through a ByteReader whose error callback
 * throws DataError, and decodes each entry with ReadImage. SaveToStream writes the directory with
 * offsets computed from ImageBytes, then every image through WriteImage in the same order.
 * TICOLoader loads by drawing the first image onto a picture filled with the transparent colour,
 * and saves one image built by IconFrom8 or IconFrom24. Lines are stored bottom-up, so each line
 * lookup uses height - 1 - y.
 */
#include "Graphs/ImageSource/ICOLoader.h"

#include <algorithm>
#include <string>

#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

// The directory header is 6 bytes (reserved, type, count), each directory entry 16 bytes, and the
// bitmap info header that starts each image 40 bytes.
constexpr size_t kDirectoryHeader = 6;
constexpr size_t kDirectoryEntry = 16;
constexpr uint32_t kInfoHeader = 40;

[[noreturn]] void DataError() {
  throw ELinearBitmap("Error in bitmap data");
}
[[noreturn]] void InvalidPixelFormat() {
  throw ELinearBitmap("Invalid pixel format");
}

bool ValidBits(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

// 1 bit gives 2 entries, 4 bits 16, 8 bits 256, and 24 bits none.
int PaletteEntries(int bits) {
  return bits <= 8 ? 1 << bits : 0;
}

// Example, a 32 × 32 image at 4 bits: 40 header bytes + 64 palette bytes + 16-byte colour lines ×
// 32 = 512 + 4-byte mask lines × 32 = 128, giving 744 bytes.
size_t ImageBytes(const TIconImage& image) {
  return kInfoHeader + 4 * size_t(PaletteEntries(image.bits)) +
         size_t(image.ColourLineBytes()) * image.height +
         size_t(image.MaskLineBytes()) * image.height;
}

// The low byte is written first, which is little-endian order.
void PutU16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// The image of directory entry `number` (1-based) at its offset; the entry gives the size.
TIconImage ReadImage(ByteReader& r, int number, int width, int height) {
  const size_t start = r.Position();
  const uint32_t headerSize = r.U32LE();
  const int32_t headerWidth = r.I32LE();
  const int32_t headerHeight = r.I32LE();
  // The info header's height counts the colour bitmap and the mask together, so it must be exactly
  // twice the entry height.
  if (headerWidth != width || int64_t{headerHeight} != int64_t{height} * 2)
    throw ELinearBitmap("Size mismatch in icon " + std::to_string(number));
  r.U16LE();  // planes
  TIconImage image;
  image.width = width;
  image.height = height;
  image.bits = r.U16LE();
  if (!ValidBits(image.bits)) InvalidPixelFormat();
  // The planes, compression, image size and resolution fields are read past without being checked.
  r.Skip(16);  // compression, image size, resolution
  const uint32_t coloursUsed = r.U32LE();
  // The header size is checked only after its first 40 bytes have been read; data shorter than
  // that has already thrown through the reader. A header larger than 40 bytes is skipped by the
  // Seek.
  if (headerSize < kInfoHeader || headerSize > r.Size() - start) DataError();
  r.Seek(start + headerSize);
  const int entries = PaletteEntries(image.bits);
  image.palette.resize(entries);
  // A shorter palette may be stored; the entries not stored stay black.
  const int stored = coloursUsed > 0 && coloursUsed < uint32_t(entries) ? coloursUsed : entries;
  for (int i = 0; i < stored; ++i) {
    const auto q = r.Bytes(4);
    // The stored byte order is kept and the fourth byte is cleared; WriteImage writes the fields
    // back in the same order.
    image.palette[i] = {q[0], q[1], q[2], 0};
  }
  const auto colour = r.Bytes(size_t(image.ColourLineBytes()) * height);
  const auto mask = r.Bytes(size_t(image.MaskLineBytes()) * height);
  image.colour.assign(colour.begin(), colour.end());
  image.mask.assign(mask.begin(), mask.end());
  return image;
}

TRGBQuad PixelColour(const TIconImage& image, int x, int y) {
  // Row y counted from the top is stored line height - 1 - y counted from the start.
  const uint8_t* line =
      image.colour.data() + size_t(image.height - 1 - y) * image.ColourLineBytes();
  switch (image.bits) {
    case 1:
      // Pixels are packed from the highest bit down. Example: x = 5 reads byte 0 shifted right by
      // 2.
      return image.palette[(line[x / 8] >> (7 - x % 8)) & 1];
    case 4:
      // An even x takes the high nibble and an odd x the low one.
      return image.palette[(line[x / 2] >> (x % 2 ? 0 : 4)) & 15];
    case 8:
      return image.palette[line[x]];
    default: {
      const uint8_t* p = line + 3 * x;
      return {p[0], p[1], p[2], 0};
    }
  }
}

void WriteImage(const TIconImage& image, std::vector<uint8_t>& out) {
  PutU32(out, kInfoHeader);
  PutU32(out, static_cast<uint32_t>(image.width));
  PutU32(out, static_cast<uint32_t>(image.height * 2));
  PutU16(out, 1);
  PutU16(out, static_cast<unsigned>(image.bits));
  PutU32(out, 0);  // no compression
  // The size field counts only the colour and mask bytes, unlike the directory's size, which also
  // counts the header and palette.
  PutU32(out, static_cast<uint32_t>(image.colour.size() + image.mask.size()));
  // Colours used is written as 0, so a reader takes the full palette.
  out.resize(out.size() + 16, 0);  // resolution, colours used, colours important
  for (const TRGBQuad& q : image.palette) {
    out.insert(out.end(), {q.rgbBlue, q.rgbGreen, q.rgbRed, 0});
  }
  out.insert(out.end(), image.colour.begin(), image.colour.end());
  out.insert(out.end(), image.mask.begin(), image.mask.end());
}

// ---- linear bitmap to icon image -----------------------------------------------------------

struct Transparent {
  // TColor holds red in its low byte and blue in bits 16 to 23, so magenta 0xFF00FF gives red 255,
  // green 0 and blue 255. Is compares in blue-green-red byte order.
  uint8_t blue, green, red;
  explicit Transparent(TColor c)
      : blue(uint8_t(c >> 16)), green(uint8_t(c >> 8)), red(uint8_t(c)) {}
  bool Is(const uint8_t* bgr) const { return bgr[0] == blue && bgr[1] == green && bgr[2] == red; }
};

void StartImage(TIconImage& image, const TLinearBitmap& bitmap, int bits) {
  image.width = bitmap.Width();
  image.height = bitmap.Height();
  image.bits = bits;
  // Both buffers start zeroed: black in the colour bitmap and no pixel masked.
  image.colour.assign(size_t(image.ColourLineBytes()) * image.height, 0);
  image.mask.assign(size_t(image.MaskLineBytes()) * image.height, 0);
}

TIconImage IconFrom24(const TLinearBitmap& bitmap, Transparent transparent) {
  TIconImage image;
  StartImage(image, bitmap, 24);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* in = bitmap.ScanLine(y);
    uint8_t* out = image.colour.data() + size_t(image.height - 1 - y) * image.ColourLineBytes();
    for (int x = 0; x < image.width; ++x, in += 3) {
      if (transparent.Is(in)) {
        image.SetMasked(x, y);  // the colour bitmap keeps black
        continue;
      }
      // The scanline and the 24-bit icon bitmap both hold blue, green, red, so the bytes are
      // copied unchanged.
      std::copy(in, in + 3, out + 3 * x);
    }
  }
  return image;
}

TIconImage IconFrom8(const TLinearBitmap& bitmap, Transparent transparent) {
  const uint8_t* pal = bitmap.Palette();
  bool clear[256], used[256] = {};
  // Palette entries are compared in the same 3-byte order that Transparent uses for scanlines.
  for (int i = 0; i < 256; ++i) clear[i] = transparent.Is(pal + 3 * i);
  for (int64_t i = 0; i < bitmap.Size(); ++i) used[bitmap.Map()[i]] = true;
  // Example: if used indices {0, 3, 20} are all opaque, highest is 20 and the image takes 8 bits.
  // If 20 is the transparent colour, highest is 3 and 4 bits are enough. Transparent pixels never
  // need palette room, because they are masked and written as index 0.
  int highest = 0;
  for (int i = 0; i < 256; ++i)
    if (used[i] && !clear[i]) highest = i;
  TIconImage image;
  StartImage(image, bitmap, highest > 15 ? 8 : 4);
  image.palette.resize(PaletteEntries(image.bits));
  for (size_t i = 0; i < image.palette.size(); ++i) {
    // Only the first 16 or 256 entries of the bitmap's palette are copied; the entries of the
    // transparent colour stay black.
    if (!clear[i]) image.palette[i] = {pal[3 * i], pal[3 * i + 1], pal[3 * i + 2], 0};
  }
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* in = bitmap.ScanLine(y);
    uint8_t* out = image.colour.data() + size_t(image.height - 1 - y) * image.ColourLineBytes();
    for (int x = 0; x < image.width; ++x) {
      const uint8_t index = in[x];
      if (clear[index]) {
        image.SetMasked(x, y);  // index 0 in the colour bitmap
      } else if (image.bits == 8) {
        out[x] = index;
      } else {
        // OR is enough because the line starts zeroed. Every index reaching this point is 15 or
        // less, since highest decided the 4-bit case.
        out[x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
      }
    }
  }
  return image;
}

}  // namespace

// ---- TIconImage ----------------------------------------------------------------------------

bool TIconImage::Masked(int x, int y) const {
  // A set mask bit marks a transparent pixel, the one Draw skips. Bits run from the highest bit of
  // each byte down, on bottom-up lines.
  const uint8_t* line = mask.data() + size_t(height - 1 - y) * MaskLineBytes();
  return (line[x / 8] >> (7 - x % 8)) & 1;
}

void TIconImage::SetMasked(int x, int y) {
  uint8_t* line = mask.data() + size_t(height - 1 - y) * MaskLineBytes();
  line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

void TIconImage::Draw(TBitmap& target, int left, int top) const {
  if (!ValidBits(bits))
    throw ELinearBitmap("Pixel format not supported: " + std::to_string(bits) + " bits");
  // An image built by hand must hold all that its size names.
  if (width < 0 || height < 0 || palette.size() < size_t(PaletteEntries(bits)) ||
      colour.size() < size_t(ColourLineBytes()) * height ||
      mask.size() < size_t(MaskLineBytes()) * height)
    InvalidPixelFormat();
  // The loops are clipped to the target. Example: top = -3 starts y at 3, so image row 3 lands on
  // target row 0.
  for (int y = std::max(0, -top); y < height && top + y < target.Height(); ++y) {
    for (int x = std::max(0, -left); x < width && left + x < target.Width(); ++x) {
      if (!Masked(x, y)) target.SetPixelColor(left + x, top + y, PixelColour(*this, x, y));
    }
  }
}

// ---- TIconList -----------------------------------------------------------------------------

void TIconList::LoadFromStream(TStream& stream) {
  std::vector<uint8_t> holder;
  const auto data = StreamBytes(stream, holder);
  // Any read or seek outside the data calls DataError through this callback.
  ByteReader r(data, [] { DataError(); });
  r.U16LE();  // reserved
  const int fileType = r.U16LE();
  const int count = r.U16LE();
  if (fileType != kIcons && fileType != kCursors) DataError();
  std::vector<TIconImage> list;
  size_t decoded = 0;
  for (int i = 0; i < count; ++i) {
    // Each entry is found again by its index, because ReadImage moves the reader to the image
    // data.
    r.Seek(kDirectoryHeader + kDirectoryEntry * i);
    const uint8_t entryWidth = r.U8(), entryHeight = r.U8();
    r.Skip(2);  // colour count, reserved
    const int hotX = r.U16LE(), hotY = r.U16LE();
    // The stored byte size is ignored; the image's own header fields decide how much is read.
    r.U32LE();  // byte size: the header decides
    const uint32_t offset = r.U32LE();
    r.Seek(offset);
    TIconImage image =
        ReadImage(r, i + 1, entryWidth ? entryWidth : 256, entryHeight ? entryHeight : 256);
    // Entries may share their data: the images together are bounded by the data present.
    decoded += ImageBytes(image);
    if (decoded > data.size()) DataError();
    if (fileType == kCursors) image.hotSpotX = hotX, image.hotSpotY = hotY;
    list.push_back(std::move(image));
  }
  // type and images change only after every image has been decoded, so a throw leaves the list as
  // it was.
  type = fileType;
  images = std::move(list);
  stream.SetPosition(stream.Size());
}

void TIconList::SaveToStream(TStream& stream) const {
  if (type != kIcons && type != kCursors) throw ELinearBitmap("Saving of this type not supported");
  std::vector<uint8_t> out;
  PutU16(out, 0);
  PutU16(out, static_cast<unsigned>(type));
  PutU16(out, static_cast<unsigned>(images.size()));
  // Image data starts right after the whole directory, and each image follows the one before.
  size_t offset = kDirectoryHeader + kDirectoryEntry * images.size();
  for (const TIconImage& image : images) {
    if (!ValidBits(image.bits)) InvalidPixelFormat();
    // A width or height of 256 is cut to 0, the value that LoadFromStream reads as 256.
    out.push_back(static_cast<uint8_t>(image.width));  // 256 is written as 0
    out.push_back(static_cast<uint8_t>(image.height));
    // The colour-count byte is 2 for 1 bit and 16 for 4 bits; both 8 and 24 bits write 0.
    out.push_back(static_cast<uint8_t>(image.bits < 8 ? 1 << image.bits : 0));
    out.push_back(0);
    PutU16(out, type == kCursors ? static_cast<unsigned>(image.hotSpotX) : 0);
    PutU16(out, type == kCursors ? static_cast<unsigned>(image.hotSpotY) : 0);
    // This must equal what WriteImage writes, which holds when the palette, colour and mask hold
    // the sizes that the image's width, height and bits call for.
    PutU32(out, static_cast<uint32_t>(ImageBytes(image)));
    PutU32(out, static_cast<uint32_t>(offset));
    offset += ImageBytes(image);
  }
  for (const TIconImage& image : images) WriteImage(image, out);
  stream.Write(out.data(), out.size());
}

// ---- TICOLoader ----------------------------------------------------------------------------

bool TICOLoader::CanLoad(std::string_view extension) const {
  const std::string ext = UpperExtension(extension);
  return ext == "ICO" || ext == "CUR";
}

void TICOLoader::LoadFromStream(TStream& stream, std::string_view, TLinearBitmap& bitmap) {
  TIconList list;
  list.LoadFromStream(stream);
  // A file whose directory lists no images is a data error.
  if (list.images.empty()) DataError();
  const TIconImage& image = list.images.front();
  TBitmap picture;
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  picture.SetSize(image.width, image.height);
  const Transparent transparent(transparentColor);
  // The picture is filled with the transparent colour first, because Draw writes only unmasked
  // pixels; masked pixels keep that colour. A cursor's hot spot is not carried into the bitmap.
  for (int y = 0; y < image.height; ++y) {
    uint8_t* line = picture.ScanLine(y);
    for (int x = 0; x < image.width; ++x, line += 3) {
      line[0] = transparent.blue, line[1] = transparent.green, line[2] = transparent.red;
    }
  }
  image.Draw(picture, 0, 0);
  bitmap.AssignFromBitmap(picture);
}

void TICOLoader::SaveToStream(TStream& stream, std::string_view extension,
                              const TLinearBitmap& bitmap) {
  const bool is8 = bitmap.PixelFormat() == TPixelFormat::pf8bit;
  if (!bitmap.Present() || (!is8 && bitmap.PixelFormat() != TPixelFormat::pf24bit))
    throw ELinearBitmap("Unsupported pixel format");
  // Each side must be at most 255.
  if (bitmap.Width() >= 256 || bitmap.Height() >= 256)
    throw ELinearBitmap("Image is too large for icon");
  TIconList list;
  // Any extension other than "ICO" is saved as a cursor; SaveToStream writes the hot spot only for
  // cursors.
  list.type = UpperExtension(extension) == "ICO" ? TIconList::kIcons : TIconList::kCursors;
  const Transparent transparent(transparentColor);
  list.images.push_back(is8 ? IconFrom8(bitmap, transparent) : IconFrom24(bitmap, transparent));
  list.images.back().hotSpotX = hotSpotX;
  list.images.back().hotSpotY = hotSpotY;
  list.SaveToStream(stream);
}

}  // namespace pixolet
