#pragma once
// A whole metafile drawn onto a new white picture. The reader draws the metafile's frame onto
// the whole picture; another frame rectangle zooms or pans (drawing outside the picture is
// lost). Never throws; a null image when the picture cannot be allocated.

#include <QImage>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <span>

#include "Graphs/Metafile/MetaHeader.h"

namespace pixolet::metafile {

// frame: where the metafile's frame lands, in picture pixels (a WMF's window as the header
// gives it, an EMF's frame). size is bounded by the caller.
QImage RenderMetafile(std::span<const uint8_t> data, const MetafileHeader& header, QSize size,
                      const QRectF& frame);

}  // namespace pixolet::metafile
