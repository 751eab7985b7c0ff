/* The interface of a Pixolet image plug-in: a shared object (.so) that Pixolet finds beside its
 * executable, in the "plugins" folder there, or in <prefix>/lib/pixolet/plugins, and opens with
 * dlopen. A plug-in exports five C functions; the first three are required (a library missing
 * one of them is unloaded), the two filter functions are optional (missing: empty filter).
 *
 *   int   LibLoadImage(char* fileName, char* extension, TImageContainer* image);
 *   int   LibSaveImage(char* fileName, char* extension, TImageContainer* image);
 *   int   LibFreeImage(TImageContainer* image);
 *   char* LibGetLoadFilter(void);
 *   char* LibGetSaveFilter(void);
 *
 * The extension is given without the dot, in the case of the file name. Filters are file-dialog
 * texts, "Description (*.abc)|*.abc;*.abd|...": every "*.ABC" they contain (any case) is an
 * extension the plug-in is asked about. After a successful LibLoadImage Pixolet copies the
 * picture and calls LibFreeImage on the same container exactly once.
 *
 * Calling convention: the original interface names the Windows "standard" convention; on
 * x86-64 Linux there is one C convention, which is used. The functions are also found under the
 * original decorated names, as symbol aliases (see the end of this file).
 */
#ifndef PIXOLET_IMAGE_PLUGIN_H
#define PIXOLET_IMAGE_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The picture passed in both directions. The field order and meaning are the original ones.
 * Difference: the original fields are all 32 bits; on a 64-bit system an address is 64 bits,
 * so the three address fields are pointer-sized here (the four numbers stay 32-bit).
 *
 * PixelType: low four bits, number of planes (1 = 8-bit indexed or gray, 3 = 24-bit); plus
 * IMAGE_PLANAR (0x10) when the planes are stored one after another (each Width * Height bytes)
 * instead of interleaved. Interleaved 24-bit pixels are blue, green, red. Lines are top to
 * bottom and not padded: PixelsPerLine is the width.
 * Palette: 256 entries of blue, green, red (768 bytes), or NULL for a gray ramp.
 * Options: a zero-terminated text; Pixolet passes an empty one. */
typedef struct TImageContainer {
  int32_t Width;
  int32_t Height;
  int32_t PixelsPerLine;
  int32_t PixelType;
  void* Pixels;
  void* Palette;
  char* Options;
} TImageContainer;

enum {
  IMAGE_PLANES_MASK = 0x0F,
  IMAGE_PLANAR = 0x10,
};

/* Result codes of LibLoadImage and LibSaveImage. */
enum {
  IMAGE_OK = 0,
  IMAGE_CANNOT_OPEN = 2,        /* "Unable to open file" */
  IMAGE_BAD_DATA = 3,           /* load: "Error in bitmap data"; save: "Error encoding image" */
  IMAGE_UNSUPPORTED_PIXELS = 4, /* "Unsupported pixel format" */
  IMAGE_CANNOT_CLOSE = 5,       /* save: "Unable to close file" */
};

#define IMAGE_PLUGIN_EXPORT __attribute__((visibility("default")))

/* The decorated names of the original interface. */
#define IMAGE_PLUGIN_DECORATED_LOAD "?LibLoadImage@@YGHPAD0PAUTImageContainer@@@Z"
#define IMAGE_PLUGIN_DECORATED_SAVE "?LibSaveImage@@YGHPAD0PAUTImageContainer@@@Z"
#define IMAGE_PLUGIN_DECORATED_FREE "?LibFreeImage@@YGHPAUTImageContainer@@@Z"
#define IMAGE_PLUGIN_DECORATED_LOAD_FILTER "?LibGetLoadFilter@@YGPADXZ"
#define IMAGE_PLUGIN_DECORATED_SAVE_FILTER "?LibGetSaveFilter@@YGPADXZ"

/* The decorated names cannot be made inside C: every ELF linker reads "@" in a symbol name of an
 * object file as a symbol version. They are made at link time instead, by a linker script of
 * assignments that GNU gold accepts (ImagePluginAliases.ld holds all five):
 *   gcc -shared -fPIC -fuse-ld=gold -o my-plugin.so my-plugin.c ImagePluginAliases.ld
 * Within Pixolet's build, pixolet_image_plugin() of ImagePlugin.cmake does this. Check the
 * result with `nm -D my-plugin.so`. */

#ifdef __cplusplus
}
#endif

#endif /* PIXOLET_IMAGE_PLUGIN_H */
