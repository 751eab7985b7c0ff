// The JPEG 2000 image plug-in: the five exports over Jp2Codec.

#include <cctype>
#include <string>

#include "ImagePlugin.h"
#include "common/PluginPicture.h"
#include "jp2/Jp2Codec.h"

using pixolet::plugin::PluginError;

namespace {

char kLoadFilter[] = "JPEG 2000 (*.jp2;*.jpc;*.j2k;*.j2c)|*.jp2;*.jpc;*.j2k;*.j2c";
char kSaveFilter[] = "JPEG 2000 (*.jp2)|*.jp2|JPEG 2000 codestream (*.jpc)|*.jpc;*.j2k;*.j2c";

// Files larger than this are not JPEG 2000 pictures we can hold anyway.
constexpr size_t kMaxFileBytes = size_t{1} << 30;

// A JP2 file for .jp2, a raw codestream for the other extensions.
bool WantsCodestream(const char* extension) {
  std::string upper = extension ? extension : "";
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper != "JP2";
}

}  // namespace

extern "C" {

IMAGE_PLUGIN_EXPORT int LibLoadImage(char* fileName, char*, TImageContainer* image) {
  return pixolet::plugin::LoadFile(fileName, kMaxFileBytes, image,
                                   [](const uint8_t* data, size_t size, auto& picture) {
                                     pixolet::jp2::Decode(data, size, {}, picture);
                                   });
}

IMAGE_PLUGIN_EXPORT int LibSaveImage(char* fileName, char* extension, TImageContainer* image) {
  try {
    pixolet::plugin::Picture picture;
    if (int result = pixolet::plugin::TakeOver(image, picture)) return result;
    const std::vector<uint8_t> bytes = pixolet::jp2::Encode(picture, WantsCodestream(extension));
    return pixolet::plugin::WriteWholeFile(fileName, bytes);
  } catch (const PluginError& e) {
    return e.code;
  } catch (...) {
    return IMAGE_BAD_DATA;
  }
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
