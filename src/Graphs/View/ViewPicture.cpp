/*
 * Decodes a file for the image views by its extension, leaving a 24-bit picture (fitted or copied)
 * and a result describing it. LoadViewPicture empties the picture and the GIF, then picks one
 * loader: the framework formats when requested, else GIF, JPEG, DICOM or the reader registry. Each
 * still-picture loader ends in FitDecoded or FitOrCopy, which fill the picture and its natural
 * size. Framework errors propagate after the picture is emptied; std::exception errors from the
 * other loaders are logged and leave an empty picture. LoadDetailPicture reuses this path with a
 * zero client and both fit flags off, except for JPEG.
 */
#include "Graphs/View/ViewPicture.h"

#include <exception>
#include <filesystem>

#include "Graphs/Dicom/DICOM.h"
#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/Gif/GifAnimation.h"
#include "Graphs/GraphicRegistry.h"
#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/WBMPImage.h"
#include "Graphs/View/ViewFit.h"
#include "platform/log/Log.h"
#include "platform/text/TextUtil.h"

namespace pixolet {

namespace {

bool IsFrameworkExtension(const std::string& ext) {
  return ext == ".jp2" || ext == ".jpc" || ext == ".pnm" || ext == ".ras" || ext == ".hips";
}

TViewFit FitOf(const TBitmap& source, const TViewPictureRequest& r) {
  return FitToView(source.Width(), source.Height(), r.ClientWidth, r.ClientHeight, r.ShrinkIfLarger,
                   r.StretchIfSmaller);
}

// Fits or copies a decoded picture and notes its own size.
void FitDecoded(const TBitmap& source, const TViewPictureRequest& r, TBitmap& picture,
                TViewPictureResult& result) {
  result.Fitted = FitOrCopy(source, r, picture);
  result.NaturalWidth = source.Width();
  result.NaturalHeight = source.Height();
  // Set for each decoded still picture; the wireless bitmap path leaves it false.
  result.Fittable = true;
}

void LoadGif(const TViewPictureRequest& r, TGifImage& gif, TBitmap& picture,
             TViewPictureResult& result) {
  gif.LoadFromFile(r.Path);
  const TViewFit fit = FitToView(gif.Width(), gif.Height(), r.ClientWidth, r.ClientHeight,
                                 r.ShrinkIfLarger, r.StretchIfSmaller);
  // Several frames: the picture stays empty and the result carries only the fit of the GIF's size,
  // while the frames stay in gif for the view to play.
  if (gif.FrameCount() > 1) {
    // Animation, then the fit's flag and size, and no messages.
    result = {true, fit.Fitted, fit.Width, fit.Height, {}};
    return;
  }
  TGifCanvas canvas;
  // One frame is drawn by a canvas and handled as a still picture; a GIF with no frames leaves the
  // picture empty and the result at its defaults.
  if (gif.FrameCount() == 1) FitDecoded(canvas.Show(gif, 0), r, picture, result);
}

void LoadJpeg(const TViewPictureRequest& r, TBitmap& picture, TViewPictureResult& result) {
  TJPEGGraphic jpeg;
  TFileStream stream(r.Path);
  int width = 0, height = 0;
  // Only the header is read first, so the fit is known before the pixels are decoded; a failed
  // read leaves 0 x 0.
  if (jpeg.ReadProperties(stream, 0)) {
    width = jpeg.Properties().Width;
    height = jpeg.Properties().Height;
  }
  const TViewFit fit =
      FitToView(width, height, r.ClientWidth, r.ClientHeight, r.ShrinkIfLarger, r.StretchIfSmaller);
  // When fitted, the decode is reduced toward the fitted box, and FitOrCopy below stretches it to
  // the exact fitted size.
  if (fit.Fitted)
    LoadJpegForBox(jpeg, stream, fit.Width, fit.Height);
  else
    jpeg.LoadFromStream(stream);
  result.Fitted = FitOrCopy(jpeg, r, picture);
  // The full image's size rather than the possibly reduced decode's, so it matches a later
  // full-size decode.
  result.NaturalWidth = jpeg.FullWidth();
  result.NaturalHeight = jpeg.FullHeight();
  result.Fittable = true;
}

void LoadDicom(const TViewPictureRequest& r, TBitmap& picture, TViewPictureResult& result) {
  TDicomPixels dicom = LoadDicomFile(r.Path);
  // Messages are passed back even when the file did not load.
  result.Messages = std::move(dicom.Messages);
  if (dicom.Loaded) FitDecoded(dicom.Bitmap, r, picture, result);
}

void LoadRegistry(const TViewPictureRequest& r, TBitmap& picture, TViewPictureResult& result) {
  auto reader = CreateReaderForFile(r.Path);
  // No reader for the extension: empty picture, result not fittable.
  if (!reader) return;
  reader->LoadFromFile(r.Path);
  FitDecoded(*reader, r, picture, result);
}

// The paths whose errors reach the caller.
void LoadFramework(const TViewPictureRequest& r, const std::string& ext, TBitmap& picture,
                   TViewPictureResult& result) {
  TBitmap decoded;
  // Reached only with LoaderFramework set.
  if (ext == ".wbmp") {
    TWBMPImage wbmp;
    wbmp.LoadFromFile(r.Path);
    wbmp.AssignTo(decoded);
    // Copied as it is, never fitted.
    picture.Assign(decoded);
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    // Fittable stays false, and Fitted stays false.
    result.NaturalWidth = picture.Width();
    result.NaturalHeight = picture.Height();
    return;
  }
  TLinearBitmap linear;
  linear.LoadFromFile(r.Path);
  linear.AssignToBitmap(decoded);
  FitDecoded(decoded, r, picture, result);
}

}  // namespace

bool FitOrCopy(const TBitmap& source, const TViewPictureRequest& request, TBitmap& picture) {
  const TViewFit fit = FitOf(source, request);
  if (!fit.Fitted) {
    picture.Assign(source);
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    return false;
  }
  TBitmap converted;
  const TBitmap* from = &source;
  // A non-24-bit source is converted into a temporary, so the caller's source stays untouched.
  if (source.PixelFormat() != TPixelFormat::pf24bit) {
    converted.Assign(source);
    converted.SetPixelFormat(TPixelFormat::pf24bit);
    from = &converted;
  }
  // Emptied before the format change, as Prepare does, then sized to the fit.
  picture.SetSize(0, 0);
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  picture.SetSize(fit.Width, fit.Height);
  from->StretchDraw(picture, {0, 0, fit.Width, fit.Height}, true);
  return true;
}

TViewPictureResult LoadViewPicture(const TViewPictureRequest& request, TGifImage& gif,
                                   TBitmap& picture) {
  TViewPictureResult result;
  // A previous picture and animation never outlive a new load, whatever the outcome.
  picture.SetSize(0, 0);
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  gif.Clear();
  const std::string ext = LowerExt(request.Path);
  // No path or no extension: an empty result and picture.
  if (request.Path.empty() || ext.empty()) return result;
  // ".wbmp" is tested apart because IsFrameworkExtension does not list it.
  if (request.LoaderFramework && (ext == ".wbmp" || IsFrameworkExtension(ext))) {
    try {
      LoadFramework(request, ext, picture, result);
    } catch (...) {
      picture.SetSize(0, 0);
      throw;
    }
    return result;
  }
  try {
    if (ext == ".gif")
      LoadGif(request, gif, picture, result);
    else if (ext == ".jpg")
      LoadJpeg(request, picture, result);
    else if (request.LoaderFramework && ext == ".dcom")
      LoadDicom(request, picture, result);
    else
      LoadRegistry(request, picture, result);
  } catch (const std::exception& e) {
    // Animation is cleared along with the GIF, so the caller plays nothing after a failure.
    LogLine("Cannot show " + request.Path + ": " + e.what());
    picture.SetSize(0, 0);
    gif.Clear();
    result.Animation = false;
  }
  return result;
}

TBitmap LoadDetailPicture(const std::string& path, bool loaderFramework, int boxWidth,
                          int boxHeight) {
  TBitmap picture;
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  if (LowerExt(path) == ".jpg") {
    TJPEGGraphic jpeg;
    TFileStream stream(path);
    // The decode scale follows the caller's box, not a client size.
    LoadJpegForBox(jpeg, stream, boxWidth, boxHeight);
    // The decoder's pixels are handed over, not copied.
    picture = std::move(static_cast<TBitmap&>(jpeg));
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    return picture;
  }
  // No fitting: the whole picture, through the path the load took.
  const TViewPictureRequest request{path, 0, 0, false, false, loaderFramework};
  TGifImage gif;
  const TViewPictureResult result = LoadViewPicture(request, gif, picture);
  // An animation has no single still picture, so an empty one is returned.
  if (result.Animation) picture.SetSize(0, 0);
  return picture;
}

}  // namespace pixolet
