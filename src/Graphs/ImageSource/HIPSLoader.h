#pragma once
// HIPS image sequences (load only). The header is text lines: "HIPS", original name, sequence
// name, number of frames, original date, rows, columns, bits per pixel, bit packing, pixel
// format, then history and description lines up to a line ".". The frames follow (when more
// bytes follow than the frames take, a parameter section precedes them and the frames are the
// last bytes). The first frame is loaded:
//   pixel format 0  - one byte per pixel, an 8-bit gray bitmap;
//   pixel format 3  - three planes of rows x columns bytes one after another, red, green, blue;
//   pixel format 35 - red, green, blue bytes interleaved per pixel;
//   pixel format 37 - zero, red, green, blue bytes per pixel (the first byte is skipped);
// the three colour formats give a 24-bit bitmap.
//
// Throws ELinearBitmap: "Unsupported bitmap format" for bits per pixel other than "8", another
// pixel format or a frame count outside 1..500; "Error in bitmap data" for a header that is not
// HIPS or data shorter than the first frame.

#include "Graphs/ImageSource/LinearBitmap.h"
#include "Graphs/ImageSource/LinearGraphic.h"

namespace pixolet {

class THIPSLoader : public TBitmapLoader {
 public:
  bool CanLoad(std::string_view extension) const override;
  bool CanSave(std::string_view) const override { return false; }
  std::string LoadFilter() const override { return "DTU HIPS image (*.hips)|*.hips;*.hip"; }
  std::string SaveFilter() const override { return {}; }
  int Capabilities() const override { return kLoadsStream; }
  void LoadFromStream(TStream& stream, std::string_view extension, TLinearBitmap& bitmap) override;
};

namespace loaders {

// The picture class's HIP and HIPS formats: loads through THIPSLoader.
class THIPSGraphic : public TLinearGraphic {
 public:
  void LoadFromStream(TStream& stream) override;
};

}  // namespace loaders

}  // namespace pixolet
