/*
 * Builds a QImage for a TBitmap by mapping its pixel format onto a Qt format and pointing the
 * image at the bitmap's first row with its row stride. Indexed formats take the bitmap's palette
 * as their colour table. The 4-bit format has no Qt counterpart, so its rows are unpacked into a
 * new 8-bit indexed image instead.
 */
#include "platform/graphics/QImageView.h"

namespace pixolet {

namespace {

QList<QRgb> ColorTable(const TBitmap& b) {
  QList<QRgb> table;
  for (const TRGBQuad& c : b.Palette()) table.push_back(qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
  return table;
}

// pfDevice is treated as 24-bit BGR and pfCustom as 32-bit ARGB; pf4bit gives Format_Invalid,
// which ViewOf takes as the signal to widen.
QImage::Format FormatOf(TPixelFormat pf) {
  switch (pf) {
    case TPixelFormat::pf1bit:
      return QImage::Format_Mono;
    case TPixelFormat::pf8bit:
      return QImage::Format_Indexed8;
    case TPixelFormat::pf15bit:
      return QImage::Format_RGB555;
    case TPixelFormat::pf16bit:
      return QImage::Format_RGB16;
    case TPixelFormat::pf24bit:
    case TPixelFormat::pfDevice:
      return QImage::Format_BGR888;
    case TPixelFormat::pf32bit:
    case TPixelFormat::pfCustom:
      return QImage::Format_ARGB32;
    case TPixelFormat::pf4bit:
      break;
  }
  return QImage::Format_Invalid;
}

template <typename Bits>
QImage ViewOf(const TBitmap& bitmap, Bits* firstRow) {
  if (bitmap.Empty()) return {};
  const QImage::Format format = FormatOf(bitmap.PixelFormat());
  if (format == QImage::Format_Invalid) {
    QImage wide(bitmap.Width(), bitmap.Height(), QImage::Format_Indexed8);
    wide.setColorTable(ColorTable(bitmap));
    for (int y = 0; y < bitmap.Height(); ++y) {
      const uint8_t* src = bitmap.ScanLine(y);
      uchar* dst = wide.scanLine(y);
      // The high nibble holds the even pixel: byte 0xAB gives index 10 at x=0 and 11 at x=1.
      for (int x = 0; x < bitmap.Width(); ++x)
        dst[x] = (x & 1) ? src[x >> 1] & 15 : src[x >> 1] >> 4;
    }
    return wide;
  }
  // Over const bits Qt copies before any write; over mutable bits it writes into the bitmap.
  QImage view(firstRow, bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), format);
  if (format == QImage::Format_Mono || format == QImage::Format_Indexed8)
    view.setColorTable(ColorTable(bitmap));
  return view;
}

}  // namespace

QImage QImageView(TBitmap& bitmap) {
  return ViewOf(bitmap, bitmap.Empty() ? nullptr : bitmap.ScanLine(0));
}

QImage QImageView(const TBitmap& bitmap) {
  return ViewOf(bitmap, bitmap.Empty() ? nullptr : bitmap.ScanLine(0));
}

}  // namespace pixolet
