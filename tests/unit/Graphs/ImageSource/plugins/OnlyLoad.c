/* A library that exports LibLoadImage alone: the scan must unload it. */
#include "ImagePlugin.h"

IMAGE_PLUGIN_EXPORT int LibLoadImage(char* fileName, char* extension, TImageContainer* image) {
  (void)fileName;
  (void)extension;
  (void)image;
  return IMAGE_OK;
}
