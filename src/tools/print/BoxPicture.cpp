/*
 * Loads one picture for a box. It finds a reader for the file, lets a JPEG decode at a reduced DCT
 * scale chosen from the fitted size, and then either keeps a picture that already fits or
 * resamples it to the fitted size. Fitted picks the thumbnail or the print fitting rule, and the
 * same rule chooses the scale and sizes the result.
 */
#include "tools/print/BoxPicture.h"

#include <exception>

#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/GraphicRegistry.h"
#include "Graphs/ImageOps/Resample.h"
#include "platform/graphics/Stream.h"
#include "tools/convert/ConvertImage.h"

namespace pixolet {

namespace {

TFittedSize Fitted(int width, int height, int boxWidth, int boxHeight, TBoxFit fit) {
  if (fit == TBoxFit::Thumbnail) return ThumbFitSize(width, height, boxWidth, boxHeight);
  return FitSize(width, height, boxWidth, boxHeight);
}

bool Inside(int width, int height, int boxWidth, int boxHeight) {
  return width <= boxWidth && height <= boxHeight;
}

}  // namespace

bool LoadBoxPicture(const std::string& file, int boxWidth, int boxHeight, int filter, TBoxFit fit,
                    TBoxPicture& result, int threads) {
  result = TBoxPicture();
  // A box with no area can hold nothing.
  if (boxWidth <= 0 || boxHeight <= 0) return false;
  std::unique_ptr<TCommonGraphic> reader = CreateReaderForFile(file);
  if (!reader) return false;
  reader->SetFileName(file);
  try {
    TFileStream stream(file);
    auto* jpeg = dynamic_cast<TJPEGGraphic*>(reader.get());
    // A reduced scale is set only when the header reads and the picture is larger than the box;
    // otherwise the JPEG decodes whole.
    if (jpeg && jpeg->ReadProperties(stream, 0)) {
      const TImageProperties& p = jpeg->Properties();
      if (!Inside(p.Width, p.Height, boxWidth, boxHeight)) {
        const TFittedSize size = Fitted(p.Width, p.Height, boxWidth, boxHeight, fit);
        jpeg->SetScale(
            static_cast<TJPEGGraphic::TScale>(ConvertJpegScale(p.Width, p.Height, size)));
      }
    }
    reader->LoadFromStream(stream);
    if (reader->Empty()) return false;
    // FullWidth and FullHeight give the picture's own size even after a reduced decode.
    result.Width = jpeg ? jpeg->FullWidth() : reader->Width();
    result.Height = jpeg ? jpeg->FullHeight() : reader->Height();
    if (Inside(result.Width, result.Height, boxWidth, boxHeight)) {
      // The reader is itself the bitmap, so the decoded pixels move out without a copy.
      result.Bitmap = std::move(static_cast<TBitmap&>(*reader));
      result.Bitmap.SetPixelFormat(TPixelFormat::pf24bit);
      return true;
    }
    // The fit is reckoned from the picture's own size, so a reduced decode gives the same size.
    const TFittedSize size = Fitted(result.Width, result.Height, boxWidth, boxHeight, fit);
    TResampleOptions options;
    options.Threads = threads;
    ResampleTo(size.Width, size.Height, filter, result.Bitmap, *reader, 0, options);
  } catch (const std::exception&) {
    result = TBoxPicture();
    return false;
  }
  // False when resampling left no pixels.
  return !result.Bitmap.Empty();
}

}  // namespace pixolet
