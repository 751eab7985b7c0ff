/* A plug-in the test drives: extension "rN" makes load and save return result N; any other
 * extension loads the picture the test set with TestScript (or saves into a record the test
 * reads). It counts the calls of LibFreeImage. */
#include <stdlib.h>
#include <string.h>

#include "ImagePlugin.h"

static char filter[] = "Scripted (*.scr)|*.scr;*.r1;*.r2;*.r3;*.r4;*.r5;*.r7";

/* The picture LibLoadImage hands back. Its pixels and palette point into this file's own buffers,
   which TestScript fills. */
static TImageContainer script;
static unsigned char pixels[4096];
static unsigned char palette[768];
static int freeCount;
static TImageContainer saved;
static unsigned char savedPixels[16];
static int optionsWereEmpty;

IMAGE_PLUGIN_EXPORT void TestScript(int width, int height, int pixelType, const unsigned char* data,
                                    size_t size, const unsigned char* colours) {
  script.Width = width;
  script.Height = height;
  script.PixelsPerLine = width;
  script.PixelType = pixelType;
  /* The data is clipped to the 4096-byte buffer; a size of 0 leaves Pixels NULL, and NULL colours
     leave Palette NULL. */
  if (size) memcpy(pixels, data, size < sizeof pixels ? size : sizeof pixels);
  script.Pixels = size ? pixels : NULL;
  if (colours) memcpy(palette, colours, sizeof palette);
  script.Palette = colours ? palette : NULL;
}

IMAGE_PLUGIN_EXPORT int TestFreeCount(void) {
  return freeCount;
}
IMAGE_PLUGIN_EXPORT int TestOptionsWereEmpty(void) {
  return optionsWereEmpty;
}
IMAGE_PLUGIN_EXPORT const TImageContainer* TestSaved(void) {
  return &saved;
}
IMAGE_PLUGIN_EXPORT const unsigned char* TestSavedPixels(void) {
  return savedPixels;
}

static int scriptedResult(const char* extension) {
  /* "r3" or "R3" gives 3 and "r12" gives 12. A lone "r" or any other extension gives IMAGE_OK. */
  if ((extension[0] == 'r' || extension[0] == 'R') && extension[1]) return atoi(extension + 1);
  return IMAGE_OK;
}

IMAGE_PLUGIN_EXPORT int LibLoadImage(char* fileName, char* extension, TImageContainer* image) {
  (void)fileName;
  int result = scriptedResult(extension);
  /* Records whether Options was present and empty; a NULL Options counts as not empty. */
  optionsWereEmpty = image->Options && image->Options[0] == 0;
  if (result == IMAGE_OK) {
    /* The caller's Options pointer is kept across the copy of script, which would otherwise
       replace it. */
    char* options = image->Options;
    *image = script;
    image->Options = options;
  }
  return result;
}

IMAGE_PLUGIN_EXPORT int LibSaveImage(char* fileName, char* extension, TImageContainer* image) {
  (void)fileName;
  int result = scriptedResult(extension);
  optionsWereEmpty = image->Options && image->Options[0] == 0;
  /* The record is taken even when the scripted result is a failure. */
  saved = *image;
  /* Bytes per pixel come from the plane bits of PixelType, and at most 16 bytes are kept. */
  size_t size = (size_t)image->Width * image->Height * (image->PixelType & IMAGE_PLANES_MASK);
  memcpy(savedPixels, image->Pixels, size < sizeof savedPixels ? size : sizeof savedPixels);
  return result;
}

IMAGE_PLUGIN_EXPORT int LibFreeImage(TImageContainer* image) {
  (void)image;
  /* The test compares this count with the number of frees it expects the host to make. */
  ++freeCount;
  return IMAGE_OK;
}

IMAGE_PLUGIN_EXPORT char* LibGetLoadFilter(void) {
  return filter;
}
IMAGE_PLUGIN_EXPORT char* LibGetSaveFilter(void) {
  return filter;
}
