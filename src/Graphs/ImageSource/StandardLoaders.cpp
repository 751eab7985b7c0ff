#include "Graphs/ImageSource/StandardLoaders.h"

#include "Graphs/ImageSource/BMPLoader.h"
#include "Graphs/ImageSource/ImageDLL.h"
#include "Graphs/ImageSource/JPEGLoader.h"
#include "Graphs/ImageSource/PNGLoader.h"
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
  // @loaders-objects (loader objects above this line)

  TBitmapLoaders& list = BitmapLoaders();
  // The order decides which loader serves an extension: keep it.
  // @loaders-plugins (the plug-in loader is added first, here)
  list.Add(&ImageDLLLoader());
  // @loaders-ico
  list.Add(&jpeg);
  list.Add(&png);
  // @loaders-png
  // @loaders-hips
  list.Add(&bmp);
  // @loaders-pcx

  TPicture::RegisterFileFormat(
      "PNG", "PNG image", [] { return std::make_unique<loaders::TPNGGraphic>(); }, &png);
  // @loaders-picture-formats (picture-class registrations above this line)
}

}  // namespace pixolet
