#pragma once
// Loading a file for the image views, by its lower-cased extension:
// - ".gif": every frame into the caller's TGifImage; several frames make an animation (the view
//   plays it), one frame is shown like any still picture;
// - ".jpg": decoded at the smallest JPEG scale that still exceeds the fitted size;
// - with the loader framework (the zooming view): ".wbmp", the plug-in and HIPS formats
//   (".jp2", ".jpc", ".pnm", ".ras", ".hips"), and ".dcom" through the DICOM reader;
// - everything else through the reader registry.
// The picture is then fitted to the client (FitToView) or copied, and made 24-bit.
//
// Errors: GIF, JPEG, DICOM and registry failures are logged and give an empty picture; the
// framework formats throw the loader's error (for instance "Unsupported file format"), after
// emptying the picture. DICOM messages are returned for the view to show. Any thread.

#include <string>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace pixolet {

class TGifImage;

struct TViewPictureRequest {
  std::string Path;
  int ClientWidth = 0;
  int ClientHeight = 0;
  bool ShrinkIfLarger = false;
  bool StretchIfSmaller = false;
  bool LoaderFramework = false;  // the zooming view's extra paths
};

struct TViewPictureResult {
  bool Animation = false;  // a GIF of several frames, left in the TGifImage
  bool Fitted = false;     // the animation's or the picture's fit
  int Width = 0;           // the animation's shown size
  int Height = 0;
  std::vector<std::string> Messages;  // DICOM messages, in order
  // The still picture's own size before fitting (0 when nothing was decoded), and whether its
  // path fits at all (wireless bitmaps are always shown as they are).
  int NaturalWidth = 0;
  int NaturalHeight = 0;
  bool Fittable = false;
};

TViewPictureResult LoadViewPicture(const TViewPictureRequest& request, TGifImage& gif,
                                   TBitmap& picture);

// Fits or copies a decoded picture into the shown one (24-bit): a fitted picture is
// stretch-drawn (area-averaged, or bilinear when enlarging) into the fitted size.
bool FitOrCopy(const TBitmap& source, const TViewPictureRequest& request, TBitmap& picture);

// The same file decoded again with more pixels than a fitted load kept, for the zooming view's
// scales and area zoom: ".jpg" at the smallest JPEG scale still wider or taller than the box
// (up to full size), every other path at full size; 24-bit. A file that no longer decodes
// throws or gives an empty picture. Any thread.
TBitmap LoadDetailPicture(const std::string& path, bool loaderFramework, int boxWidth,
                          int boxHeight);

}  // namespace pixolet
