/*
 * Encodes a bitmap as a one-frame GIF89a through giflib into a platform stream. SaveGif takes the
 * palette and indices from IndexPicture and pads the colour table to a power of two. It then
 * writes the screen descriptor, a graphics control extension when there is a transparent index,
 * one image descriptor, and the rows top-down. Any giflib failure becomes EInvalidGraphic through
 * Fail.
 */
#include "Graphs/Export/GifWriter.h"

#include <gif_lib.h>

#include <memory>
#include <vector>

#include "Graphs/Export/GifPalette.h"

namespace pixolet {

namespace {

[[noreturn]] void Fail() {
  throw EInvalidGraphic("Invalid GIF Image");
}

// The giflib output callback. UserData is the TStream given to EGifOpen, and returning count
// reports the whole block as written.
int WriteToStream(GifFileType* gif, const GifByteType* bytes, int count) {
  static_cast<TStream*>(gif->UserData)->Write(bytes, static_cast<size_t>(count));
  return count;
}

// Closes the encoder when an exception leaves SaveGif early.
struct TGifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};

// A colour table has a power of two entries, at least 2.
int TableBits(size_t entries) {
  int bits = 1;
  while ((size_t{1} << bits) < entries) ++bits;
  return bits;
}

void Check(int result) {
  if (result != GIF_OK) Fail();
}

}  // namespace

void SaveGif(const TBitmap& bitmap, TStream& stream) {
  // GIF stores width and height in 16 bits, so larger sizes are refused before any other work.
  if (bitmap.Empty() || bitmap.Width() > 0xFFFF || bitmap.Height() > 0xFFFF) Fail();
  const TIndexedPicture picture = IndexPicture(bitmap, true);
  const int bits = TableBits(picture.Palette.size());
  // Slots past the palette, up to the power of two, stay black.
  std::vector<GifColorType> colours(size_t{1} << bits, GifColorType{0, 0, 0});
  for (size_t i = 0; i < picture.Palette.size(); ++i)
    colours[i] = {picture.Palette[i].rgbRed, picture.Palette[i].rgbGreen,
                  picture.Palette[i].rgbBlue};

  int error = 0;
  std::unique_ptr<GifFileType, TGifCloser> gif(EGifOpen(&stream, WriteToStream, &error));
  if (!gif) Fail();
  EGifSetGifVersion(gif.get(), true);
  ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
  if (!map) Fail();
  const int screen = EGifPutScreenDesc(gif.get(), picture.Width, picture.Height, bits, 0, map);
  GifFreeMapObject(map);
  Check(screen);
  if (picture.Transparent) {
    // No disposal and no delay; only the transparency flag and the index are carried.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, *picture.Transparent};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension));
  }
  Check(EGifPutImageDesc(gif.get(), 0, 0, picture.Width, picture.Height, false, nullptr));
  std::vector<GifPixelType> row(static_cast<size_t>(picture.Width));
  for (int y = 0; y < picture.Height; ++y) {
    const uint8_t* from = picture.Indices.data() + size_t(y) * picture.Width;
    row.assign(from, from + picture.Width);
    Check(EGifPutLine(gif.get(), row.data(), picture.Width));
  }
  // Released before the explicit close so that the deleter does not close the encoder a second
  // time, and so that a failing close can be reported.
  GifFileType* done = gif.release();
  if (EGifCloseFile(done, &error) != GIF_OK) Fail();
}

}  // namespace pixolet
