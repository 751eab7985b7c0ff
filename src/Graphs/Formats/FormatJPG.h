#pragma once
// JPEG pictures through libjpeg-turbo (TJPEGGraphic), and the libjpeg session that the TIFF
// reader shares for JPEG-compressed strips (TJpegDecompressor).
//
// libjpeg reports fatal errors through error_exit. Throwing a C++ exception through libjpeg's C
// frames is not guaranteed to unwind (the library is not built with -fexceptions), so every
// libjpeg call runs inside one small C-style function that holds the setjmp; error_exit
// longjmps back into it, crossing only libjpeg's own frames, and the caller then throws.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "Graphs/CommonGraphic.h"

struct jpeg_decompress_struct;

namespace pixolet {

// One libjpeg decompression session over caller-owned bytes (they must outlive each call that
// reads them). Every method throws EInvalidGraphic(InvalidImageText(format)) when libjpeg fails
// or when the data ends early (a truncated stream is an error, not a gray picture).
class TJpegDecompressor {
 public:
  explicit TJpegDecompressor(std::string format);
  ~TJpegDecompressor();
  TJpegDecompressor(const TJpegDecompressor&) = delete;
  TJpegDecompressor& operator=(const TJpegDecompressor&) = delete;

  // An abbreviated stream holding only tables (TIFF tag 347); kept for later images.
  void LoadTables(std::span<const uint8_t> tables);
  // Reads the header of an image stream; Info() then describes it.
  void ReadHeader(std::span<const uint8_t> data);
  jpeg_decompress_struct& Info();
  void Start();
  // Up to maxRows rows into rows[]; returns how many were written.
  unsigned ReadRows(uint8_t* const* rows, unsigned maxRows);
  // Drops the rest of the image (never fails), ready for the next ReadHeader. Data after the
  // last row is not read, so a stream that only lacks its end marker still decodes.
  void Abort();

  struct Context;

 private:
  [[noreturn]] void Fail() const;
  std::unique_ptr<Context> context_;
  std::string format_;
};

class TJPEGGraphic : public TCommonGraphic {
 public:
  // The decoder's scale: full size, half, quarter, eighth (set before loading).
  enum class TScale { jsFullSize = 1, jsHalf = 2, jsQuarter = 4, jsEighth = 8 };

  void SetScale(TScale scale) { scale_ = scale; }
  TScale Scale() const { return scale_; }
  // The picture's own size (the header's), whatever the scale; valid after loading.
  int FullWidth() const { return fullWidth_; }
  int FullHeight() const { return fullHeight_; }

  // Reads the header only.
  bool ReadProperties(TStream& stream, int imageIndex) override;
  void LoadFromStream(TStream& stream) override;

 private:
  bool FillProperties(jpeg_decompress_struct& info);

  TScale scale_ = TScale::jsFullSize;
  int fullWidth_ = 0;
  int fullHeight_ = 0;
};

// Decodes at the smallest scale (1/8, 1/4, 1/2, else full size) whose picture is still wider
// than the box or taller than it. The header gives the full size, so one decode suffices.
void LoadJpegForBox(TJPEGGraphic& jpeg, TStream& stream, int boxWidth, int boxHeight);
// That scale for a picture of width x height.
TJPEGGraphic::TScale JpegScaleForBox(int width, int height, int boxWidth, int boxHeight);

}  // namespace pixolet
