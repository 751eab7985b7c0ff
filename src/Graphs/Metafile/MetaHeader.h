#pragma once
// The headers of Windows metafiles: placeable WMF (key 0x9AC6CDD7, bounding box, units per
// inch), plain WMF and EMF (EMR_HEADER), and the picture size they give at the screen's 96
// pixels per inch. Bounds-checked; never throws.
//
// A header of a few bytes can ask for any size, so the picture is bounded: a size over
// kMaxMetafilePixels is drawn smaller, keeping its proportions (a vector drawing loses nothing
// that a screen could show), and one beyond kMaxRealSide a side or kMaxRealPixels is no
// drawing at all and refused.

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/graphics/DecodeLimits.h"

namespace pixolet::metafile {

inline constexpr double kScreenDpi = 96;
inline constexpr double kMaxRealSide = 32767;  // QPainter's raster engine is exact below it
inline constexpr double kMaxRealPixels = double(int64_t{1} << 28);

enum class MetafileKind { PlaceableWmf, Wmf, Emf };

struct MetafileHeader {
  MetafileKind kind = MetafileKind::Wmf;
  int width = 0, height = 0;  // picture pixels, within kMaxMetafilePixels
  size_t firstRecord = 0;     // offset of the first record after the header(s)
  // WMF: the window the picture shows until the records set one (logical units).
  QRectF window;
  // EMF: the picture frame in reference-device pixels, and that device's pixels per mm.
  QRectF frame;
  QPointF pixelsPerMm;
};

// Nothing when the bytes do not begin with a metafile header, or its size is refused.
std::optional<MetafileHeader> ReadMetafileHeader(std::span<const uint8_t> data);

}  // namespace pixolet::metafile
