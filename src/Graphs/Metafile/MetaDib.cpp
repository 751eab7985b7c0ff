#include "Graphs/Metafile/MetaDib.h"

#include <cstring>
#include <exception>
#include <vector>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/QImageView.h"

namespace pixolet::metafile {

namespace {

// Larger bitmaps inside a metafile are not drawn; compressed ones are also bounded by their data.

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

MetaDib Decode(std::span<const uint8_t> file) {
  MetaDib out;
  try {
    const TBmpInfo info = ReadBmpInfo(file);
    const int64_t pixels = int64_t{info.Width} * info.Height;
    if (pixels <= 0 || pixels > kMaxMetafileDibPixels) return out;
    if ((info.Compression == 1 || info.Compression == 2) &&
        pixels > static_cast<int64_t>(file.size()) * 256)
      return out;
    TBitmap bitmap;
    DecodeBmpPixels(file, info, bitmap);
    if (bitmap.PixelFormat() == TPixelFormat::pf32bit) {
      // GDI draws the fourth byte of a 32-bit DIB as nothing: the image is opaque.
      out.image = QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(),
                         QImage::Format_RGB32)
                      .copy();
    } else {
      out.image = QImageView(std::as_const(bitmap)).convertToFormat(QImage::Format_RGB32);
    }
    out.topDown = info.TopDown;
  } catch (const std::exception&) {
    out.image = QImage();
  }
  return out;
}

}  // namespace

MetaDib DecodeDib(std::span<const uint8_t> info, std::span<const uint8_t> bits) {
  // A file header in front tells the bitmap reader where the bits begin.
  std::vector<uint8_t> file(14 + info.size() + bits.size());
  file[0] = 'B';
  file[1] = 'M';
  PutU32(file, 2, static_cast<uint32_t>(file.size()));
  PutU32(file, 10, static_cast<uint32_t>(14 + info.size()));
  if (!info.empty()) std::memcpy(file.data() + 14, info.data(), info.size());
  if (!bits.empty()) std::memcpy(file.data() + 14 + info.size(), bits.data(), bits.size());
  return Decode(file);
}

MetaDib DecodePackedDib(std::span<const uint8_t> dib) {
  if (dib.size() >= 2 && dib[0] == 'B' && dib[1] == 'M') return {};  // not a packed DIB
  return Decode(dib);
}

QRectF SourceRect(const MetaDib& dib, double x, double y, double width, double height) {
  if (dib.topDown) return {x, y, width, height};
  return {x, dib.image.height() - y - height, width, height};
}

}  // namespace pixolet::metafile
