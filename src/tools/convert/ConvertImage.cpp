/*
 * Turns one source file into the picture to save, and writes it. ConvertFit decides whether a
 * picture is resampled and to what size. ConvertPicture loads the file and reads JPEG metadata for
 * orientation; a JPEG that will shrink decodes at a reduced scale. It then turns the picture
 * upright and fits it from the full upright size. ConvertPreview applies the same rule to a bitmap
 * already loaded. WriteConverted encodes TIFF, JPEG with carried metadata, or the bitmap's own
 * format.
 */
#include "tools/convert/ConvertImage.h"

#include <exception>
#include <vector>

#include "Graphs/Formats/FormatJPG.h"
#include "Graphs/Formats/JPEGEncoder.h"
#include "Graphs/GraphicRegistry.h"
#include "Graphs/ImageOps/ImageRotate.h"
#include "platform/graphics/Stream.h"
#include "tools/convert/ConvertNaming.h"
#include "tools/convert/TargetFile.h"
#include "tools/convert/TiffWriter.h"

namespace pixolet {

std::optional<TFittedSize> ConvertFit(int width, int height, const TResampleRule& rule) {
  // No resampling, or a picture with no area, gives no fit. A picture already within the box is
  // left alone unless Stretch is set.
  if (!rule.Resample || width <= 0 || height <= 0) return std::nullopt;
  if (width <= rule.MaxWidth && height <= rule.MaxHeight && !rule.Stretch) return std::nullopt;
  const TFittedSize fit = FitSize(width, height, rule.MaxWidth, rule.MaxHeight);
  // A fit with a side of zero or less counts as no fit, and the picture passes through unscaled.
  if (fit.Width <= 0 || fit.Height <= 0) return std::nullopt;
  return fit;
}

void ApplyResampleRule(const TBitmap& source, const TResampleRule& rule, TBitmap& result,
                       int threads) {
  const std::optional<TFittedSize> fit = ConvertFit(source.Width(), source.Height(), rule);
  if (!fit) {
    // Without a fit, the source is copied unless it is the result itself, and a resampling run
    // still forces 24-bit pixels.
    if (&result != &source) result.Assign(source);
    if (rule.Resample && !result.Empty()) result.SetPixelFormat(TPixelFormat::pf24bit);
    return;
  }
  TResampleOptions options;
  options.Threads = threads;
  ResampleTo(fit->Width, fit->Height, rule.Filter, result, source, 0, options);
}

// Picks the largest divisor whose reduced size, rounded up, is still at least twice the fit on
// both sides. A 4000 by 3000 JPEG fitted to 500 by 375 gets 4 (1000 by 750), because 8 gives only
// 500 by 375. If no divisor passes, the result is 1.
int ConvertJpegScale(int width, int height, const TFittedSize& fit) {
  for (int d : {8, 4, 2}) {
    const int64_t w = (int64_t{width} + d - 1) / d, h = (int64_t{height} + d - 1) / d;
    if (w >= 2 * int64_t{fit.Width} && h >= 2 * int64_t{fit.Height}) return d;
  }
  return 1;
}

void TurnUpright(TBitmap& picture, int orientation) {
  for (int code : UprightRotations(orientation)) RotateFlip(picture, code);
}

namespace {

// The picture's size as it will be shown: sides exchanged for the quarter-turn orientations.
TFittedSize UprightSize(int width, int height, int orientation) {
  if (OrientationSwapsSides(orientation)) return {height, width};
  return {width, height};
}

// Loads the file into the reader; a JPEG that will be fitted decodes at a reduced scale.
bool LoadSource(TCommonGraphic& reader, TMemoryStream& stream, const TConvertPictureOptions& o,
                int orientation) {
  auto* jpeg = dynamic_cast<TJPEGGraphic*>(&reader);
  // Only the properties are read first. The fit is found on the upright size, then turned back to
  // the stored orientation, because the scale applies to the stored sides.
  if (jpeg && o.ScaledJpeg && o.Rule.Resample && jpeg->ReadProperties(stream, 0)) {
    const TImageProperties& p = jpeg->Properties();
    const TFittedSize upright = UprightSize(p.Width, p.Height, orientation);
    if (const auto fit = ConvertFit(upright.Width, upright.Height, o.Rule)) {
      const TFittedSize stored = UprightSize(fit->Width, fit->Height, orientation);
      jpeg->SetScale(
          static_cast<TJPEGGraphic::TScale>(ConvertJpegScale(p.Width, p.Height, stored)));
    }
  }
  reader.LoadFromStream(stream);
  return !reader.Empty();
}

}  // namespace

bool ConvertPicture(const std::string& file, const TConvertPictureOptions& options, TBitmap& output,
                    TJpegMetadata* metadata, const std::function<bool()>& stopped) {
  output = TBitmap();
  const auto stop = [&] { return stopped && stopped(); };
  std::unique_ptr<TCommonGraphic> reader = CreateReaderForFile(file);
  if (!reader) return false;
  reader->SetFileName(file);
  TJpegMetadata meta;
  int width = 0, height = 0;
  try {
    TFileStream stream(file);
    const bool isJpeg = dynamic_cast<TJPEGGraphic*>(reader.get()) != nullptr;
    // Metadata is read only from JPEGs, and only when auto-rotation or keeping metadata needs it.
    if (isJpeg && (options.AutoRotate || options.KeepMetadata))
      meta = TJpegMetadata::Read(stream.Bytes());
    const int orientation = options.AutoRotate ? meta.Orientation() : 1;
    // A stop request is checked before and after the decode, the costly step.
    if (stop() || !LoadSource(*reader, stream, options, orientation)) return false;
    if (stop()) return false;
    if (orientation != 1) {
      // The reduced JPEG decode was chosen against the upright size: turn first, then fit.
      TurnUpright(*reader, orientation);
    }
    width = reader->Width();
    height = reader->Height();
  } catch (const std::exception&) {
    return false;  // a file that fails to load is skipped, as one without a reader
  }
  if (width <= 0 || height <= 0 || stop()) return false;

  // The fit is reckoned from the picture's own size, not the reduced decode's, so that both
  // decodes give the same output size.
  TResampleRule rule = options.Rule;
  auto* jpeg = dynamic_cast<TJPEGGraphic*>(reader.get());
  // After a reduced decode the fit is taken from the full upright size, so a reduced and a full
  // decode of the same file give the same output size.
  if (jpeg && jpeg->Scale() != TJPEGGraphic::TScale::jsFullSize) {
    const int orientation = options.AutoRotate ? meta.Orientation() : 1;
    const TFittedSize full = UprightSize(jpeg->FullWidth(), jpeg->FullHeight(), orientation);
    const auto fit = ConvertFit(full.Width, full.Height, rule);
    if (!fit) return false;
    TResampleOptions resample;
    resample.Threads = options.Threads;
    ResampleTo(fit->Width, fit->Height, rule.Filter, output, *reader, 0, resample);
  } else if (ConvertFit(width, height, rule)) {
    ApplyResampleRule(*reader, rule, output, options.Threads);
  } else {
    // Copied unchanged: the decoded pixels move over instead.
    output = std::move(static_cast<TBitmap&>(*reader));
    if (rule.Resample) output.SetPixelFormat(TPixelFormat::pf24bit);
  }
  if (metadata) *metadata = std::move(meta);
  return !output.Empty();
}

void ConvertPreview(const std::string& file, const TBitmap& source, const TResampleRule& rule,
                    bool autoRotate, TBitmap& result) {
  int orientation = 1;
  // Only a JPEG's orientation is read; a failure to read it leaves the picture as stored.
  if (autoRotate && dynamic_cast<TJPEGGraphic*>(CreateReaderForFile(file).get())) {
    try {
      orientation = TJpegMetadata::Read(TFileStream(file).Bytes()).Orientation();
    } catch (const std::exception&) {
    }
  }
  if (orientation == 1) {
    ApplyResampleRule(source, rule, result);
    return;
  }
  // Turning a copy leaves source unchanged while the upright picture is fitted.
  TBitmap upright(source);
  TurnUpright(upright, orientation);
  ApplyResampleRule(upright, rule, result);
}

void WriteConverted(const TBitmap& output, int format, int quality, const TJpegMetadata* metadata,
                    const std::filesystem::path& file) {
  if (format == cfTiff) {
    SaveTiff(output, file);
    return;
  }
  TMemoryStream stream;
  if (format == cfJpeg) {
    SaveJpeg(output, stream, quality);
    // Metadata is spliced into the encoded bytes only when there is EXIF or ICC data, together
    // with the output's size and whether it is a grey ramp.
    if (metadata && (metadata->HasExif() || metadata->HasIcc())) {
      std::vector<uint8_t> bytes = stream.Data();
      metadata->CarryInto(bytes, output.Width(), output.Height(), !IsGrayRamp(output));
      WriteWholeFile(file, bytes);
      return;
    }
  } else {
    // Formats other than TIFF and JPEG use the bitmap's own stream writer.
    output.SaveToStream(stream);
  }
  WriteWholeFile(file, stream.Bytes());
}

}  // namespace pixolet
