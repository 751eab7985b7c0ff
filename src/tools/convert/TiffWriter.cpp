/*
 * Saves a bitmap as an LZW-compressed RGB TIFF. The source is first brought to 24-bit if needed,
 * libtiff is given its tags, and then each row is reordered into RGB and written in turn. The
 * unique_ptr closes the file whenever Fail throws, while the success path releases the handle and
 * closes it itself.
 */
#include "tools/convert/TiffWriter.h"

#include <tiffio.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace pixolet {

namespace {

constexpr uint32_t kRowsPerStrip = 8;
constexpr char kSoftware[] = "Pixolet";

// libtiff's default handlers print to stderr; failures surface as return values here.
void SilenceLibtiff() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

struct TiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};

[[noreturn]] void Fail(const std::filesystem::path& file) {
  throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

void SaveTiff(const TBitmap& bitmap, const std::filesystem::path& file) {
  if (bitmap.Empty()) Fail(file);
  SilenceLibtiff();
  TBitmap converted;
  const TBitmap* source = &bitmap;
  // Other pixel formats go through a copy, so the caller's bitmap is untouched.
  if (bitmap.PixelFormat() != TPixelFormat::pf24bit) {
    converted.Assign(bitmap);
    converted.SetPixelFormat(TPixelFormat::pf24bit);
    source = &converted;
  }
  // "l": little-endian (Intel) byte order.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpen(file.c_str(), "wl"));
  if (!tif) Fail(file);
  const uint32_t width = static_cast<uint32_t>(source->Width());
  const uint32_t height = static_cast<uint32_t>(source->Height());
  TIFF* t = tif.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
  TIFFSetField(t, TIFFTAG_SOFTWARE, kSoftware);

  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* bgr = source->ScanLine(static_cast<int>(y));
    for (size_t x = 0; x < width; ++x) {
      // Each pixel's three bytes are written in reverse order: 10, 20, 30 in the scan line becomes
      // 30, 20, 10 in the file.
      row[3 * x] = bgr[3 * x + 2];
      row[3 * x + 1] = bgr[3 * x + 1];
      row[3 * x + 2] = bgr[3 * x];
    }
    // libtiff may change the row in place (the predictor): it gets a copy each time.
    if (TIFFWriteScanline(t, row.data(), y, 0) < 0) Fail(file);
  }
  // Flushing before the close lets a write failure still be reported, because TIFFClose returns
  // nothing.
  if (!TIFFFlush(t)) Fail(file);
  // Ownership is released first so that the closer does not close the handle a second time.
  TIFF* raw = tif.release();
  TIFFClose(raw);
}

}  // namespace pixolet
