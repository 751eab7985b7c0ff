/*
 * Reads Windows and enhanced metafiles by parsing their header, then replaying their records
 * through a MetaDevice onto a white RGB32 QImage. That image is copied into a 24-bit BGR bitmap.
 * ReadProperties reports only the header's size. LoadFromStream repeats the header read, rejects
 * oversized pictures, then renders and converts. RegisterMetafileReader registers the factory for
 * .wmf and .emf, with an optional hook that runs before each reader is created.
 */
#include "Graphs/FormatWMF.h"

#include <QImage>
#include <exception>
#include <vector>

#include "Graphs/GraphicRegistry.h"
#include "Graphs/Metafile/MetaDevice.h"
#include "Graphs/Metafile/MetaHeader.h"
#include "Graphs/Metafile/MetaPlayers.h"

namespace pixolet {

namespace {

using namespace metafile;

// QPainter's raster engine works in 16-bit-safe coordinates only below this side.
constexpr int kMaxSide = 32767;

QImage Render(std::span<const uint8_t> data, const MetafileHeader& h) {
  QImage picture(h.width, h.height, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  picture.fill(Qt::white);
  if (h.kind == MetafileKind::Emf) {
    // The frame (reference-device pixels) fills the picture.
    const double sx = h.width / h.frame.width(), sy = h.height / h.frame.height();
    const QTransform toPicture(sx, 0, 0, sy, -h.frame.left() * sx, -h.frame.top() * sy);
    MetaDevice device(picture, toPicture, h.pixelsPerMm);
    PlayEmf(data, h, device);
  } else {
    // A WMF has no frame, so the device has an identity transform and screen-resolution pixels per
    // millimetre (25.4 mm per inch). The header's window is mapped onto the whole picture.
    MetaDevice device(picture, QTransform(), QPointF(kScreenDpi / 25.4, kScreenDpi / 25.4));
    device.SetWmfViewport(QRectF(0, 0, h.width, h.height));
    device.SetWindowOrg(h.window.topLeft());
    device.SetWindowExt(QPointF(h.window.width(), h.window.height()));
    PlayWmf(data, h, device);
  }
  return picture;
}

// Set by RegisterMetafileReader; when null, no hook runs.
void (*gBeforeCreate)() = nullptr;

std::unique_ptr<TCommonGraphic> MakeMetafileReader() {
  if (gBeforeCreate) gBeforeCreate();
  return std::make_unique<TWMFGraphic>();
}

}  // namespace

bool TWMFGraphic::ReadProperties(TStream& stream, int imageIndex) {
  TCommonGraphic::ReadProperties(stream, imageIndex);
  std::vector<uint8_t> holder;
  const auto header = ReadMetafileHeader(StreamBytes(stream, holder));
  if (!header) return false;
  properties_.Width = header->width;
  properties_.Height = header->height;
  properties_.ColorScheme = csUnknown;
  properties_.BitsPerPixel = 250;
  properties_.Compression = ctNone;
  return true;
}

void TWMFGraphic::LoadFromStream(TStream& stream) {
  // Emptied first so that every early return below leaves an empty picture.
  SetSize(0, 0);
  try {
    const int64_t start = stream.Position();
    const bool usable = ReadProperties(stream, 0);
    // The stream is rewound to where it was, so the header is read again from the same bytes
    // ReadProperties saw.
    stream.SetPosition(start);
    std::vector<uint8_t> holder;
    const auto data = StreamBytes(stream, holder);
    const auto header = ReadMetafileHeader(data);
    // A side over kMaxSide or a pixel count over kMaxBitmapPixels leaves an empty picture rather
    // than throwing.
    if (!usable || !header || header->width > kMaxSide || header->height > kMaxSide ||
        int64_t{header->width} * header->height > kMaxBitmapPixels)
      return;
    const QImage picture = Render(data, *header);
    // QImage is null when its pixels could not be allocated.
    if (picture.isNull()) return;
    colorManager_.SetSourceBitsPerSample(8);
    colorManager_.SetSourceSamplesPerPixel(3);
    colorManager_.SetSourceColorScheme(csBGR);
    colorManager_.SetSourceOptions(0);
    colorManager_.SetTargetFromSource();
    PrepareBitmap(picture.width(), picture.height());
    // Each 32-bit pixel is written as three bytes in blue, green, red order, matching the csBGR
    // source set above.
    for (int y = 0; y < picture.height(); ++y) {
      const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      uint8_t* out = ScanLine(y);
      for (int x = 0; x < picture.width(); ++x, out += 3) {
        out[0] = static_cast<uint8_t>(qBlue(in[x]));
        out[1] = static_cast<uint8_t>(qGreen(in[x]));
        out[2] = static_cast<uint8_t>(qRed(in[x]));
      }
    }
  } catch (const std::exception&) {
    SetSize(0, 0);  // a metafile that fails to load leaves an empty picture
  }
}

void RegisterMetafileReader(void (*beforeCreate)()) {
  gBeforeCreate = beforeCreate;
  RegisterReader(".wmf .emf", MakeMetafileReader);
}

}  // namespace pixolet
