// The Netpbm and Sun raster image plug-in (loading only): the five exports over PnmRasCodec.

#include "ImagePlugin.h"
#include "common/PluginPicture.h"
#include "pnmras/PnmRasCodec.h"

namespace {

char kLoadFilter[] =
    "PNM (*.pnm;*.pbm;*.pgm;*.ppm;*.pam)|*.pnm;*.pbm;*.pgm;*.ppm;*.pam|"
    "Sun raster (*.ras;*.sun;*.im1;*.im8;*.im24;*.im32)|*.ras;*.sun;*.im1;*.im8;*.im24;*.im32";
char kSaveFilter[] = "";

// Raw files are as large as their pixels; plain Netpbm text is a few times larger.
constexpr size_t kMaxFileBytes = size_t{1} << 30;

}  // namespace

extern "C" {

IMAGE_PLUGIN_EXPORT int LibLoadImage(char* fileName, char*, TImageContainer* image) {
  return pixolet::plugin::LoadFile(fileName, kMaxFileBytes, image,
                                   [](const uint8_t* data, size_t size, auto& picture) {
                                     pixolet::pnmras::Decode(data, size, {}, picture);
                                   });
}

// Nothing is saved: the save filter is empty, so Pixolet never asks.
IMAGE_PLUGIN_EXPORT int LibSaveImage(char*, char*, TImageContainer*) {
  return IMAGE_UNSUPPORTED_PIXELS;
}

IMAGE_PLUGIN_EXPORT int LibFreeImage(TImageContainer* image) {
  return pixolet::plugin::FreeContainer(image);
}

IMAGE_PLUGIN_EXPORT char* LibGetLoadFilter() {
  return kLoadFilter;
}
IMAGE_PLUGIN_EXPORT char* LibGetSaveFilter() {
  return kSaveFilter;
}

}  // extern "C"
