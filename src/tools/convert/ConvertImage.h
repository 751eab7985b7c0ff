#pragma once
// One picture through the batch converter: decoded (a JPEG at a reduced scale where fitting
// gives the same result within rounding), turned upright by its EXIF orientation, fitted by the
// resampling rule, and encoded as a bitmap, JPEG or TIFF file. The rule is shared with the
// before/after preview. Any thread; nothing is shared between calls. No Qt.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Graphs/ImageOps/Resample.h"
#include "platform/graphics/Bitmap.h"
#include "tools/convert/JpegMetadata.h"

namespace pixolet {

struct TResampleRule {
  bool Resample = false;
  int MaxWidth = 500;
  int MaxHeight = 500;
  bool Stretch = false;  // also enlarge pictures inside the box
  int Filter = 0;        // TResampleFilter
};

// The size a picture of width x height is fitted to (FitSize: aspect kept, halves to even,
// sides at least 1), or nothing when it is copied unchanged: resampling off, or the picture
// inside the box and Stretch off.
std::optional<TFittedSize> ConvertFit(int width, int height, const TResampleRule& rule);

// The rule on a decoded picture: with Resample the result is 24-bit, fitted with ResampleTo
// (the filter's own support) or copied; without it a plain copy in the source's format.
// threads as TResampleOptions::Threads.
void ApplyResampleRule(const TBitmap& source, const TResampleRule& rule, TBitmap& result,
                       int threads = 0);

// The JPEG decode scale (1, 2, 4 or 8) for a picture fitted to fit: the largest reduction whose
// picture is still at least twice the fitted size on both sides, so that the filter that
// follows gives the full decode's result within rounding.
int ConvertJpegScale(int width, int height, const TFittedSize& fit);

// Turns a picture upright by an EXIF orientation (1..8); the result is 24-bit when it turned.
void TurnUpright(TBitmap& picture, int orientation);

struct TConvertPictureOptions {
  TResampleRule Rule;
  bool AutoRotate = true;
  bool ScaledJpeg = true;     // decode JPEGs at a reduced scale where allowed
  bool KeepMetadata = false;  // read the JPEG source's EXIF and ICC for a JPEG target
  int Threads = 1;            // for the resampling of one picture
};

// Decodes, turns and fits one file into output. False (output empty) when no reader handles
// the file, it fails to load or it is empty: such files are skipped without a message. With
// KeepMetadata, a JPEG source's metadata goes to metadata. stopped() is asked between the
// stages; true abandons the picture (returns false). Resampling failures throw.
bool ConvertPicture(const std::string& file, const TConvertPictureOptions& options, TBitmap& output,
                    TJpegMetadata* metadata = nullptr, const std::function<bool()>& stopped = {});

// The preview's step: the rule applied to a picture loaded from file, turned upright first
// when autoRotate (the orientation read from the file).
void ConvertPreview(const std::string& file, const TBitmap& source, const TResampleRule& rule,
                    bool autoRotate, TBitmap& result);

// Encodes output as format (TConvertFormat) into file, which exists (it is replaced). A JPEG
// gets quality and the metadata's EXIF and ICC when given. Throws std::system_error,
// std::runtime_error or EInvalidGraphic when the file cannot be written.
void WriteConverted(const TBitmap& output, int format, int quality, const TJpegMetadata* metadata,
                    const std::filesystem::path& file);

}  // namespace pixolet
