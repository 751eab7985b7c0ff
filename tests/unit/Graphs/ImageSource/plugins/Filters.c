/* A plug-in found only under the decorated names (its functions have other plain names), whose
 * load filter names JP2 twice and J2K once. */
#include "ImagePlugin.h"

static char loadFilter[] = "JPEG 2000 (*.JP2)|*.JP2;*.J2K";

IMAGE_PLUGIN_EXPORT int OnlyLibLoadImage(char* fileName, char* extension, TImageContainer* image) {
  (void)fileName;
  (void)extension;
  (void)image;
  return IMAGE_BAD_DATA;
}

IMAGE_PLUGIN_EXPORT int OnlyLibSaveImage(char* fileName, char* extension, TImageContainer* image) {
  (void)fileName;
  (void)extension;
  (void)image;
  return IMAGE_BAD_DATA;
}

IMAGE_PLUGIN_EXPORT int OnlyLibFreeImage(TImageContainer* image) {
  (void)image;
  return IMAGE_OK;
}

IMAGE_PLUGIN_EXPORT char* OnlyLibGetLoadFilter(void) {
  return loadFilter;
}
