/*
 * Allocates a white RGB32 picture of the requested size and plays the metafile's records into a
 * MetaDevice bound to it. For an EMF the device gets a transform that maps the header's frame onto
 * the requested frame. For a WMF it gets an identity transform, screen-resolution pixels per
 * millimetre and a viewport of the frame, with the window taken from the header, so the device's
 * window-to-viewport mapping does the fitting. Both paths hand back the same picture.
 */
#include "Graphs/Metafile/MetaRender.h"

#include "Graphs/Metafile/MetaDevice.h"
#include "Graphs/Metafile/MetaPlayers.h"

namespace pixolet::metafile {

QImage RenderMetafile(std::span<const uint8_t> data, const MetafileHeader& h, QSize size,
                      const QRectF& frame) {
  QImage picture(size, QImage::Format_RGB32);
  if (picture.isNull() || frame.isEmpty()) return QImage();
  picture.fill(Qt::white);
  if (h.kind == MetafileKind::Emf) {
    // The frame is in reference-device pixels.
    const double sx = frame.width() / h.frame.width(), sy = frame.height() / h.frame.height();
    const QTransform toPicture(sx, 0, 0, sy, frame.left() - h.frame.left() * sx,
                               frame.top() - h.frame.top() * sy);
    MetaDevice device(picture, toPicture, h.pixelsPerMm);
    PlayEmf(data, h, device);
  } else {
    MetaDevice device(picture, QTransform(), QPointF(kScreenDpi / 25.4, kScreenDpi / 25.4));
    device.SetWmfViewport(frame);
    device.SetWindowOrg(h.window.topLeft());
    device.SetWindowExt(QPointF(h.window.width(), h.window.height()));
    PlayWmf(data, h, device);
  }
  return picture;
}

}  // namespace pixolet::metafile
