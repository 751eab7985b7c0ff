#pragma once
// Device-independent bitmaps inside metafile records, decoded by the bitmap file reader into an
// opaque 32-bit image with top-down rows. Anything unreadable, or larger than the data can
// describe, gives a null image. Never throws.

#include <QImage>
#include <cstdint>
#include <span>

namespace pixolet::metafile {

struct MetaDib {
  QImage image;          // Format_RGB32; null when unreadable
  bool topDown = false;  // rows were stored top-down (source rectangles count from the top)
};

// A BITMAPINFO (header and colour table) and its bits, from separate places (EMF records).
MetaDib DecodeDib(std::span<const uint8_t> info, std::span<const uint8_t> bits);
// A packed DIB: the BITMAPINFO directly followed by the bits (WMF records).
MetaDib DecodePackedDib(std::span<const uint8_t> dib);

// Where a source rectangle given as GDI counts it (from the bottom for bottom-up DIBs) lies in
// the top-down image.
QRectF SourceRect(const MetaDib& dib, double x, double y, double width, double height);

}  // namespace pixolet::metafile
