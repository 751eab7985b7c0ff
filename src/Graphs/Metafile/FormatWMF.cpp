/*
 * Reads Windows metafiles into TCommonGraphic's bitmap. ReadProperties takes the size from the
 * metafile header. LoadFromStream renders the records with RenderMetafile into a Qt image, then
 * copies its pixels as 24-bit BGR rows. Failures are kept as text in failure_ instead of being
 * thrown. The reader is registered for both extensions through a factory that can run a hook
 * first.
 */
#include "Graphs/Metafile/FormatWMF.h"

#include <QImage>
#include <exception>
#include <vector>

#include "Graphs/GraphicRegistry.h"
#include "Graphs/Metafile/MetaHeader.h"
#include "Graphs/Metafile/MetaRender.h"
#include "platform/graphics/GraphicErrors.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

using namespace metafile;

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
  SetSize(0, 0);
  failure_.clear();
  try {
    // ReadProperties consumes the stream, so the start is remembered and restored before the bytes
    // are read again for rendering.
    const int64_t start = stream.Position();
    const bool usable = ReadProperties(stream, 0);
    stream.SetPosition(start);
    std::vector<uint8_t> holder;
    const auto data = StreamBytes(stream, holder);
    const auto header = ReadMetafileHeader(data);
    if (!usable || !header) {
      // The message names EMF only when the file name ends in .emf, whatever the bytes contain.
      failure_ = InvalidImageText(LowerExt(fileName_.string()) == ".emf" ? "EMF" : "WMF");
      return;
    }
    const QImage picture = RenderMetafile(data, *header, QSize(header->width, header->height),
                                          QRectF(0, 0, header->width, header->height));
    if (picture.isNull()) {
      failure_ = "Out of system resources";
      return;
    }
    colorManager_.SetSourceBitsPerSample(8);
    colorManager_.SetSourceSamplesPerPixel(3);
    colorManager_.SetSourceColorScheme(csBGR);
    colorManager_.SetSourceOptions(0);
    colorManager_.SetTargetFromSource();
    PrepareBitmap(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y) {
      // Each pixel is read as one 32-bit QRgb and written as blue, green, red, matching the BGR
      // source scheme set above.
      const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      uint8_t* out = ScanLine(y);
      for (int x = 0; x < picture.width(); ++x, out += 3) {
        out[0] = static_cast<uint8_t>(qBlue(in[x]));
        out[1] = static_cast<uint8_t>(qGreen(in[x]));
        out[2] = static_cast<uint8_t>(qRed(in[x]));
      }
    }
  } catch (const std::exception& e) {
    SetSize(0, 0);  // a metafile that fails to load leaves an empty picture
    failure_ = e.what();
  }
}

void RegisterMetafileReader(void (*beforeCreate)()) {
  gBeforeCreate = beforeCreate;
  RegisterReader(".wmf .emf", MakeMetafileReader);
}

}  // namespace pixolet
