#pragma once
// The headers of Windows metafiles: placeable WMF (key 0x9AC6CDD7, bounding box, units per
// inch), plain WMF and EMF (EMR_HEADER), and the picture size they give at the screen's 96
// pixels per inch. Bounds-checked; never throws.

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <span>

namespace pixolet::metafile {

inline constexpr double kScreenDpi = 96;

enum class MetafileKind { PlaceableWmf, Wmf, Emf };

struct MetafileHeader {
  MetafileKind kind = MetafileKind::Wmf;
  int width = 0, height = 0;  // picture pixels
  size_t firstRecord = 0;     // offset of the first record after the header(s)
  // WMF: the window the picture shows until the records set one (logical units).
  QRectF window;
  // EMF: the picture frame in reference-device pixels, and that device's pixels per mm.
  QRectF frame;
  QPointF pixelsPerMm;
};

// Nothing when the bytes do not begin with a metafile header.
std::optional<MetafileHeader> ReadMetafileHeader(std::span<const uint8_t> data);

}  // namespace pixolet::metafile
