/*
 * Gathers one file's report in a fixed order. First come the reader-based texts and preview from
 * TBitmapProp, then the file system's size and creation time, then metadata for the listed
 * extensions only, then a full decode for the histogram page's attributes and colour count.
 * PrintImagePropReport writes the same fields as text; the metadata and histogram lines appear
 * only when the report has them.
 */
#include "tools/properties/ImagePropReport.h"

#include <system_error>

#include "Graphs/GraphicRegistry.h"
#include "settings/FileKinds.h"
#include "tools/properties/BitmapProp.h"
#include "tools/properties/Histogram.h"
#include "tools/properties/PropertyTexts.h"

namespace pixolet {

namespace {

// The whole picture for the histogram, through the reader registry.
TBitmap HistogramSource(const std::filesystem::path& file) {
  TBitmap picture;
  // No reader for the type, a load that throws a std::exception, or an empty result each give an
  // empty bitmap, and then there is no histogram page.
  auto reader = CreateReaderForFile(file.string());
  if (!reader) return picture;
  try {
    reader->LoadFromFile(file);
  } catch (const std::exception&) {
    return picture;
  }
  if (reader->Empty()) return picture;
  picture.Assign(*reader);
  // The picture is converted to 24-bit so that EachPixel reads rows directly and the counts see
  // 24-bit colours.
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  return picture;
}

}  // namespace

TImagePropReport BuildImagePropReport(const std::filesystem::path& file) {
  TImagePropReport r;
  {
    TBitmapProp prop(file);
    r.Dimension = prop.Dimension;
    r.ColorScheme = prop.ColorSchemeText;
    r.Compression = prop.CompressionText;
    r.BitsPerPixel = prop.BitsPerPixelText;
    r.MaxColor = prop.MaxColorText;
    r.OtherInfo = prop.OtherInfo;
    // The texts are copied first, then the preview is moved out of the property object before the
    // block ends its life.
    r.Preview = std::move(static_cast<TBitmap&>(prop));
  }
  r.FileName = file.filename().string();
  r.ImageType = GetFileTypeDescription(file.string());
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // A size that cannot be read is shown as a size of zero.
  r.FileSize = FileSizeText(error ? 0 : size);
  if (const auto created = FileCreationTime(file)) {
    r.CreatedDate = CreationDateText(*created);
    r.CreatedTime = CreationTimeText(*created);
  }
  r.MetadataPages = HasMetadataPages(file.string());
  if (r.MetadataPages) r.Metadata = ReadImageMetadataFile(file);
  r.HistogramSource = HistogramSource(file);
  // Attributes stays empty and UniqueColors stays 0 when nothing could be decoded.
  if (!r.HistogramSource.Empty()) {
    r.Attributes = BitmapAttributesText(r.HistogramSource);
    r.UniqueColors = CountUniqueColors(r.HistogramSource);
  }
  return r;
}

void PrintMetadataGroup(std::ostream& out, const std::string& group,
                        const std::vector<TMetaEntry>& entries) {
  if (entries.empty()) return;
  out << group << '\n';
  for (const TMetaEntry& e : entries) out << "   " << e.Label << '\t' << e.Value << '\n';
}

void PrintImagePropReport(std::ostream& out, const TImagePropReport& r) {
  const std::pair<const char*, const std::string*> general[] = {
      {"File Name", &r.FileName},
      {"Image Type", &r.ImageType},
      {"Dimension", &r.Dimension},
      {"Color Scheme", &r.ColorScheme},
      {"Compression Type", &r.Compression},
      {"Bits Per Pixel", &r.BitsPerPixel},
      {"Maximum Color", &r.MaxColor},
      {"Other Info", &r.OtherInfo},
      {"File Size", &r.FileSize}};
  for (const auto& [caption, text] : general) out << caption << '\t' << *text << '\n';
  // This line is written even without a creation time; the caption is then followed by a tab and a
  // lone space.
  out << "Created on\t" << r.CreatedDate << ' ' << r.CreatedTime << '\n';
  if (r.MetadataPages) {
    PrintMetadataGroup(out, "Generic EXIF", r.Metadata.GenericExif);
    PrintMetadataGroup(out, "Vendor Specific", r.Metadata.VendorExif);
    PrintMetadataGroup(out, "XMP", r.Metadata.Xmp);
    PrintMetadataGroup(out, "IPTC Info", r.Metadata.Iptc);
    if (r.Metadata.HasComment()) out << "Comment\t" << r.Metadata.Comment << '\n';
  }
  if (!r.HistogramSource.Empty())
    out << r.Attributes << '\n' << "Unique Colors = " << r.UniqueColors << '\n';
}

}  // namespace pixolet
