/*
 * Turns a thumbnail bitmap into a blob and back. A blob is a 14-byte header (magic, little-endian
 * width and height, channel count, method, payload length) followed by either a JPEG stream or a
 * lossless stream of byte ops. The lossless stream codes each pixel against the previous one: as a
 * run, as a slot in a 64-entry table of pixels already seen, as a small difference, as a
 * difference relative to green, or as literal bytes. The encoder and decoder must update the table
 * and the previous pixel identically. Decoding checks every size against the header before it
 * allocates, and throws EInvalidGraphic on any mismatch.
 */
#include "browse/store/ThumbCodec.h"

#include <cstring>

#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/Formats/JPEGEncoder.h"
#include "platform/graphics/ByteReader.h"
#include "platform/graphics/GraphicErrors.h"

namespace pixolet {

namespace {

constexpr uint8_t kMagic[4] = {'P', 'X', 'T', '1'};
// These method bytes are stored in every blob, so changing them makes stored thumbnails
// unreadable.
constexpr uint8_t kMethodRunIndexDiff = 1;
constexpr uint8_t kMethodJpeg = 2;
constexpr int kJpegQuality = 90;

// Op tags: two-bit tags in the high bits, two full-byte tags for literal pixels.
constexpr uint8_t kOpIndex = 0x00, kOpDiff = 0x40, kOpLuma = 0x80, kOpRun = 0xC0;
constexpr uint8_t kOpBGR = 0xFE, kOpBGRA = 0xFF;
// A run of n pixels is stored as n-1 in six bits. Capping runs at 62 keeps run tags within
// 0xC0–0xFD, leaving 0xFE and 0xFF for the literal tags.
constexpr int kMaxRun = 62;

[[noreturn]] void Invalid() {
  throw EInvalidGraphic("Invalid thumbnail");
}

// Pixels in the bitmap's byte order: blue, green, red, alpha.
struct Px {
  // The field order matches the scanline's bytes, so memcpy of 3 or 4 bytes moves a pixel either
  // way. The default is opaque black, and both coders start from it.
  uint8_t b = 0, g = 0, r = 0, a = 255;
  bool operator==(const Px&) const = default;
};

// Hashes a pixel into the 64-entry table; opaque black, for example, gives 255*11 = 2805, and 2805
// & 63 = 53.
inline unsigned Slot(Px p) {
  return (p.r * 3u + p.g * 5u + p.b * 7u + p.a * 11u) & 63;
}

// A change of alpha always costs a full literal. Differences wrap modulo 256 through int8_t, so
// 255 to 0 counts as +1. Example: from (10,10,10) to r 15, g 14, b 13, dr = 5 is too large for a
// diff op, but dg = 4, rg = 1 and bg = -1 give the luma bytes 0xA4 and 0x97.
void Put(std::vector<uint8_t>& out, Px p, Px prev) {
  if (p.a != prev.a) {
    out.insert(out.end(), {kOpBGRA, p.b, p.g, p.r, p.a});
    return;
  }
  const int db = static_cast<int8_t>(p.b - prev.b), dg = static_cast<int8_t>(p.g - prev.g),
            dr = static_cast<int8_t>(p.r - prev.r);
  if (db >= -2 && db <= 1 && dg >= -2 && dg <= 1 && dr >= -2 && dr <= 1) {
    out.push_back(static_cast<uint8_t>(kOpDiff | (dr + 2) << 4 | (dg + 2) << 2 | (db + 2)));
    return;
  }
  const int rg = dr - dg, bg = db - dg;
  if (dg >= -32 && dg <= 31 && rg >= -8 && rg <= 7 && bg >= -8 && bg <= 7) {
    out.push_back(static_cast<uint8_t>(kOpLuma | (dg + 32)));
    out.push_back(static_cast<uint8_t>((rg + 8) << 4 | (bg + 8)));
    return;
  }
  out.insert(out.end(), {kOpBGR, p.b, p.g, p.r});
}

// Equal pixels extend a run, which is flushed at 62 pixels or when the colour changes. Any other
// pixel is emitted as its table slot on a hit, or stored and coded by Put on a miss. The decoder
// rewrites the slot after every op, but on a hit it already holds that pixel, so both tables stay
// equal.
std::vector<uint8_t> EncodePixels(const TBitmap& bm, bool alpha) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(bm.Width()) * bm.Height() * 2);
  Px index[64] = {};
  Px prev;
  int run = 0;
  const int step = alpha ? 4 : 3;
  for (int y = 0; y < bm.Height(); ++y) {
    const uint8_t* s = bm.ScanLine(y);
    for (int x = 0; x < bm.Width(); ++x, s += step) {
      // Without alpha, every pixel gets 255, which matches the starting pixel's alpha, so no BGRA
      // op is ever written.
      const Px p{s[0], s[1], s[2], alpha ? s[3] : uint8_t{255}};
      if (p == prev) {
        if (++run == kMaxRun) {
          out.push_back(static_cast<uint8_t>(kOpRun | (run - 1)));
          run = 0;
        }
        continue;
      }
      if (run > 0) {
        out.push_back(static_cast<uint8_t>(kOpRun | (run - 1)));
        run = 0;
      }
      const unsigned slot = Slot(p);
      if (index[slot] == p) {
        out.push_back(static_cast<uint8_t>(kOpIndex | slot));
      } else {
        index[slot] = p;
        Put(out, p, prev);
      }
      prev = p;
    }
  }
  // Flushes a run still open at the last pixel.
  if (run > 0) out.push_back(static_cast<uint8_t>(kOpRun | (run - 1)));
  return out;
}

// Decodes exactly count pixels of step bytes each into dst; the payload must end with them.
void DecodePixels(ByteReader& r, uint8_t* dst, size_t count, int step) {
  // Value-initialising Px gives opaque black in every slot, the same start state as EncodePixels.
  // Without that, the first ops would decode to other colours.
  Px index[64] = {};
  Px p;
  size_t i = 0;
  while (i < count) {
    const uint8_t tag = r.U8();
    // The literal tags are tested first because their top bits would otherwise read as a run.
    if (tag == kOpBGR) {
      const auto b = r.Bytes(3);
      p.b = b[0], p.g = b[1], p.r = b[2];
    } else if (tag == kOpBGRA) {
      // A 3-channel blob cannot carry alpha.
      if (step != 4) Invalid();
      const auto b = r.Bytes(4);
      p = {b[0], b[1], b[2], b[3]};
    } else if ((tag & 0xC0) == kOpIndex) {
      p = index[tag & 63];
    } else if ((tag & 0xC0) == kOpDiff) {
      // uint8_t arithmetic wraps, undoing the int8_t differences taken in Put.
      p.r = static_cast<uint8_t>(p.r + ((tag >> 4 & 3) - 2));
      p.g = static_cast<uint8_t>(p.g + ((tag >> 2 & 3) - 2));
      p.b = static_cast<uint8_t>(p.b + ((tag & 3) - 2));
    } else if ((tag & 0xC0) == kOpLuma) {
      const uint8_t second = r.U8();
      const int dg = (tag & 63) - 32;
      p.g = static_cast<uint8_t>(p.g + dg);
      p.r = static_cast<uint8_t>(p.r + dg + ((second >> 4) - 8));
      p.b = static_cast<uint8_t>(p.b + dg + ((second & 15) - 8));
    } else {  // a run repeats the previous pixel
      const size_t run = (tag & 63) + 1u;
      // A run that would pass count is refused, so dst never writes beyond the count * step bytes
      // it was given.
      if (run > count - i) Invalid();
      for (size_t k = 0; k < run; ++k, ++i, dst += step) std::memcpy(dst, &p, step);
      continue;
    }
    // Runs skip this update because the pixel they repeat is already in the table.
    index[Slot(p)] = p;
    std::memcpy(dst, &p, step);
    dst += step;
    ++i;
  }
  // Trailing bytes are refused, so a blob decodes to exactly one picture.
  if (!r.AtEnd()) Invalid();
}

// A JPEG payload must describe exactly the picture the header announced.
TBitmap DecodeJpeg(std::span<const uint8_t> payload, int width, int height) {
  TMemoryStream stream(std::vector<uint8_t>(payload.begin(), payload.end()));
  TJPEGGraphic jpeg;
  try {
    // The JPEG header is checked before the full decode, so a payload of the wrong size is refused
    // before its pixels are allocated.
    if (!jpeg.ReadProperties(stream, 0) || jpeg.Properties().Width != width ||
        jpeg.Properties().Height != height)
      Invalid();
    stream.SetPosition(0);
    jpeg.LoadFromStream(stream);
  } catch (const std::runtime_error&) {
    Invalid();
  }
  // The size is checked again, this time from what the load produced rather than from the header.
  if (jpeg.Width() != width || jpeg.Height() != height) Invalid();
  jpeg.SetPixelFormat(TPixelFormat::pf24bit);
  // The pixels are taken, not copied: a reopened folder decodes a thousand of these.
  return TBitmap(static_cast<TBitmap&&>(jpeg));
}

}  // namespace

// Alpha forces lossless, since the JPEG path stores 24-bit pixels only. Pixel formats other than
// 24 and 32-bit are converted on a copy, leaving the caller's bitmap untouched.
std::vector<uint8_t> EncodeThumb(const TBitmap& bitmap, bool lossless) {
  if (bitmap.Empty() || bitmap.Width() > kMaxThumbSide || bitmap.Height() > kMaxThumbSide)
    Invalid();
  const bool alpha = bitmap.PixelFormat() == TPixelFormat::pf32bit;
  lossless = lossless || alpha;
  std::vector<uint8_t> payload;
  if (lossless && (alpha || bitmap.PixelFormat() == TPixelFormat::pf24bit)) {
    payload = EncodePixels(bitmap, alpha);
  } else if (lossless) {
    TBitmap copy(bitmap);
    copy.SetPixelFormat(TPixelFormat::pf24bit);
    payload = EncodePixels(copy, false);
  } else {
    TMemoryStream jpeg;
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit) {
      SaveJpeg(bitmap, jpeg, kJpegQuality);
    } else {
      TBitmap copy(bitmap);
      copy.SetPixelFormat(TPixelFormat::pf24bit);
      SaveJpeg(copy, jpeg, kJpegQuality);
    }
    payload = jpeg.Data();
  }
  std::vector<uint8_t> blob(kMagic, kMagic + 4);
  // Sizes and length are written byte by byte in little-endian order, independent of the host's
  // byte order.
  const auto w = static_cast<uint16_t>(bitmap.Width()), h = static_cast<uint16_t>(bitmap.Height());
  const auto n = static_cast<uint32_t>(payload.size());
  blob.insert(
      blob.end(),
      {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(h),
       static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(alpha ? 4 : 3),
       lossless ? kMethodRunIndexDiff : kMethodJpeg, static_cast<uint8_t>(n),
       static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)});
  blob.insert(blob.end(), payload.begin(), payload.end());
  return blob;
}

TBitmap DecodeThumb(std::span<const uint8_t> blob) {
  // The reader is given Invalid as its failure action.
  ByteReader r(blob, [] { Invalid(); });
  if (std::memcmp(r.Bytes(4).data(), kMagic, 4) != 0) Invalid();
  const int width = r.U16LE(), height = r.U16LE();
  const int channels = r.U8();
  const int method = r.U8();
  const uint32_t length = r.U32LE();
  if (width < 1 || height < 1 || width > kMaxThumbSide || height > kMaxThumbSide) Invalid();
  if (channels != 3 && channels != 4) Invalid();
  // The length must cover exactly the rest of the blob.
  if (length != r.Remaining()) Invalid();
  // Only a 3-channel JPEG is accepted; any other pairing of method and channels reaches the check
  // below.
  if (method == kMethodJpeg && channels == 3) return DecodeJpeg(r.Bytes(length), width, height);
  if (method != kMethodRunIndexDiff) Invalid();
  // Every op yields at most 62 pixels, so a payload too short for the picture is refused
  // before anything is allocated.
  const size_t count = static_cast<size_t>(width) * height;
  // For example, 100 x 100 = 10000 pixels need at least 162 bytes of payload, since 161 * 62 =
  // 9982.
  if (count > size_t{length} * kMaxRun) Invalid();

  std::vector<uint8_t> pixels(count * channels);
  ByteReader payload(r.Bytes(length), [] { Invalid(); });
  DecodePixels(payload, pixels.data(), count, channels);

  TBitmap bitmap;
  bitmap.SetPixelFormat(channels == 4 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  const size_t row = static_cast<size_t>(width) * channels;
  // Each row is reached through ScanLine, so nothing assumes the bitmap's rows follow one another
  // in memory.
  for (int y = 0; y < height; ++y) std::memcpy(bitmap.ScanLine(y), pixels.data() + y * row, row);
  return bitmap;
}

}  // namespace pixolet
