#include "Graphs/ImageSource/StandardLoaders.h"

#include "Graphs/ImageSource/BMPLoader.h"
#include "Graphs/ImageSource/HIPSLoader.h"
#include "Graphs/ImageSource/ICOLoader.h"
#include "Graphs/ImageSource/ImageDLL.h"
#include "Graphs/ImageSource/JPEGLoader.h"
#include "Graphs/ImageSource/PCXLoader.h"
#include "Graphs/ImageSource/PNGLoader.h"
#include "Graphs/ImageSource/WBMPImage.h"
#include "platform/graphics/Picture.h"
// @loaders-include (helpers add their loader headers above this line)

namespace pixolet {

void RegisterStandardLoaders() {
  static bool done = false;
  if (done) return;
  done = true;
  static TBMPLoader bmp;
  static TJPEGLoader jpeg;
  static TPNGLoader png;
  static TICOLoader ico;
  static THIPSLoader hips;
  static TPCXLoader pcx;
  // @loaders-objects (loader objects above this line)

  TBitmapLoaders& list = BitmapLoaders();
  // The order decides which loader serves an extension: keep it.
  // @loaders-plugins (the plug-in loader is added first, here)
  list.Add(&ImageDLLLoader());
  // @loaders-ico
  list.Add(&ico);
  list.Add(&jpeg);
  list.Add(&png);
  // @loaders-png
  // @loaders-hips
  list.Add(&hips);
  list.Add(&bmp);
  // @loaders-pcx
  list.Add(&pcx);

  TPicture::RegisterFileFormat(
      "PNG", "PNG image", [] { return std::make_unique<loaders::TPNGGraphic>(); }, &png);
  for (const char* ext : {"HIP", "HIPS"})
    TPicture::RegisterFileFormat(
        ext, "HIPS image", [] { return std::make_unique<loaders::THIPSGraphic>(); }, &hips);
  TPicture::RegisterFileFormat(
      "PCX", "PCX image", [] { return std::make_unique<loaders::TPCXGraphic>(); }, &pcx);
  RegisterWBMPFormat();
  // @loaders-picture-formats (picture-class registrations above this line)
}

}  // namespace pixolet
