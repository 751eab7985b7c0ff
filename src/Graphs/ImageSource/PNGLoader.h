#pragma once
// PNG in the loader framework.
//
// Saving writes bit depth 8 only: colour type 2 for 24-bit pictures, 0 for 8-bit pictures whose
// palette is exactly the gray ramp, else 3 with a PLTE up to the last non-black entry; one
// IDAT (zlib header 0x78 0xDA, Adler-32 last) whose length is written afterwards by seeking
// back, so the stream must allow SetPosition over what was written. Each line takes the filter
// whose bytes, read as signed, have the smallest sum of absolute values (ties go to the higher
// filter type). Throws EUnsupportedFileFormat for an extension other than PNG and ELinearBitmap
// "Pixel format not supported yet" for anything but an 8-bit (at depth 8) or 24-bit picture.
//
// Loading reads every standard colour type and depth, non-interlaced or Adam7, into an 8-bit
// picture (palette: indexed; gray ramp: gray, gray with alpha) or a 24-bit picture (RGB, RGB with
// alpha). Alpha is dropped and the colour samples are kept as stored, not composited; 16-bit
// samples are rounded to 8 bits; gray below 8 bits is scaled to 0..255. gAMA is checked, not
// applied; tRNS and the other ancillary chunks are skipped unread. It throws ELinearBitmap:
//   "Invalid PNG header"             the signature differs
//   "Invalid PNG data at line 1"     the first chunk is not IHDR or not 13 bytes, or a second
//                                    IHDR follows
//   "Invalid PNG data at line 2"     colour type and bit depth do not form a PNG pair
//   "Invalid PNG data at line 3"     the zlib header does not name deflate
//   "Invalid PNG data at line 4"     a line's filter type is above 4
//   "Invalid PNG data at line 5"     a chunk runs past the end of the data, or IEND is missing
//   "CRC error"                      IHDR, PLTE, gAMA, IDAT or IEND has a wrong CRC
//   "Unsupported PNG data"           an unknown critical chunk; compression or filter method
//                                    in IHDR other than 0
//   "Unsupported interlacing method" interlace method other than 0 and 1
//   "Adler32 error"                  the image data's Adler-32 differs or is missing
//   "Error in compressed data"       damaged deflate data, or too little of it for the picture
//   "Invalid bitmap size"            a side of 0, or more pixels than a bitmap may hold
// The loader keeps no state between calls; a failed load leaves the bitmap in an unspecified
// but valid state.

#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/LinearGraphic.h"

namespace pixolet {

class TPNGLoader : public TBitmapLoader {
 public:
  // The loader's settings: all zero and never changed by the program. Only the palette depth
  // has an effect: 1, 2 or 4 asks for a depth the writer does not produce.
  int PaletteBits = 0;  // bit depth for paletted output; other values mean 8
  bool ForcePalette = false;
  double Gamma = 0;
  bool ExtraChunk = false;

  bool CanLoad(std::string_view extension) const override;
  bool CanSave(std::string_view extension) const override { return CanLoad(extension); }
  std::string LoadFilter() const override { return "Portable network graphic (*.png)|*.png"; }
  void LoadFromStream(TStream& stream, std::string_view extension, TLinearBitmap& bitmap) override;
  void SaveToStream(TStream& stream, std::string_view extension,
                    const TLinearBitmap& bitmap) override;
};

namespace loaders {

// The picture class's PNG format: loads and saves through TPNGLoader.
class TPNGGraphic : public TLinearGraphic {
 public:
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
};

}  // namespace loaders

}  // namespace pixolet
