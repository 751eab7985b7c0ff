// Windows bitmap files: reading every variant a user meets (OS/2 v1 and v2 headers,
// BITMAPINFOHEADER, V4, V5; 1, 2, 4, 8, 16, 24, 32 bits; RLE4, RLE8; bit fields; top-down rows)
// and writing a BITMAPINFOHEADER file of the bitmap's own format.
#include "platform/graphics/BmpCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/graphics/ByteReader.h"

namespace pixolet {

namespace {

// Compression codes of the info header; 6 marks bit fields that include an alpha mask.
enum : uint32_t {
  kBiRgb = 0,
  kBiRle8 = 1,
  kBiRle4 = 2,
  kBiBitfields = 3,
  kBiAlphaBitfields = 6,
};

// Every parse failure ends here and throws through ThrowInvalid with the name BMP.
[[noreturn]] void Invalid() {
  ThrowInvalid("BMP");
}

ByteReader Reader(std::span<const uint8_t> data) {
  // Each reader gets Invalid as its failure callback, so its reads report a bad BMP.
  return ByteReader(data, [] { Invalid(); });
}

// Header sizes 16..64 other than the Windows sizes 40, 52 and 56 are taken as OS/2 v2.
bool IsOs2V2(uint32_t headerSize) {
  return headerSize >= 16 && headerSize <= 64 && headerSize != 40 && headerSize != 52 &&
         headerSize != 56;
}

bool ValidHeaderSize(uint32_t size) {
  // Accepted: 12 (OS/2 v1), 108, 124, and any multiple of 4 from 16 to 64, which includes 40, 52
  // and 56.
  return size == 12 || size == 108 || size == 124 || (size >= 16 && size <= 64 && size % 4 == 0);
}

size_t RowBytes(int width, int bits) {
  // Example: a width of 3 at 1 bit gives (3 + 31) / 32 = 1 word, which is 4 bytes.
  return static_cast<size_t>((static_cast<int64_t>(width) * bits + 31) / 32 * 4);
}

bool MasksAre(const uint32_t (&m)[4], uint32_t r, uint32_t g, uint32_t b) {
  return m[0] == r && m[1] == g && m[2] == b && m[3] == 0;
}

TPixelFormat FormatFor(const TBmpInfo& info) {
  const bool fields = info.Compression == kBiBitfields || info.Compression == kBiAlphaBitfields;
  // 2-bit pixels are widened into pf4bit. For 16 bits, no masks or 5-5-5 masks give pf15bit and
  // 5-6-5 masks give pf16bit; any other masks are expanded to 32 bits when an alpha mask exists,
  // otherwise to 24.
  switch (info.BitCount) {
    case 1:
      return TPixelFormat::pf1bit;
    case 2:
    case 4:
      return TPixelFormat::pf4bit;
    case 8:
      return TPixelFormat::pf8bit;
    case 16:
      if (!fields || MasksAre(info.Masks, 0x7C00, 0x03E0, 0x001F)) return TPixelFormat::pf15bit;
      if (MasksAre(info.Masks, 0xF800, 0x07E0, 0x001F)) return TPixelFormat::pf16bit;
      return info.HasAlpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
    case 24:
      return TPixelFormat::pf24bit;
    default:  // 32
      // 32-bit pixels stay 32-bit unless they use bit fields without alpha whose masks are not the
      // standard 8-8-8 layout, and those are expanded to 24 bits.
      if (!fields || info.HasAlpha) return TPixelFormat::pf32bit;
      return MasksAre(info.Masks, 0xFF0000, 0xFF00, 0xFF) ? TPixelFormat::pf32bit
                                                          : TPixelFormat::pf24bit;
  }
}

void CheckDescription(const TBmpInfo& info, bool os2v2) {
  const int bits = info.BitCount;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    Invalid();
  switch (info.Compression) {
    case kBiRgb:
      break;
    case kBiRle8:
      if (bits != 8) Invalid();
      break;
    case kBiRle4:
      if (bits != 4) Invalid();
      break;
    case kBiBitfields:
    case kBiAlphaBitfields:
      // OS/2 uses 3 for its Huffman coding, which nobody writes any more.
      if (os2v2 || (bits != 16 && bits != 32)) Invalid();
      break;
    default:  // embedded JPEG or PNG, OS/2 RLE24, unknown codes
      Invalid();
  }
  // The caller has already made the height non-negative. The pixel count is bounded like SetSize
  // before any allocation happens.
  if (info.Width < 0 || static_cast<int64_t>(info.Width) * info.Height > kMaxBitmapPixels)
    Invalid();
}

}  // namespace

TBmpInfo ReadBmpInfo(std::span<const uint8_t> data) {
  ByteReader r = Reader(data);
  TBmpInfo info;
  size_t fileOffset = 0;  // 0: none given
  // The 14-byte file header is optional. After "BM", skipping 10 bytes reaches the pixel offset;
  // without the header, the data start at the info header.
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
    r.Skip(10);
    fileOffset = r.U32LE();
  }
  const uint32_t headerSize = r.U32LE();
  // headerSize counts its own four bytes, which were just read, hence the + 4.
  if (!ValidHeaderSize(headerSize) || headerSize > r.Remaining() + 4) Invalid();
  info.HeaderSize = headerSize;
  int64_t height = 0;
  uint32_t colorsUsed = 0;
  if (headerSize == 12) {
    // The OS/2 v1 header holds 16-bit width and height and has no compression field.
    info.Width = r.U16LE();
    height = r.U16LE();
    r.Skip(2);
    info.BitCount = r.U16LE();
  } else {
    // Later fields of a short OS/2 v2 header are zero.
    uint8_t header[124] = {};
    // At most 120 bytes are copied into the zeroed 124-byte buffer, so a shorter header reads its
    // missing fields as zero.
    const auto bytes = r.Bytes(headerSize - 4);
    std::memcpy(header, bytes.data(), bytes.size());
    // Reading the copy, not the data, keeps fields past a short header at zero instead of failing.
    ByteReader h = Reader(std::span<const uint8_t>(header, sizeof header));
    info.Width = h.I32LE();
    height = h.I32LE();
    h.Skip(2);
    info.BitCount = h.U16LE();
    info.Compression = h.U32LE();
    h.Skip(12);  // image size, resolution
    colorsUsed = h.U32LE();
    h.Skip(4);
    // Masks sit inside headers of 52 bytes or more: three masks, or four from 56 bytes. OS/2 v2
    // sizes such as 60 or 64 have no masks there.
    if (headerSize >= 52 && !IsOs2V2(headerSize))
      for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i) info.Masks[i] = h.U32LE();
  }
  // A negative height marks rows stored top-down.
  info.TopDown = height < 0;
  // Negating in 64 bits keeps INT32_MIN from overflowing, and the result is capped at INT32_MAX.
  info.Height = static_cast<int>(std::min<int64_t>(height < 0 ? -height : height, INT32_MAX));
  CheckDescription(info, IsOs2V2(headerSize));

  const bool fields = info.Compression == kBiBitfields || info.Compression == kBiAlphaBitfields;
  if (fields && headerSize == 40) {
    // With a plain 40-byte header the masks follow it where a palette would start: 12 bytes, or 16
    // bytes for alpha bit fields.
    for (int i = 0; i < (info.Compression == kBiAlphaBitfields ? 4 : 3); ++i)
      info.Masks[i] = r.U32LE();
  }
  if (fields) {
    info.HasAlpha = info.Masks[3] != 0;
  } else {
    // Without bit fields, masks are cleared, so masks from a V4 or V5 header cannot change the
    // format chosen later.
    std::fill(std::begin(info.Masks), std::end(info.Masks), 0u);
  }

  // Palette: the colours used (all 2^bits when the header says 0), never more than the depth
  // can index, and never overlapping the pixels when the file says where they start.
  const size_t entrySize = headerSize == 12 ? 3 : 4;
  const size_t paletteStart = r.Position();
  // declared is colorsUsed, or 2^bits for indexed depths when that is 0. For direct depths these
  // entries are only skipped when no pixel offset is given.
  const uint64_t declared =
      info.BitCount <= 8 && colorsUsed == 0 ? (1u << info.BitCount) : colorsUsed;
  // A given pixel offset must lie between the end of the header and the end of the data.
  if (fileOffset != 0 && (fileOffset < paletteStart || fileOffset > data.size())) Invalid();
  if (info.BitCount <= 8) {
    // Example: an 8-bit file claiming 300 colours reads 256 entries. If the pixel offset leaves
    // room for only 100 four-byte entries, it reads 100.
    uint64_t count = std::min<uint64_t>(declared, 1u << info.BitCount);
    if (fileOffset != 0) count = std::min<uint64_t>(count, (fileOffset - paletteStart) / entrySize);
    // The whole palette is checked before any entry is read.
    if (count * entrySize > r.Remaining()) Invalid();
    for (uint64_t i = 0; i < count; ++i) {
      const auto e = r.Bytes(entrySize);
      // Entries are stored blue, green, red; the reserved byte is dropped.
      info.Palette.push_back({e[0], e[1], e[2], 0});
    }
  }
  if (fileOffset != 0) {
    info.PixelOffset = fileOffset;
  } else {
    // Without an offset, the pixels are taken to follow the whole declared palette, even the part
    // that was not read.
    const uint64_t offset = paletteStart + declared * entrySize;
    if (offset > data.size()) Invalid();
    info.PixelOffset = static_cast<size_t>(offset);
  }

  if (info.Compression == kBiRgb || fields) {
    // Whole rows; only the last row's padding may be missing.
    const size_t stride = RowBytes(info.Width, info.BitCount);
    // last is the bytes the final row actually uses: width 5 at 4 bits needs 3 of its 4 bytes.
    const size_t last = (static_cast<size_t>(info.Width) * info.BitCount + 7) / 8;
    const uint64_t needed = info.Height == 0 ? 0 : stride * (info.Height - 1ull) + last;
    // PixelOffset was checked against data.size() above, so this subtraction cannot wrap.
    if (needed > data.size() - info.PixelOffset) Invalid();
  }
  info.Format = FormatFor(info);
  return info;
}

namespace {

// Maps the file's rows (bottom-up unless TopDown) to the bitmap's top-down rows.
int TargetRow(const TBmpInfo& info, int fileRow) {
  return info.TopDown ? fileRow : info.Height - 1 - fileRow;
}

struct MaskChannel {
  // The channel's bits within a pixel; a zero mask means the channel is absent.
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;  // largest value after shifting

  explicit MaskChannel(uint32_t m) : mask(m) {
    if (!m) return;
    // For mask 0x07E0: shift 5, six bits wide, max 63.
    shift = std::countr_zero(m);
    max = (1ull << std::bit_width(m >> shift)) - 1;
  }
  uint8_t operator()(uint32_t pixel, uint8_t absent) const {
    // An absent channel yields the caller's default: 0 for colours, 255 for alpha.
    if (!mask) return absent;
    const uint64_t v = (pixel & mask) >> shift;
    // Scaling with rounding: a value of 31 with max 63 gives (7905 + 31) / 63 = 125.
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

void DecodeMaskedRow(const TBmpInfo& info, const uint8_t* src, uint8_t* dst) {
  const MaskChannel r(info.Masks[0]), g(info.Masks[1]), b(info.Masks[2]), a(info.Masks[3]);
  // An alpha byte is written only when the target format is 32-bit, matching FormatFor.
  const bool alpha = info.Format == TPixelFormat::pf32bit;
  for (int x = 0; x < info.Width; ++x) {
    uint32_t v;
    if (info.BitCount == 16) {
      v = src[0] | src[1] << 8;
      src += 2;
    } else {
      // The top byte is widened before the shift so that bit 31 lands in an unsigned value.
      v = src[0] | src[1] << 8 | src[2] << 16 | static_cast<uint32_t>(src[3]) << 24;
      src += 4;
    }
    *dst++ = b(v, 0);
    *dst++ = g(v, 0);
    *dst++ = r(v, 0);
    if (alpha) *dst++ = a(v, 255);
  }
}

// 32-bit pixels that are already blue, green, red and alpha (or unused) bytes.
bool Standard32(const TBmpInfo& info) {
  // Uncompressed 32-bit rows are taken as blue, green, red and a fourth byte that is unused or
  // alpha.
  if (info.Compression == kBiRgb) return true;
  return info.Masks[0] == 0xFF0000 && info.Masks[1] == 0xFF00 && info.Masks[2] == 0xFF &&
         (info.Masks[3] == 0 || info.Masks[3] == 0xFF000000u);
}

void DecodeUncompressed(std::span<const uint8_t> data, const TBmpInfo& info, TBitmap& target) {
  const size_t stride = RowBytes(info.Width, info.BitCount);
  const size_t used = (static_cast<size_t>(info.Width) * info.BitCount + 7) / 8;
  // Rows already in the target's byte layout are copied. Every depth qualifies except 2-bit,
  // 16-bit with unmatched masks, and 32-bit with nonstandard masks.
  const bool direct = info.BitCount != 2 &&
                      (info.BitCount != 16 || info.Format == TPixelFormat::pf15bit ||
                       info.Format == TPixelFormat::pf16bit) &&
                      (info.BitCount != 32 || Standard32(info));
  // Without an alpha mask, the fourth byte of each copied 32-bit pixel is set to 255.
  const bool opaque32 = info.BitCount == 32 && !info.HasAlpha;
  if (info.Width == 0) return;  // no pixels, however many rows the header claims
  for (int y = 0; y < info.Height; ++y) {
    // File rows are read in stored order, one stride apart; TargetRow chooses where each row
    // lands.
    const uint8_t* src = data.data() + info.PixelOffset + stride * y;
    uint8_t* dst = target.ScanLine(TargetRow(info, y));
    if (direct) {
      // Only the bytes that hold pixels are copied; the target's row padding is left as SetSize
      // made it.
      std::memcpy(dst, src, used);
      if (opaque32)
        for (int x = 0; x < info.Width; ++x) dst[4 * x + 3] = 255;
    } else if (info.BitCount == 2) {
      for (int x = 0; x < info.Width; ++x) {
        // Four pixels per byte, the first in the top two bits, each going into a 4-bit nibble. For
        // x = 5, bits 5..4 of byte 1 fill the low nibble of byte 2, OR-ed into the cleared row.
        const int index = src[x >> 2] >> (6 - 2 * (x & 3)) & 3;
        dst[x >> 1] |= static_cast<uint8_t>((x & 1) ? index : index << 4);
      }
    } else {
      DecodeMaskedRow(info, src, dst);
    }
  }
}

// RLE8 and RLE4. A run, absolute run or delta that leaves the bitmap makes the file invalid;
// pixels that deltas and early line ends skip keep index 0. An RLE4 row of odd width ends in
// half a byte, which encoders working on whole bytes fill as the last pixel of a run: that one
// pixel past the row's end is dropped.
size_t DecodeRle(std::span<const uint8_t> data, const TBmpInfo& info, TBitmap& target) {
  const bool rle4 = info.Compression == kBiRle4;
  ByteReader r = Reader(data);
  r.Seek(info.PixelOffset);
  int x = 0, y = 0;
  auto put = [&](int index) {
    // For an odd RLE4 width, one pixel at x == Width is the padding nibble. x then becomes Width +
    // 1, so any further pixel on that line fails the check below.
    if (rle4 && (info.Width & 1) && x == info.Width && y < info.Height) {
      ++x;  // the padding half byte; a second pixel past the end is invalid
      return;
    }
    // Any other pixel outside the bitmap makes the file invalid.
    if (x >= info.Width || y >= info.Height) Invalid();
    uint8_t* row = target.ScanLine(TargetRow(info, y));
    if (rle4)
      row[x >> 1] |= static_cast<uint8_t>((x & 1) ? index & 15 : (index & 15) << 4);
    else
      row[x] = static_cast<uint8_t>(index);
    ++x;
  };
  // Codes come in byte pairs; a single trailing byte ends decoding like the end-of-bitmap code.
  while (r.Remaining() >= 2) {
    const int count = r.U8();
    const int value = r.U8();
    if (count > 0) {
      // An RLE4 run alternates the high and low nibbles of value: count 5 with value 0x12 gives 1,
      // 2, 1, 2, 1.
      for (int i = 0; i < count; ++i) put(rle4 ? ((i & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      // A delta may land exactly on Width or Height; a pixel written there later fails in put.
      x += r.U8();
      y += r.U8();
      if (x > info.Width || y > info.Height) Invalid();
    } else {  // absolute run, padded to a word
      // An absolute run holds value pixels, and RLE4 packs two per byte. Five pixels take 3 bytes,
      // then one pad byte keeps the run word-aligned.
      const size_t bytes = rle4 ? (value + 1) / 2 : value;
      const auto run = r.Bytes(bytes);
      for (int i = 0; i < value; ++i)
        put(rle4 ? ((i & 1) ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
      // The pad byte is skipped only when it is present.
      if (bytes & 1) r.Skip(std::min<size_t>(1, r.Remaining()));
    }
  }
  // The position just past the last code read, which tells the caller how many bytes the pixels
  // used.
  return r.Position();
}

}  // namespace

size_t DecodeBmpPixels(std::span<const uint8_t> data, const TBmpInfo& info, TBitmap& target) {
  // Emptying first makes the format change a relabel with no pixel conversion. The file's palette
  // then replaces any standard one, and SetSize allocates the cleared rows the decoders fill and
  // OR into.
  target.SetSize(0, 0);
  target.SetPixelFormat(info.Format);
  target.SetPalette(info.Palette);
  target.SetSize(info.Width, info.Height);
  if (info.Compression == kBiRle8 || info.Compression == kBiRle4)
    return DecodeRle(data, info, target);
  DecodeUncompressed(data, info, target);
  // The end of the uncompressed rows, capped at the data size because the last row's padding may
  // be missing.
  const size_t end = info.PixelOffset + RowBytes(info.Width, info.BitCount) * info.Height;
  return std::min(end, data.size());
}

void TBitmap::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  std::vector<uint8_t> holder;
  const std::span<const uint8_t> data = StreamBytes(stream, holder);
  const TBmpInfo info = ReadBmpInfo(data);
  const size_t used = DecodeBmpPixels(data, info, *this);
  // The stream is left just past the bytes the decoder reports using, counted from where reading
  // began.
  stream.SetPosition(start + static_cast<int64_t>(used));
}

void TBitmap::LoadFromFile(const std::filesystem::path& file) {
  TFileStream stream(file);
  LoadFromStream(stream);
}

namespace {

// Fields are written little-endian, as the file format stores them.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

void TBitmap::SaveToStream(TStream& stream) const {
  int bits = 0;
  switch (format_) {
    case TPixelFormat::pf1bit:
      bits = 1;
      break;
    case TPixelFormat::pf4bit:
      bits = 4;
      break;
    case TPixelFormat::pf8bit:
      bits = 8;
      break;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit:
      bits = 16;
      break;
    case TPixelFormat::pf24bit:
    case TPixelFormat::pfDevice:
      bits = 24;
      break;
    case TPixelFormat::pf32bit:
      bits = 32;
      break;
    case TPixelFormat::pfCustom:
      // pfCustom bytes have no defined layout, so they are refused.
      Invalid();  // the bytes mean nothing a bitmap file could say
  }
  // Only 5-6-5 needs masks; pf15bit is written as plain 16-bit, which ReadBmpInfo reads as 5-5-5.
  const bool fields = format_ == TPixelFormat::pf16bit;
  const size_t colors = bits <= 8 ? std::min(palette_.size(), size_t{1} << bits) : 0;
  // Example: an 8-bit bitmap with 256 colours puts its pixels at 14 + 40 + 1024 = 1078.
  const uint32_t offset = static_cast<uint32_t>(14 + 40 + (fields ? 12 : 0) + colors * 4);
  const size_t imageSize = static_cast<size_t>(stride_) * height_;

  std::vector<uint8_t> head;
  head.reserve(offset);
  head.push_back('B');
  head.push_back('M');
  Put32(head, static_cast<uint32_t>(offset + imageSize));
  Put32(head, 0);
  Put32(head, offset);
  Put32(head, 40);
  Put32(head, static_cast<uint32_t>(width_));
  // A positive height declares bottom-up rows, which is why the rows are written last first.
  Put32(head, static_cast<uint32_t>(height_));
  Put16(head, 1);
  Put16(head, static_cast<uint32_t>(bits));
  Put32(head, fields ? kBiBitfields : kBiRgb);
  Put32(head, static_cast<uint32_t>(imageSize));
  Put32(head, 2835);  // 72 dots per inch
  Put32(head, 2835);
  Put32(head, static_cast<uint32_t>(colors));
  // Zero important colours means all of them.
  Put32(head, 0);
  if (fields) {
    Put32(head, 0xF800);
    Put32(head, 0x07E0);
    Put32(head, 0x001F);
  }
  for (size_t i = 0; i < colors; ++i) {
    head.push_back(palette_[i].rgbBlue);
    head.push_back(palette_[i].rgbGreen);
    head.push_back(palette_[i].rgbRed);
    head.push_back(0);
  }
  stream.Write(head.data(), head.size());
  // Each row is written with its padding, from the bottom row up.
  for (int y = height_ - 1; y >= 0; --y) stream.Write(ScanLine(y), static_cast<size_t>(stride_));
}

void TBitmap::SaveToFile(const std::filesystem::path& file) const {
  // The whole file is built in memory and then saved in one step.
  TMemoryStream stream;
  SaveToStream(stream);
  stream.SaveToFile(file);
}

}  // namespace pixolet
